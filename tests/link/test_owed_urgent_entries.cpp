// Urgent entries that wait for a read: where a read's ending files them, with the time of the
// event each records, and when they keep waiting.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "command_log_recorder.h"
#include "command_recorders.h"
#include "fake_port.h"
#include "link/owed_urgent_entries.h"
#include "recording_effects.h"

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

// A set some implant may hold whose taker no reply confirmed: only the read that follows it with
// nothing between files it (under the implant that read identifies, or the one it names and cannot
// read), and not when the implant named right before the set is another one (the wand moved: the
// read says who is under it now, not who took the set); a later read never does by itself, nor the
// read something came between (`held`), and the read asks the clinician instead (Yes files it, No
// keeps it owed). The note says how it was filed: none when the implant named before it is the one
// that took it.
struct SetCase {
  const char* name;
  bool next_read_files;
  bool held;
  std::optional<NamedImplant> named_when_sent;
  // The read: identifies an implant (serial 4661), names one it cannot read, or fails.
  enum class Read { Identifies, NamesUnread, Fails } read;
  std::vector<std::string> lines;  // filed by the read
  int answer;                      // to the question a read that identified asks (0: none asked)
  std::vector<std::string> answered_lines;
  std::size_t still_owed;
};

class UnconfirmedSets : public testing::TestWithParam<SetCase> {};

