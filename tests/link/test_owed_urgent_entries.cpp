// Urgent entries that wait for a read: where a read's ending files them, with the time of the
// event each records, and when they keep waiting.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "link/owed_urgent_entries.h"

namespace {

// Every entry as one line, with its stamp time.
class LinesLog : public CommandLog {
 public:
  std::vector<std::string> lines;
  std::vector<QDateTime> times;
  void show_log_entry(ProgramState& st) override { take(st, "older", st.log_rec_type); }
  void show_plus_log_entry(ProgramState& st) override { take(st, "plus", st.log_rec_type_n); }
  bool store_for_named(ProgramState& st, const NamedImplant& who) override {
    take(st, "named " + std::to_string(who.model_id) + " " + std::to_string(who.serial_no()),
         st.log_rec_type_n);
    return true;
  }

 private:
  void take(ProgramState& st, const std::string& how, int kind) {
    lines.push_back(how + " " + st.log_msg.toStdString() + " kind " + std::to_string(kind) +
                    (st.is_err_entry ? " error" : ""));
    times.push_back(st.log_msg_time);
    st.log_msg.clear();
    st.is_err_entry = false;
  }
};

const QDateTime kTaken(QDate(2026, 3, 4), QTime(10, 11, 12));
const QDateTime kRefused(QDate(2026, 3, 4), QTime(10, 11, 40));
const NamedImplant kNamedB{25, 18, 53};   // serial 4661
const NamedImplant kNamedC{13, 18, 54};   // serial 4662

struct FilingCase {
  const char* name;
  // The read that ends: the implant its reply identified (none: it failed).
  std::optional<ImplantIdentity> identified;
  // Another implant under the wand not read, named when the sets went out, and at the read's end
  // (by this read's own naming, or still the one before it).
  bool other_unread = false;
  std::optional<NamedImplant> named_now;
  std::optional<NamedImplant> named_when_sent;
  std::vector<std::string> lines;
  std::string billboard;
  std::size_t still_owed = 0;
  // Nobody named under the wand would take them: a box of a failed read says they wait.
  bool waits = false;
  // The read named named_now itself (else it named nobody, and named_now is the naming before).
  bool named_by_read = true;
};

class Filing : public testing::TestWithParam<FilingCase> {};

TEST_P(Filing, TheReadThatIdentifiesAnImplantFilesEachEntryAtItsTime) {
  const FilingCase& c = GetParam();
  ProgramState st;
  st.unread_implant_named = c.named_when_sent;
  owe_urgent_entry(st, "Urgent Programming Error", true, 0, kRefused);
  owe_urgent_entry(st, "Urgent Programming OK", false, 3, kTaken);
  ASSERT_EQ(st.owed_urgent_entries.size(), 2u);

  // The read: it began here, and ends as the case says.
  const int before = st.replies_identified;
  st.answered_implant = ImplantIdentity{28, 28, 4660};  // the implant read before
  st.other_implant_unread = c.other_unread;
  st.unread_implant_named = c.named_now;
  if (c.named_now && c.named_by_read) ++st.namings_of_unread;
  if (c.identified) {
    st.answered_implant = c.identified;
    ++st.replies_identified;
  }
  EXPECT_EQ(urgent_entries_wait(st), c.waits);
  LinesLog log;
  EXPECT_EQ(file_owed_urgent_entries(st, log, before).toStdString(), c.billboard);
  EXPECT_EQ(log.lines, c.lines);
  if (!c.lines.empty()) {
    // Filed by the read that identified the implant, after the note that no reply named it when
    // the sets went out, stamped as the first of them.
    if (c.lines.size() == 3) {
      EXPECT_EQ(log.times, (std::vector<QDateTime>{kRefused, kRefused, kTaken}));
    } else {
      EXPECT_EQ(log.times, (std::vector<QDateTime>{kRefused, kTaken}));
    }
  }
  EXPECT_EQ(st.owed_urgent_entries.size(), c.still_owed);
  EXPECT_FALSE(st.log_msg_time.isValid());
  // Nothing is filed twice: a second read finds none owed, or the same ones still waiting.
  LinesLog again;
  file_owed_urgent_entries(st, again, before);
  EXPECT_TRUE(again.lines.empty());
}

const char kStoredB[] = "\nThe entry was stored for the pacemaker with serial number 4661.";

INSTANTIATE_TEST_SUITE_P(
    Cases, Filing,
    testing::Values(
        FilingCase{"older_family_read", ImplantIdentity{12, 12, 4661}, false, {}, {},
                   {"older Urgent set not identified when sent kind 0",
                    "older Urgent Programming Error kind 0 error", "older Urgent Programming OK kind 0"},
                   "", 0, true},
        FilingCase{"plus_family_read", ImplantIdentity{28, 28, 4661}, false, {}, {},
                   {"plus Urgent set not identified when sent kind 0",
                    "plus Urgent Programming Error kind 0 error", "plus Urgent Programming OK kind 3"},
                   "", 0, true},
        // The implant read before is still answered_implant, but this read confirmed nobody.
        FilingCase{"read_failed", std::nullopt, false, {}, {}, {}, "", 2, true},
        FilingCase{"read_named_another_not_read", std::nullopt, true, kNamedB, {},
                   {"named 25 4661 Urgent set not identified when sent kind 0",
                    "named 25 4661 Urgent Programming Error kind 0 error",
                    "named 25 4661 Urgent Programming OK kind 3"},
                   std::string("Urgent Programming OK") + kStoredB, 0, false},
        // A naming after the sets holds; one from before them says nothing of who took them (the
        // wand may have moved with no exchange to tell): they wait for a read that names or
        // identifies the implant under the wand.
        FilingCase{"named_when_sent_and_now", std::nullopt, true, kNamedB, kNamedC,
                   {"named 25 4661 Urgent set not identified when sent kind 0",
                    "named 25 4661 Urgent Programming Error kind 0 error",
                    "named 25 4661 Urgent Programming OK kind 3"},
                   std::string("Urgent Programming OK") + kStoredB, 0, false},
        FilingCase{"named_when_sent_only", std::nullopt, true, {}, kNamedC, {}, "", 2, true},
        FilingCase{"named_before_the_sets_only", std::nullopt, true, kNamedC, kNamedC, {}, "", 2, true,
                   false},
        FilingCase{"another_never_named", std::nullopt, true, {}, {}, {}, "", 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OwedUrgentEntries, AnEntryIsOwedWithTheImplantNamedWhenTheSetWentOut) {
  ProgramState st;
  st.unread_implant_named = kNamedB;
  const QDateTime before = QDateTime::currentDateTime();
  owe_urgent_entry(st, "Urgent Programming outcome unknown", true, 0);
  const QDateTime after = QDateTime::currentDateTime();
  ASSERT_EQ(st.owed_urgent_entries.size(), 1u);
  const OwedUrgentEntry& e = st.owed_urgent_entries[0];
  EXPECT_EQ(e.text, QStringLiteral("Urgent Programming outcome unknown"));
  EXPECT_TRUE(e.is_err);
  EXPECT_EQ(e.named_when_sent, kNamedB);
  EXPECT_LE(before, e.at);
  EXPECT_LE(e.at, after);
  EXPECT_FALSE(urgent_entries_wait(ProgramState{}));
}

}  // namespace
