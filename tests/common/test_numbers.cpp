/*
 * Pins the rounding and number-to-text rules of num: Round sends halves to the even neighbour
 * while fixed sends them up here, so 0.125 at two places gives 0.12 from one and 0.13 from the
 * other.
 */
#include <gtest/gtest.h>

#include "common/numbers.h"

using namespace num;

TEST(Round, HalvesGoToEvenAndDecimalHalvesCount) {
  struct Case { double x; int d; double want; };
  const Case cases[] = {
      {0.5, 0, 0}, {1.5, 0, 2}, {2.5, 0, 2}, {-2.5, 0, -2}, {50.5, 0, 50},
      {93.75, 0, 94},                  // 12 hysteresis steps of 7.8125 ms
      {10.0 * 1003 / 1562.5, 0, 6},    // AAI hysteresis code
      {312.34 / 124, 2, 2.52},         // battery volts at count 40
      {2.675, 2, 2.68}, {2.665, 2, 2.66},  // decimal halves, despite binary noise
      {1.005, 2, 1.0}, {0.125, 2, 0.12},
  };
  // 2.675 is stored slightly below its decimal value, so rounding the raw binary would give 2.67;
  // the tie is judged in decimal.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Round(c.x, c.d), c.want) << c.x << " d=" << c.d;
  EXPECT_EQ(to_whole(2.5), 2);
  EXPECT_EQ(to_whole(3.5), 4);
  EXPECT_EQ(to_whole(-0.4), 0);
}

TEST(Int, IsFloor) {
  EXPECT_EQ(Int(2.9), 2);
  EXPECT_EQ(Int(-2.1), -3);
  EXPECT_EQ(Int(100 / 7.8), 12);
}

TEST(NumberText, PlainConversion) {
  struct Case { double x; const char* want; };
  const Case cases[] = {
      {2.52, " 2.52"}, {0.5, " .5"}, {-0.5, "-.5"}, {0, " 0"}, {65535, " 65535"},
      {4660, " 4660"}, {1.0 / 3, " .333333333333333"}, {-12.25, "-12.25"},
  };
  // The first place is the sign's, blank unless negative, and no zero precedes the point; cstr
  // drops the blank.
  for (const auto& c : cases) EXPECT_EQ(str(c.x), c.want);
  EXPECT_EQ(cstr(2.52), "2.52");
  EXPECT_EQ(cstr(0.25), ".25");
}

TEST(NumberText, ReadsLeadingNumber) {
  struct Case { const char* t; double want; };
  const Case cases[] = {
      {"", 0}, {"abc", 0}, {"2.5 ms", 2.5}, {" 1000", 1000}, {"-3", -3},
      {".75V", 0.75}, {"1 2", 12}, {"3.5 V", 3.5}, {"1E3", 1000}, {"7e", 7}, {"1.2.3", 1.2},
  };
  // Blanks are skipped even between digits, so "1 2" is 12, and an exponent mark without digits is
  // ignored.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(val(c.t), c.want) << c.t;
}

TEST(NumberText, FixedFormats) {
  EXPECT_EQ(fixed(2.5, 0), "3");
  EXPECT_EQ(fixed(2.675, 2), "2.68");
  EXPECT_EQ(fixed(0.125, 2), "0.13");
  // A negative value that rounds to zero loses its sign.
  EXPECT_EQ(fixed(-0.001, 2), "0.00");
  EXPECT_EQ(padded(7, 2), "07");
  EXPECT_EQ(padded(123, 2), "123");
}
