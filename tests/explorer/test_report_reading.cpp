// Which event answered a YES/NO question as the clinician: the typed-data check counts only an
// answer as the clinician's word, and judges the close by it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "report_reading.h"

namespace {

QJsonValue box(const std::vector<const char*>& buttons) {
  QJsonArray b;
  for (const char* t : buttons) b.append(QString::fromLatin1(t));
  return QJsonObject{{"n", 48}, {"text", "The report is closing. ... Save it to the record?"}, {"buttons", b}};
}

struct AnswerCase {
  const char* name;
  const char* did;
  std::vector<const char*> buttons;
  bool answered;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AnswersYesOrNo : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswersYesOrNo, OnlyTheClinicianAnswers) {
  const AnswerCase& c = GetParam();
  EXPECT_EQ(explorer::answers_yes_or_no(QString::fromLatin1(c.did), box(c.buttons)), c.answered) << c.name;
}

// The program's boxes name their buttons in capitals; Enter presses the default one (YES on the
// typed-data question: the record is written).
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswersYesOrNo,
    ::testing::Values(AnswerCase{"Enter on the question", "key enter: enter to MessageBoxDialog", {"YES", "NO"}, true},
                      AnswerCase{"a click on YES", "box 0: clicked QPushButton Cretry 'YES'", {"YES", "NO"}, true},
                      AnswerCase{"a click on NO", "box 601: clicked QPushButton Ccncl 'NO'", {"YES", "NO"}, true},
                      AnswerCase{"a click on &Yes", "win 12 3: clicked QPushButton Cretry '&Yes'", {"&Yes", "&No"}, true},
                      AnswerCase{"Escape", "key escape: escape to MessageBoxDialog", {"YES", "NO"}, false},
                      AnswerCase{"the close box", "close-top: closed MessageBoxDialog", {"YES", "NO"}, false},
                      AnswerCase{"Enter on a Retry box", "key enter: enter to MessageBoxDialog", {"Retry", "Cancel"}, false},
                      AnswerCase{"Enter to a window", "key enter: enter to ReportWindow", {"YES", "NO"}, false},
                      AnswerCase{"a click on another button", "box 0: clicked QPushButton Cretry 'Retry'", {"YES", "NO"},
                                 false}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The question that files urgent sets owed unconfirmed on the clinician's Yes, as the probe reports
// it: its buttons, and the one Enter presses.
QJsonValue taker_box(const std::vector<const char*>& buttons, const char* enter_presses) {
  QJsonArray b;
  for (const char* t : buttons) b.append(QString::fromLatin1(t));
  return QJsonObject{{"n", 61},
                     {"text", "Did this pacemaker (serial number 9020) take it?\n- Urgent Programming OK"},
                     {"buttons", b},
                     {"default", QString::fromLatin1(enter_presses)}};
}

struct YesCase {
  const char* name;
  const char* did;
  std::vector<const char*> buttons;
  const char* enter_presses;  // the box's default button
  bool yes;
};

void PrintTo(const YesCase& c, std::ostream* os) { *os << c.name; }

class AnswersYes : public ::testing::TestWithParam<YesCase> {};

// Invariant 3 lets an implant's log hold a set only on a Yes the box took: Enter on the taker
// question presses its default, No (filing is the clinician's word), so it is no Yes.
TEST_P(AnswersYes, OnlyAYesTheBoxTakes) {
  const YesCase& c = GetParam();
  EXPECT_EQ(explorer::answers_yes(QString::fromLatin1(c.did), taker_box(c.buttons, c.enter_presses)), c.yes)
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnswersYes,
    ::testing::Values(
        YesCase{"a click on Yes", "box 3: clicked QPushButton Cretry 'Yes'", {"Yes", "No"}, "No", true},
        YesCase{"a click on the program's YES", "box 0: clicked QPushButton Cretry 'YES'", {"YES", "NO"}, "NO", true},
        YesCase{"a click on &Yes", "win 12 3: clicked QPushButton Cretry '&Yes'", {"&Yes", "&No"}, "&No", true},
        YesCase{"Enter where Yes is the default", "key enter: enter to MessageBoxDialog", {"Yes", "No"}, "Yes", true},
        YesCase{"Enter on the taker question (No is its default)", "key enter: enter to MessageBoxDialog",
                {"Yes", "No"}, "No", false},
        YesCase{"a click on No", "box 1: clicked QPushButton Ccncl 'No'", {"Yes", "No"}, "No", false},
        YesCase{"Escape", "key escape: escape to MessageBoxDialog", {"Yes", "No"}, "Yes", false},
        YesCase{"the close box", "close-top: closed MessageBoxDialog", {"Yes", "No"}, "Yes", false},
        YesCase{"a wand key", "sim key program", {"Yes", "No"}, "Yes", false},
        YesCase{"a Yes clicked in another window", "win 7 2: clicked QPushButton qt_msgbox_button '&Yes'",
                {"Yes", "No"}, "No", false},
        YesCase{"Enter to a window, not the box", "key enter: enter to ReportWindow", {"Yes", "No"}, "Yes", false},
        YesCase{"OK on a box with no Yes", "box 0: clicked QPushButton Cretry 'OK'", {"OK"}, "OK", false}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// A Yes clicked on the taker question, the program killed inside the command the answer started
// (its report never came): the child's own word of what it pressed, written just before the
// press, is the answer. Seed 99020: the Yes filed the sets in the named implant's log, and the
// explorer, knowing only "box 0", counted them as filed by a guess.
struct KilledCase {
  const char* name;
  const char* output;  // what the child wrote since its last report
  bool yes;
};

void PrintTo(const KilledCase& c, std::ostream* os) { *os << c.name; }

class AnsweredBeforeTheKill : public ::testing::TestWithParam<KilledCase> {};

TEST_P(AnsweredBeforeTheKill, TheChildsOwnWordOfThePress) {
  const KilledCase& c = GetParam();
  const QString did = explorer::announced_action(QByteArray(c.output));
  EXPECT_EQ(explorer::answers_yes(did, taker_box({"Yes", "No"}, "No")), c.yes) << c.name << ": " << did.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsweredBeforeTheKill,
    ::testing::Values(
        KilledCase{"Yes announced", "A box 0: clicked QPushButton Cretry 'Yes'\n", true},
        KilledCase{"No announced", "A box 1: clicked QPushButton Ccncl 'No'\n", false},
        KilledCase{"Yes announced, its line not yet ended", "A box 0: clicked QPushButton Cretry 'Yes'", true},
        KilledCase{"nothing announced (killed before the press)", "", false},
        KilledCase{"the last announcement counts", "A key enter: enter to ReportWindow\nA box 0: clicked QPushButton Cretry 'Yes'\n", true},
        KilledCase{"a report's line is no announcement", "R {\"did\":\"box 0: clicked QPushButton Cretry 'Yes'\"}\n", false},
        KilledCase{"Enter on the question (its default is No)", "A key enter: enter to MessageBoxDialog\n", false}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
