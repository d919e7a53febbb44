/*
 * Checks that load_lang_string finds a text by its number within the block that lang_ofs selects,
 * and gives an empty string where there is none.
 */
#include <gtest/gtest.h>

#include "common/lang_strings.h"

TEST(LoadLangString, ReadsTheEnglishBlock) {
  LinkState st;
  EXPECT_EQ(load_lang_string(st, 148), "Order in Progress >>>>");
  EXPECT_EQ(load_lang_string(st, 196), "Interface connection lost, please check connection");
  EXPECT_EQ(load_lang_string(st, 271),
            "Refractory period should be less than period of Basic rate ");
}

TEST(LoadLangString, NumbersOutsideTheTableGiveNoText) {
  LinkState st;
  EXPECT_TRUE(load_lang_string(st, 0).isEmpty());
  EXPECT_TRUE(load_lang_string(st, 1085).isEmpty());
  EXPECT_TRUE(load_lang_string(st, -5).isEmpty());
}

TEST(LoadLangString, TheLanguageOffsetSelectsTheBlock) {
  LinkState st;
  st.lang_ofs = 271;  // a block whose texts are not carried
  EXPECT_TRUE(load_lang_string(st, 148).isEmpty());
  st.lang_ofs = 813;
  // 813 + 272 = 1085, the number found empty above without an offset; four blocks of 271 end at
  // 1084.
  EXPECT_TRUE(load_lang_string(st, 272).isEmpty());  // beyond the last block
}
