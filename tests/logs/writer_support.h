#pragma once
// A writer wired to a temporary log tree, a fixed clock and a recording message box.

#include "common/message_box.h"
#include "log_test_support.h"
#include "logs/implant_logs.h"

class FixedEffects : public CommandLogEffects {
 public:
  QDateTime now() override { return clock; }
  QString longevity_text(ProgramState&) override { return life; }
  void init_ecg() override { ++ecg_inits; }
  void report_failure(const QString& text) override { failures << text; }
  void report_damage(const QString& text) override { damages << text; }

  QDateTime clock{QDate(2021, 3, 3), QTime(14, 5, 9)};
  QString life = QStringLiteral("5 Yrs 4 Mon");
  int ecg_inits = 0;
  QStringList failures;
  QStringList damages;
};

class WriterTest : public LogTreeTest {
 protected:
  // The implant in hand: family, identification byte and serial number, as interrogation
  // leaves them.
  void implant(int model_code, int id_byte, int serial) {
    st.model_code = model_code;
    st.model_id = id_byte;
    st.sn_hi = serial / 256;
    st.sn_lo = serial % 256;
    st.serial_no = serial;
    st.param_buf[7] = id_byte;
    st.param_buf[8] = st.sn_hi;
    st.param_buf[9] = st.sn_lo;
    st.answered_implant = ImplantIdentity{model_code, id_byte, serial};
  }
  // Writes one entry through the writer of the family in hand.
  void log(const QString& msg, int kind, bool error = false) {
    st.log_msg = msg;
    st.log_rec_type = kind;
    st.log_rec_type_n = kind;
    st.is_err_entry = error;
    if (is_plus_family(st.model_code))
      writer.show_plus_log_entry(st);
    else
      writer.show_log_entry(st);
  }

  ProgramState st;
  FixedEffects fx;
  ImplantLogs logs{fx};
  ImplantFile& file = logs.file;
  LogListModel& list = logs.list;
  PacerInfoModel& panel = logs.panel;
  CommandLogWriter& writer = logs.writer;
};

// Scrambled bytes of a text as the log stores them (key 0xAD), padded with blanks.
inline QByteArray scrambled_field(const QByteArray& plain, int width) {
  QByteArray b;
  for (char c : plain) b.append(char(std::uint8_t(c) ^ 0xAD));
  return b.left(width) + QByteArray(std::max<qsizetype>(0, width - b.size()), ' ');
}

// A stored snapshot that could not be read was told as a problem of the file `file_name`, naming
// `field`, and nothing was said about the implant under the wand (no urgent advice, no magnet
// or noise report left over).
inline void expect_file_problem(const ScriptedMessageBox& box, const QStringList& reports,
                                const ProgramState& st, const QString& file_name,
                                const QString& field) {
  for (const MessageRequest& r : box.asked)
    EXPECT_EQ(r.text.find("Urgent"), std::string::npos) << r.text;
  EXPECT_EQ(st.batt_flags, 0);
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].contains(file_name)) << reports[0].toStdString();
  EXPECT_TRUE(reports[0].contains(field)) << reports[0].toStdString();
}
