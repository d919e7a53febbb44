#include <gtest/gtest.h>

#include "common/win1252.h"

TEST(Win1252, EveryByteSurvivesARoundTrip) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  EXPECT_EQ(win1252::encode(win1252::decode(all)), all);
}

TEST(Win1252, MapsTheHighBlock) {
  EXPECT_EQ(win1252::decode(QByteArray("\x80\x99\xE9", 3)), QString::fromUtf8("€™é"));
  EXPECT_EQ(win1252::encode(QString::fromUtf8("Müller €")), QByteArray("M\xFCller \x80"));
  EXPECT_EQ(win1252::encode(QString::fromUtf8("Ж")), QByteArray("?"));
}
