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

TEST(Win1252, NamesTheCharactersItCannotHold) {
  struct Case { const char* text; const char* refused; };
  const Case cases[] = {
      {"Anna Berg", ""},
      {"Åse Ødegård – €5", ""},          // Western letters, the en dash and the euro sign
      {"Иван Иванов", "Ивано"},          // each refused letter once, in order
      {"Ωmega", "Ω"},
      {"Zoë 😀", "😀"},                  // a character outside the basic plane is one
      {"?", ""},                         // a question mark is a character of its own
  };
  for (const Case& c : cases)
    EXPECT_EQ(win1252::unencodable(QString::fromUtf8(c.text)), QString::fromUtf8(c.refused))
        << c.text;
  // What it accepts survives the stored form unchanged.
  const QString ok = QString::fromUtf8("Åse Ødegård – €5");
  EXPECT_EQ(win1252::decode(win1252::encode(ok)), ok);
  EXPECT_TRUE(win1252::holds(U'\u20AC'));
  EXPECT_FALSE(win1252::holds(U'\u0416'));
}
