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

}  // namespace
