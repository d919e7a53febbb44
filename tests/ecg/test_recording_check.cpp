// What the viewer shows of a recording and what it says is damaged, from bytes laid out by hand: the 45-byte marker record
// (33 samples, 4 codes, two 4-character interval texts) and the 51-byte threshold record (the
// same and a 6-character step text).

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "ecg/recording_check.h"

namespace {

QByteArray marker(const char* a_text, const char* v_text) {
  QByteArray r(33, char(0x80));
  r += QByteArray("\x03\x02\x04\x05", 4);
  r += QByteArray(a_text).leftJustified(4, ' ', true);
  r += QByteArray(v_text).leftJustified(4, ' ', true);
  return r;
}
QByteArray threshold(const char* a_text, const char* step) {
  return marker(a_text, "") + QByteArray(step).leftJustified(6, ' ', true);
}
QByteArray times(const QByteArray& r, int n) {
  QByteArray out;
  for (int i = 0; i < n; ++i) out += r;
  return out;
}
QByteArray random_bytes(int n) {
  QRandomGenerator g(21);
  QByteArray b(n, '\0');
  for (char& c : b) c = char(g.bounded(256));
  return b;
}
// A command log of the older families: a 3-byte header in a 149-byte record, then entries of
// scrambled text (XOR 0xAD).
QByteArray command_log() {
  QByteArray b = QByteArray("\x0c\x04\xd2", 3).leftJustified(149, '\0');
  for (int e = 0; e < 3; ++e) {
    QByteArray t = "Interrogation OK:\r03/03/21-2:5:9 PM";
    for (char& c : t) c = char(quint8(c) ^ 0xAD);
    b += t.leftJustified(60, ' ') + QByteArray(88, '\x20') + QByteArray(1, '\x01');
  }
  return b;
}

TEST(RecordingCheck, WhatCanBeShownAndWhatIsSaid) {
  const QByteArray good = marker(" 812", "  0");
  const QByteArray bad = marker("ab!?", "  0");  // interval texts that are no numbers
  const struct {
    const char* name;
    QByteArray bytes;
    bool thx;
    long long usable;   // records shown: every whole one, unless none is a recording's
    long long damaged;  // -1: not counted here
    const char* said;   // part of the message; "" for none
  } cases[] = {
      {"whole recording", times(good, 5), false, 5, 0, ""},
      {"zero-filled gap, then records", QByteArray(90, '\0') + times(good, 3), false, 5, 0, ""},
      {"start mark and step text", threshold("STAR", "2.5 V") + threshold("1000", "2.0 V"), true, 2, 0, ""},
      {"empty", QByteArray(), false, 0, 0, "is empty"},
      {"less than one record", good.left(30), false, 0, 0, "30 bytes"},
      {"a record cut short at the end", times(good, 4) + good.left(20), false, 4, 0,
       "ends in 20 bytes"},
      {"random bytes", random_bytes(45 * 40), false, 0, 40, "is no marker recording"},
      // Its blank counter fields read as records: shown around the rest, which is named.
      {"a command log under a recording's name", command_log(), false, 13, 4,
       "damaged at record 1 (bytes 0 to 44), record 4 (bytes 135 to 179), record 7 (bytes 270 "
       "to 314), record 10 (bytes 405 to 449): they are left blank; the 9 sound records are "
       "shown."},
      {"damaged in the middle", times(good, 3) + random_bytes(45) + times(good, 2), false, 6, 1,
       "damaged at record 4 (bytes 135 to 179): it is left blank; the 5 sound records are shown."},
      {"damaged first record", bad + times(good, 4), false, 5, 1,
       "damaged at record 1 (bytes 0 to 44): it is left blank; the 4 sound records are shown."},
      {"twelve damaged records", good + times(bad, 12) + good, false, 14, 12,
       "damaged at record 2 (bytes 45 to 89), record 3 (bytes 90 to 134), record 4"},
      {"more than ten named", good + times(bad, 12) + good, false, 14, 12,
       "record 11 (bytes 450 to 494) and 2 more records: they are left blank; the 2 sound "
       "records are shown."},
      {"a step text with control bytes", threshold("STAR", "\x01\x02"), true, 0, 1,
       "is no threshold recording"},
      // Its first 51 bytes happen to look like a threshold record; the others need not.
      {"a marker recording read as a threshold one", times(good, 17), true, 15, -1,
       "damaged at record 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordingCheck r = check_recording(QStringLiteral("/x/77.mex"), c.bytes, c.thx);
    EXPECT_EQ(r.usable, c.usable);
    if (c.damaged >= 0) {
      EXPECT_EQ(r.damaged, c.damaged);
    }
    // Refused only when whole records are there and none of them is a recording's.
    EXPECT_EQ(r.no_recording, c.usable == 0 && c.damaged > 0);
    if (*c.said) {
      EXPECT_TRUE(r.problem.contains(QString::fromLatin1(c.said))) << r.problem.toStdString();
      EXPECT_TRUE(r.problem.contains(QStringLiteral("/x/77.mex")));
    } else {
      EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    }
  }
}

}  // namespace
