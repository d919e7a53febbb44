/*
 * Pins the numbered text table, where numbers 1 to 1084 form four blocks of 271 and the numbers
 * tried just outside give a null pointer. The first block is checked most closely: its texts must
 * not be empty, a sample must match character for character, and its duplicates are fixed.
 * Changing or renumbering a sampled or paired text therefore fails here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/lang_string_table.h"

TEST(LangStringTable, FourBlocksOf271Numbers) {
  EXPECT_EQ(lang_table::kBlockSize, 271);
  EXPECT_EQ(lang_table::kEntryCount, 1084);
  EXPECT_EQ(lang_table::entry(0), nullptr);
  EXPECT_EQ(lang_table::entry(1085), nullptr);
  EXPECT_EQ(lang_table::entry(-1), nullptr);
  for (int block = 0; block < lang_table::kBlockCount; ++block) {
    int present = 0;
    // Block 3, for example, covers 1 + 813 = 814 up to 271 + 813 = 1084.
    for (int n = 1; n <= lang_table::kBlockSize; ++n)
      present += lang_table::entry(n + 271 * block) != nullptr;
    EXPECT_EQ(present, 271) << "block " << block;
  }
  for (int n = 1; n <= 271; ++n) EXPECT_GT(std::strlen(lang_table::entry(n)), 0u) << n;
}

struct TextCase {
  int n;
  const char* text;
};

class EnglishTexts : public testing::TestWithParam<TextCase> {};

TEST_P(EnglishTexts, StandExactlyAsTheProgramShowsThem) {
  EXPECT_STREQ(lang_table::entry(GetParam().n), GetParam().text);
}

// Spelling and spacing are part of the expected text: 164 has two blanks before OK, 241 says "at
// lest", and 271 ends in a blank.
INSTANTIATE_TEST_SUITE_P(
    Sample, EnglishTexts,
    testing::Values(
        TextCase{1, "Serial No."}, TextCase{15, "AVI(pace/sens)"}, TextCase{26, "RD 1st - 2nd Detection"},
        TextCase{54, "Down Time(m)"}, TextCase{101, "Interrogate"}, TextCase{103, "Urgent Programming"},
        TextCase{127, "OK"},
        TextCase{135, "Pacemaker is programmed with Invalid value, Press Urgent button"},
        TextCase{148, "Order in Progress >>>>"}, TextCase{156, "Marker Off OK"},
        TextCase{159, "Urgent Programming OK"}, TextCase{164, "Threshold  OK"},
        TextCase{187, "Do you want to save parameters"},
        TextCase{196, "Interface connection lost, please check connection"},
        TextCase{202, "Urgent Programming Error"}, TextCase{216, "Please Reposition Wand"},
        TextCase{224, "PVARP + A to LV delay should be less than period of  Basic rate"},
        TextCase{239, "AV Hyst+AVD+250ms(ARC) should be at least 5ms less than period of Target Upper Rate"},
        TextCase{241, "PVARP + AV Delay + AV Hyst should be at lest 5ms less than period of Rate"},
        TextCase{261, "The Period of Basic Rate +   Hysteresis should be less than 1992 ms"},
        TextCase{270, "AV/SAV Delay should be Greater than 110 ms"},
        TextCase{271, "Refractory period should be less than period of Basic rate "}));

TEST(EnglishTexts, EqualPairsUnderDifferentNumbers) {
  const int pairs[][2] = {{8, 62}, {36, 179}, {109, 139}, {111, 149}, {135, 213}, {170, 205}};
  for (const auto& p : pairs) EXPECT_STREQ(lang_table::entry(p[0]), lang_table::entry(p[1])) << p[0];
  // And no other two texts are equal.
  int equal = 0;
  // Starting b above a compares each pair once and no text with itself. The std::string on the
  // left makes the comparison one of characters, not pointers. A total of 6 leaves room for only
  // the pairs listed above.
  for (int a = 1; a <= 271; ++a)
    for (int b = a + 1; b <= 271; ++b) equal += std::string(lang_table::entry(a)) == lang_table::entry(b);
  EXPECT_EQ(equal, 6);
}
