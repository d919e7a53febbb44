/*
 * Checks that leading_number reports ok for digits followed by a unit; the number it reads is not
 * compared.
 */
#include <gtest/gtest.h>

#include "rules/reading.h"

using namespace rules;

TEST(RuleReading, PlaceholderBuilds) { EXPECT_TRUE(leading_number("119 BPM", 4).ok); }
