/*
 * Checks a byte-wise text scrambling that undoes itself, and the blank trimming that goes with it.
 * Outer blanks are dropped before scrambling, and the blanks that pad a fixed-length field must
 * drop out again on reading. That holds only while no printable character scrambles to a blank, so
 * this is tested by itself before the round trips rely on it.
 */
#include <gtest/gtest.h>

#include "common/text_scramble.h"
#include "common/win1252.h"

namespace {

// Every printable Windows-1252 character: 0x20..0x7E, the assigned 0x80..0x9F, 0xA0..0xFF.
QString printable_chars() {
  QByteArray bytes;
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    // Also skips a byte of the high block that decodes to a control code below 0xA0, so only
    // assigned characters are left.
    if (b > 0x7F && b < 0xA0 && win1252::decode(QByteArray(1, char(b)))[0].unicode() < 0xA0)
      continue;
    bytes.append(char(b));
  }
  return win1252::decode(bytes);
}

}  // namespace

TEST(Scramble, KnownBytes) {
  EXPECT_EQ(scramble_byte('A'), 0x41 ^ 0xAD);
  EXPECT_EQ(scramble_byte(0x20), 0x8D);  // an inner blank becomes an unprintable byte
  EXPECT_EQ(scramble_byte(0x85), 0x28);  // the ellipsis stays readable
  EXPECT_EQ(scramble_text(" Ab "), win1252::decode(QByteArray("\xEC\xCF")));
}

TEST(Scramble, IsItsOwnInverseOnEveryByte) {
  for (int b = 0; b < 256; ++b) EXPECT_EQ(scramble_byte(scramble_byte(std::uint8_t(b))), b) << b;
}

TEST(Scramble, NoPrintableCharacterBecomesABlank) {
  // A blank could come only from 0x8D (0x20 scrambles to 0x8D and back), which the code page
  // leaves unassigned.
  const QString all = printable_chars();
  // 95 from 0x20..0x7E, 27 of the 32 in 0x80..0x9F, 96 from 0xA0..0xFF.
  ASSERT_EQ(all.size(), 95 + 27 + 96);
  for (QChar c : all) EXPECT_NE(scramble_text(QString(c)), QStringLiteral(" ")) << int(c.unicode());
}

TEST(Scramble, RoundTripOfEveryPrintableCharacterAtEitherEnd) {
  for (QChar c : printable_chars()) {
    for (const QString& t :
         {QString(c), QString(c) + "x y", "x y" + QString(c), "  " + QString(c) + "  "}) {
      EXPECT_EQ(unscramble_text(scramble_text(t)), trim_blanks(t)) << int(c.unicode());
      // Read back from a fixed-length field padded with blanks.
      EXPECT_EQ(unscramble_text(scramble_text(t) + "     "), trim_blanks(t)) << int(c.unicode());
    }
  }
  const QString all = printable_chars();
  // The list starts with the blank 0x20, so the expected text is trimmed too.
  EXPECT_EQ(unscramble_text(scramble_text(all)), trim_blanks(all));
}

TEST(Scramble, OuterBlanksAreDroppedInnerOnesKept) {
  EXPECT_EQ(scramble_text("  Interrogation OK  "), scramble_text("Interrogation OK"));
  EXPECT_EQ(scramble_text("a").size(), 1);
  EXPECT_EQ(unscramble_text(scramble_text(" Dr.  Who ")), "Dr.  Who");
  EXPECT_EQ(scramble_text("   "), "");
  // Only blanks are trimmed: a non-breaking space is text.
  EXPECT_EQ(trim_blanks(QString(QChar(0xA0)) + "a "), QString(QChar(0xA0)) + "a");
}
