// Whose implant a printed page or a saved file is held to (invariant 9).
#include <gtest/gtest.h>

#include <QJsonObject>

#include "document_owner.h"

namespace explorer {
namespace {

QJsonObject window(const char* cls, const char* opened_for) {
  QJsonObject w;
  w["class"] = cls;
  w["opened_for"] = opened_for;
  return w;
}

struct OwnerCase {
  const char* name;
  std::vector<QJsonObject> windows;
  const char* owner;
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class DocumentOwner : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(DocumentOwner, IsTheImplantTheDocumentWindowWasOpenedFor) {
  QJsonArray windows;
  for (const QJsonObject& w : GetParam().windows) windows.append(w);
  EXPECT_EQ(document_window_owner(windows).toStdString(), GetParam().owner);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DocumentOwner,
    ::testing::Values(
        // The statistics window of 8/1234 printed under the overwrite question; an urgent set
        // read 29/4660 meanwhile and showed the billboard; the window closed once answered.
        OwnerCase{"billboard_left_alone", {window("Billboard", "29/4660")}, ""},
        OwnerCase{"billboard_and_print_dialog_beside_the_window",
                  {window("Billboard", "29/4660"), window("FstatWindow", "8/1234"),
                   window("QPrintDialog", "29/4660")},
                  "8/1234"},
        OwnerCase{"plus_statistics_window", {window("FstatNWindow", "24/2400")}, "24/2400"},
        OwnerCase{"report_and_its_sheet", {window("ReportWindow", "6/100"), window("FollowupWindow", "6/100")},
                  "6/100"},
        OwnerCase{"two_implants_windows", {window("ReportWindow", "6/100"), window("FstatWindow", "8/1234")}, ""},
        OwnerCase{"none_open", {}, ""}),
    [](const ::testing::TestParamInfo<OwnerCase>& i) { return std::string(i.param.name); });

TEST(WrittenFiles, AWriteIsJudgedOnceARewriteAgain) {
  WrittenFiles files;
  EXPECT_TRUE(files.first_seen("home/printed1.pdf", 1000, 5000));
  // The next event sees the same write within its slack: not judged against its windows.
  EXPECT_FALSE(files.first_seen("home/printed1.pdf", 1000, 5000));
  EXPECT_TRUE(files.first_seen("home/printed1.pdf", 4000, 5000));
  EXPECT_TRUE(files.first_seen("home/report.pdf", 1000, 5000));
}

}  // namespace
}  // namespace explorer