TEST_P(UnconfirmedSets, AreFiledOnlyOnEvidence) {
  const SetCase& c = GetParam();
  ProgramState st;
  st.answered_implant = ImplantIdentity{28, 28, 4660};  // read before the set
  st.namings_of_unread = 3;
  const int id = owe_unconfirmed_set(st, QStringLiteral("Urgent Programming OK"), false, 3, c.named_when_sent,
                                     c.next_read_files, kTaken);
  ASSERT_EQ(st.owed_urgent_entries.size(), 1u);
  if (c.held) read_not_right_after(st, id);
  EXPECT_TRUE(urgent_entries_wait(st));
  const int before = st.replies_identified;
  switch (c.read) {
    case SetCase::Read::Identifies:
      st.answered_implant = ImplantIdentity{28, 28, 4661};
      ++st.replies_identified;
      break;
    case SetCase::Read::NamesUnread:
      st.other_implant_unread = true;
      st.unread_implant_named = kNamedB;
      ++st.namings_of_unread;
      break;
    case SetCase::Read::Fails: break;
  }
  LinesLog log;
  file_owed_urgent_entries(st, log, before);
  EXPECT_EQ(log.lines, c.lines);
  for (const OwedUrgentEntry& e : st.owed_urgent_entries) EXPECT_FALSE(e.next_read_files);

  // The question of the read that identified an implant, when the set is still owed.
  QueueBox box;
  set_message_box(&box);
  if (c.answer) box.answers = {c.answer};
  FakePort port;
  RecordingEffects fx;
  RecordingLog recorded;
  CommandContext ctx{st, port, fx, recorded};
  ask_about_unconfirmed_sets(ctx, before);
  set_message_box(nullptr);
  ASSERT_EQ(box.asked.size(), c.answer ? 1u : 0u);
  // Its whole text: TheQuestionNamesEachSetAndTheImplantRead. Filing is the clinician's word, never
  // Enter's: No is the default.
  if (c.answer) {
    EXPECT_EQ(box.asked[0].text.rfind("No read has confirmed which pacemaker took", 0), 0u);
    EXPECT_TRUE(box.asked[0].enter_answers_second);
  }
  std::vector<std::string> answered;
  for (const RecordedEntry& e : recorded.entries) answered.push_back(e.text + (e.plus ? " plus" : ""));
  EXPECT_EQ(answered, c.answered_lines);
  EXPECT_EQ(st.owed_urgent_entries.size(), c.still_owed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnconfirmedSets,
    testing::Values(
        SetCase{"the_read_that_follows_identifies_the_one_named", true, false, NamedImplant{28, 18, 53},
                SetCase::Read::Identifies, {"plus Urgent Programming OK kind 3"}, 0, {}, 0},
        // 18/53 is serial 4661: named before, read after. Another one named right before the set:
        // the wand moved, and nothing shows which of the two took it.
        SetCase{"the_read_that_follows_identifies_another_No", true, false, kNamedC, SetCase::Read::Identifies,
                {}, 2, {}, 1},
        SetCase{"the_read_that_follows_identifies_another_Yes", true, false, kNamedC, SetCase::Read::Identifies,
                {}, 1, {"Taker confirmed by the clinician plus", "Urgent Programming OK plus"}, 0},
        SetCase{"nobody_named_before", true, false, std::nullopt, SetCase::Read::Identifies,
                {"plus Urgent set not identified when sent kind 0", "plus Urgent Programming OK kind 3"}, 0, {}, 0},
        SetCase{"the_read_that_follows_names_one_it_cannot_read", true, false, std::nullopt, SetCase::Read::NamesUnread,
                {"named 25 4661 Urgent set not identified when sent kind 0",
                 "named 25 4661 Urgent Programming OK kind 3"},
                0, {}, 0},
        SetCase{"the_read_that_follows_names_another_than_named_before", true, false, kNamedC,
                SetCase::Read::NamesUnread, {}, 0, {}, 1},
        SetCase{"the_read_that_follows_fails", true, false, kNamedC, SetCase::Read::Fails, {}, 0, {}, 1},
        // Something came between the set and the read (a box, a question, another command): that
        // read is a later read.
        SetCase{"a_held_read", true, true, std::nullopt, SetCase::Read::Identifies, {}, 2, {}, 1},
        SetCase{"a_held_read_names_one_it_cannot_read", true, true, std::nullopt, SetCase::Read::NamesUnread, {}, 0,
                {}, 1},
        // A later read: no evidence by itself. Yes files it with the note that the clinician said
        // so; No keeps it.
        SetCase{"a_later_read_Yes", false, false, kNamedC, SetCase::Read::Identifies, {}, 1,
                {"Taker confirmed by the clinician plus", "Urgent Programming OK plus"}, 0},
        SetCase{"a_later_read_No", false, false, kNamedC, SetCase::Read::Identifies, {}, 2, {}, 1},
        SetCase{"a_later_read_names_one_it_cannot_read", false, false, kNamedC, SetCase::Read::NamesUnread, {}, 0,
                {}, 1},
        SetCase{"a_later_read_fails", false, false, kNamedC, SetCase::Read::Fails, {}, 0, {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The box that asks names each set, when it went out and which implant was named then, and the
// implant read.
TEST(UnconfirmedSets, TheQuestionNamesEachSetAndTheImplantRead) {
  ProgramState st;
  owe_unconfirmed_set(st, QStringLiteral("Urgent Programming OK"), false, 3, kNamedC, false, kTaken);
  owe_unconfirmed_set(st, QStringLiteral("Urgent Programming outcome unknown"), true, 0, std::nullopt, false, kRefused);
  owe_urgent_entry(st, QStringLiteral("Urgent Programming Error"), true, 0, kRefused);  // a refusal: no set
  EXPECT_EQ(unconfirmed_sets_question(st, 4661),
            QStringLiteral("No read has confirmed which pacemaker took what was sent here:\n"
                           "- Urgent Programming OK, 04/03/2026 10:11:12, sent while serial number 4662 "
                           "was named under the wand\n"
                           "- Urgent Programming outcome unknown, 04/03/2026 10:11:40, sent with no "
                           "pacemaker named under the wand\n"
                           "Did this pacemaker (serial number 4661) take it? Yes stores it in this "
                           "pacemaker's log; No keeps it owed until the pacemaker that took it is read."));
}

// Owed together: a refusal, a set from an earlier call (no read followed it with nothing between),
// and the set this read follows. The read files the refusal and its own set; the earlier set only
// the clinician's Yes files, and the box names only that one.
TEST(UnconfirmedSets, TheReadFilesOnlyTheSetItFollows) {
  const QDateTime earlier(QDate(2026, 3, 4), QTime(9, 0, 5));
  ProgramState st;
  st.answered_implant = ImplantIdentity{28, 28, 4660};
  owe_unconfirmed_set(st, QStringLiteral("Urgent Programming outcome unknown"), true, 0, kNamedC, false, earlier);
  owe_urgent_entry(st, QStringLiteral("Urgent Programming Error"), true, 0, kRefused);
  // Named right before it, the implant this read identifies.
  owe_unconfirmed_set(st, QStringLiteral("Urgent Programming OK"), false, 3, NamedImplant{28, 18, 53}, true, kTaken);
  const int before = st.replies_identified;
  st.answered_implant = ImplantIdentity{28, 28, 4661};
  ++st.replies_identified;
  LinesLog log;
  file_owed_urgent_entries(st, log, before);
  // The refusal went out with nobody named: the note says so, stamped as the first entry.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"plus Urgent set not identified when sent kind 0",
                                                 "plus Urgent Programming Error kind 0 error",
                                                 "plus Urgent Programming OK kind 3"}));
  EXPECT_EQ(log.times, (std::vector<QDateTime>{kRefused, kRefused, kTaken}));
  ASSERT_EQ(st.owed_urgent_entries.size(), 1u);
  EXPECT_EQ(st.owed_urgent_entries[0].at, earlier);

  QueueBox box;
  set_message_box(&box);
  box.answers = {1};
  FakePort port;
  RecordingEffects fx;
  RecordingLog recorded;
  CommandContext ctx{st, port, fx, recorded};
  ask_about_unconfirmed_sets(ctx, before);
  set_message_box(nullptr);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text,
            "No read has confirmed which pacemaker took what was sent here:\n"
            "- Urgent Programming outcome unknown, 04/03/2026 09:00:05, sent while serial number 4662 "
            "was named under the wand\n"
            "Did this pacemaker (serial number 4661) take it? Yes stores it in this pacemaker's log; No "
            "keeps it owed until the pacemaker that took it is read.");
  std::vector<std::string> answered;
  for (const RecordedEntry& e : recorded.entries) answered.push_back(e.text);
  EXPECT_EQ(answered, (std::vector<std::string>{"Taker confirmed by the clinician",
                                                "Urgent Programming outcome unknown"}));
  EXPECT_TRUE(st.owed_urgent_entries.empty());
}
