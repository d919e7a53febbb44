// The implant in hand's session: what a reply naming an implant keeps or ends, and the Models
// menu's end of it.
#include <gtest/gtest.h>

#include "models/identification.h"
#include "models/implant_session.h"

namespace {

void hand(ProgramState& st, int family, int id_byte, int serial) {
  st.model_code = family;
  st.model_id = id_byte;
  st.serial_no = serial;
}

// What the implant in hand has measured, read and opened.
void work_on(ProgramState& st) {
  st.cnt_sens_120_140 = 777;
  st.other_cnts[2] = 777;
  st.stat_entry_data[5] = 7;
  st.rec_cnt[7] = QStringLiteral("777");
  st.imp_a_txt = QStringLiteral(" 450");
  st.imp_v_txt = QStringLiteral(" 600");
  st.imp_lv_txt = QStringLiteral(">>1500");
  st.thr_amp_v_text = QStringLiteral("1.2 v");
  st.log_base_path = QStringLiteral("/logs/M/K512");
  st.log_path = st.log_base_path + QStringLiteral(".iex");
  st.log_name = QStringLiteral("K512");
  st.is_report_saved = true;
}

bool kept(const ProgramState& st) {
  return st.cnt_sens_120_140 == 777 && st.other_cnts[2] == 777 && st.stat_entry_data[5] == 7 &&
         st.rec_cnt[7] == QStringLiteral("777") && st.imp_v_txt == QStringLiteral(" 600") &&
         st.thr_amp_v_text == QStringLiteral("1.2 v") &&
         st.log_base_path == QStringLiteral("/logs/M/K512") && st.log_name == QStringLiteral("K512") &&
         st.is_report_saved;
}

bool ended(const ProgramState& st) {
  return st.cnt_sens_120_140 == 0 && st.other_cnts == OtherCounts{} &&
         st.stat_entry_data[5] == 0 && st.rec_cnt[7].isEmpty() && st.imp_a_txt.isEmpty() &&
         st.imp_v_txt.isEmpty() && st.imp_lv_txt.isEmpty() && st.thr_amp_v_text.isEmpty() &&
         st.log_base_path.isEmpty() && st.log_path.isEmpty() && st.log_name.isEmpty() &&
         !st.is_report_saved;
}

}  // namespace

// Implant 28/#512 in hand and worked on; then a reply names the next one.
TEST(ImplantSession, AReplyNamingAnotherImplantEndsAllOfTheOneBefore) {
  struct Case {
    const char* what;
    int family, id_byte, serial;
    bool ends;
  };
  const Case cases[] = {
      {"the same implant", 28, 28, 512, false},
      {"the same family, another serial", 28, 28, 513, true},
      {"another family, the same serial", 16, 16, 512, true},
      {"the Unknown Model", 1, 14, 60001, true},
      {"an implant no family takes", 0, 99, 512, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramState st;
    hand(st, 28, 28, 512);
    EXPECT_TRUE(confirm_implant_in_hand(st));  // the first read starts the first session
    st.session_end_owed = false;
    const int session = st.implant_session;
    work_on(st);

    hand(st, c.family, c.id_byte, c.serial);
    EXPECT_EQ(confirm_implant_in_hand(st), c.ends);
    EXPECT_EQ(c.ends ? ended(st) : kept(st), true);
    EXPECT_EQ(st.implant_session, c.ends ? session + 1 : session);
    EXPECT_EQ(st.session_end_owed, c.ends);
    EXPECT_EQ(st.session_implant, (ImplantIdentity{c.family, c.id_byte, c.serial}));
  }
}

// The Models menu: no implant in hand; the implant read next starts a session even when it is
// the one read before the menu.
TEST(ImplantSession, TheModelsMenuEndsTheSessionAndTheNextReadStartsOne) {
  ProgramState st;
  hand(st, 28, 28, 512);
  confirm_implant_in_hand(st);
  st.session_end_owed = false;
  work_on(st);
  leave_implant_in_hand(st);
  EXPECT_TRUE(ended(st));
  EXPECT_FALSE(st.session_implant);
  EXPECT_TRUE(st.session_end_owed);
  st.session_end_owed = false;
  work_on(st);
  EXPECT_TRUE(confirm_implant_in_hand(st));
  EXPECT_TRUE(ended(st));
}

// Another implant named and not read, once or twice (a Retry that fails again): the session of
// the one in hand ends once, no implant is in hand, and the panel's notice names the last one
// named. Whatever is read next, the one before included, starts a session of its own; the Models
// menu leaves no notice.
TEST(ImplantSession, AnotherImplantNamedAndNotReadEndsTheOneInHand) {
  struct Case {
    const char* what;
    int namings;
    bool then_models_menu;
    int family, id_byte, serial;  // read next
  };
  const Case cases[] = {
      {"named once, the one before read again", 1, false, 28, 28, 512},
      {"named twice, the one before read again", 2, false, 28, 28, 512},
      {"named once, the one named read", 1, false, 21, 21, 100},
      {"named once, the Models menu, the one before read", 1, true, 28, 28, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramState st;
    hand(st, 28, 28, 512);
    confirm_implant_in_hand(st);
    st.session_end_owed = false;
    const int session = st.implant_session;
    work_on(st);
    for (int i = 0; i < c.namings; ++i) end_implant_in_hand_unread(st, NamedImplant{21, 0, 100});
    EXPECT_EQ(st.implant_session, session + 1);
    EXPECT_TRUE(st.session_end_owed);
    EXPECT_FALSE(st.session_implant);
    EXPECT_TRUE(st.implant_unconfirmed);
    EXPECT_EQ(unread_implant_notice(st),
              QStringLiteral("Another pacemaker is under the wand (identification byte 21, serial "
                             "number 100) and it could not be read: the values shown are not its "
                             "values."));
    st.session_end_owed = false;
    if (c.then_models_menu) {
      leave_implant_in_hand(st);
      EXPECT_TRUE(unread_implant_notice(st).isEmpty());
      st.session_end_owed = false;
    }
    work_on(st);
    hand(st, c.family, c.id_byte, c.serial);
    EXPECT_TRUE(confirm_implant_in_hand(st));
    EXPECT_TRUE(ended(st));
    EXPECT_TRUE(st.session_end_owed);
    EXPECT_TRUE(unread_implant_notice(st).isEmpty());
    EXPECT_EQ(st.session_implant, (ImplantIdentity{c.family, c.id_byte, c.serial}));
  }
}
