// What implants are owed is on disk from the moment it is owed, one file per implant, and comes
// back whole in a program started later; a file that is not whole is never taken for one.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>

#include "common/owed_fields.h"
#include "common/owed_store.h"
#include "common/owed_temp_pacing.h"
#include "common/owed_threshold_end.h"

namespace {

// The folder of the test, set for the store while it lives, and unset after.
struct Folder {
  QTemporaryDir dir;
  QString path() const { return dir.path() + QStringLiteral("/Owed"); }
  Folder() { set_owed_folder(path()); }
  ~Folder() { set_owed_folder(QString()); }
  QStringList files() const { return QDir(path()).entryList(QDir::Files, QDir::Name); }
  QByteArray bytes(const QString& name) const {
    QFile f(path() + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void put(const QString& name, const QByteArray& b) const {
    QFile f(path() + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  }
};

void in_hand(ProgramState& st, int id, int serial) {
  st.model_id = id;
  st.serial_no = serial;
  take_up_owed_threshold_end(st);
  take_up_owed_temp_pacing(st);
}

OwedUrgentEntry entry(const char* text, bool err, int kind, qint64 ms,
                      std::optional<NamedImplant> named = std::nullopt) {
  OwedUrgentEntry e;
  e.text = QString::fromUtf8(text);
  e.is_err = err;
  e.plus_kind = kind;
  if (ms >= 0) e.at = QDateTime::fromMSecsSinceEpoch(ms);
  e.named_when_sent = named;
  return e;
}

bool same(const OwedUrgentEntry& a, const OwedUrgentEntry& b) {
  return a.text == b.text && a.is_err == b.is_err && a.plus_kind == b.plus_kind &&
         a.at.isValid() == b.at.isValid() &&
         (!a.at.isValid() || a.at.toMSecsSinceEpoch() == b.at.toMSecsSinceEpoch()) &&
         a.named_when_sent == b.named_when_sent && a.unconfirmed_set == b.unconfirmed_set &&
         a.threshold_step == b.threshold_step;
}

// A set with the four values a test of 5..8 and 10 lowers.
ParamSet set_of(int pw_a, int sens_a, int pw_v, int sens_v) {
  ParamSet p;
  p.pw_a_idx = pw_a;
  p.sens_a_idx = sens_a;
  p.pw_v_idx = pw_v;
  p.sens_v_idx = sens_v;
  return p;
}

// The End owed to `id`, `serial` with those values before the test.
OwedThresholdEnd end_of(int id, int serial, int pw_a, int sens_a, int pw_v, int sens_v) {
  OwedThresholdEnd o;
  o.model_id = id;
  o.serial_no = serial;
  o.before = set_of(pw_a, sens_a, pw_v, sens_v);
  return o;
}

ThresholdTestValues& left_of(OwedThresholdEnd& o, const char* field) {
  return o.left[std::size_t(param_field_index(field))];
}

// The bytes of a double as the format keeps it (8 bytes, little-endian).
QByteArray f64(double v) {
  quint64 bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  QByteArray b;
  for (int k = 0; k < 8; ++k) b.append(char((bits >> (8 * k)) & 0xFF));
  return b;
}

}  // namespace

// The layout, byte by byte, as the test writes it from the format's description.
TEST(OwedStore, FileLayoutFieldByField) {
  OwedRecord r;
  r.implant = OwedImplant{6, 0x1234};
  r.end = end_of(6, 0x1234, 3, -2, 0x0105, kUnreadBase - 7);
  r.end->before.rate_idx = 12.5;
  left_of(*r.end, "pw_v_idx").add(4);  // the ventricular pulse width: 1 and 4 left
  left_of(*r.end, "pw_v_idx").add(1);
  left_of(*r.end, "sens_a_idx").side = -1;
  left_of(*r.end, "sens_v_idx").side = 1;
  r.temp_pacing = true;
  r.urgent.push_back(entry("OK", false, 3, 0x0102030405060708LL, NamedImplant{6, 0xA0, 0x28}));
  r.urgent.back().unconfirmed_set = true;
  r.urgent.back().threshold_step = true;
  QByteArray expected = QByteArray("OWED", 4) + QByteArray::fromHex("04"            // version
                                                                   "01" "06" "3412"  // implant 6, serial 0x1234
                                                                   "01"              // an End
                                                                   "47");            // 71 values
  // Each value in the set's order: before (a double), the side byte, the count of values left.
  for (int f = 0; f < kParamFieldCount; ++f) {
    const std::string_view name = param_field_name(f);
    double before = 0;
    QByteArray rest = QByteArray::fromHex("0000");
    if (name == "rate_idx") before = 12.5;
    if (name == "pw_a_idx") before = 3;
    if (name == "sens_a_idx") {
      before = -2;
      rest = QByteArray::fromHex("ff00");
    }
    if (name == "pw_v_idx") {
      before = 0x0105;
      rest = QByteArray::fromHex("0002") + f64(1) + f64(4);
    }
    if (name == "sens_v_idx") {
      before = kUnreadBase - 7;
      rest = QByteArray::fromHex("0100");
    }
    expected += f64(before) + rest;
  }
  expected += QByteArray::fromHex("01"                  // temporary pacing may run
                                  "0100"                // one entry
                                  "00" "03" "03"        // taken, a set not confirmed of a step, kind 3
                                  "0807060504030201"    // moment
                                  "01" "06" "a0" "28"   // named when sent
                                  "0200") +
              QByteArray("OK");
  EXPECT_EQ(encode_owed_record(r).toHex(), expected.toHex());
  EXPECT_EQ(owed_file_name(r), QStringLiteral("6-4660.owe"));
  OwedRecord nobody;
  nobody.urgent.push_back(entry("x", true, 0, -1));
  EXPECT_EQ(owed_file_name(nobody), QStringLiteral("unidentified.owe"));
  // No End: nothing of one; no moment is -1.
  // version, no implant (3 bytes of it), no End, no pacing, one entry: an error, no set, kind 0
  EXPECT_EQ(encode_owed_record(nobody).mid(4, 12).toHex(), QByteArray("040000000000000100010000"));
  EXPECT_EQ(encode_owed_record(nobody).mid(16, 8).toHex(), QByteArray("ffffffffffffffff"));
}

// A change sent whose answer has not come back (a statistics reset, a pacemaker reset) is kept in
// version 5, after the urgent entries: their count (2 bytes), each with what it is and its moment;
// a record that owes none is written in version 4 as before. Byte by byte as the test writes it.
TEST(OwedStore, ChangesWithNoAnswerAreKeptInVersion5) {
  OwedRecord r;
  r.implant = OwedImplant{28, 0x1234};
  OwedChange reset;
  reset.model_id = 28;
  reset.serial_no = 0x1234;
  reset.kind = OwedChange::Kind::statistics_reset;
  reset.at = QDateTime::fromMSecsSinceEpoch(0x0102030405060708LL);
  r.changes.push_back(reset);
  reset.kind = OwedChange::Kind::pacemaker_reset;
  reset.at = QDateTime();
  r.changes.push_back(reset);
  const QByteArray expected = QByteArray("OWED", 4) + QByteArray::fromHex("05"              // version
                                                                         "01" "1c" "3412"  // implant 28, serial 0x1234
                                                                         "00"              // no End
                                                                         "00"              // no pacing
                                                                         "0000"            // no urgent entry
                                                                         "0200"            // two changes
                                                                         "01" "0807060504030201"  // statistics reset
                                                                         "02" "ffffffffffffffff");  // pacemaker reset, no moment
  EXPECT_EQ(encode_owed_record(r).toHex(), expected.toHex());
  const std::optional<OwedRecord> back = decode_owed_record(expected);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->changes.size(), 2u);
  EXPECT_EQ(back->changes[0].kind, OwedChange::Kind::statistics_reset);
  EXPECT_EQ(back->changes[0].model_id, 28);
  EXPECT_EQ(back->changes[0].serial_no, 0x1234);
  EXPECT_EQ(back->changes[0].at.toMSecsSinceEpoch(), 0x0102030405060708LL);
  EXPECT_EQ(back->changes[1].kind, OwedChange::Kind::pacemaker_reset);
  EXPECT_FALSE(back->changes[1].at.isValid());

  // Owing nothing of the kind, a record stays in version 4: a reader of version 4 reads it.
  OwedRecord pacing;
  pacing.implant = OwedImplant{28, 0x1234};
  pacing.temp_pacing = true;
  EXPECT_EQ(encode_owed_record(pacing).at(4), char(4));

  // Not whole: no change in a record of version 5, a change sent to nobody, one of no known kind.
  QByteArray none = QByteArray("OWED", 4) + QByteArray::fromHex("05" "01" "1c" "3412" "00" "01" "0000" "0000");
  QByteArray nobody = expected, unknown_kind = expected;
  nobody[5] = 0;
  unknown_kind[15] = 3;
  for (const QByteArray& b : {none, nobody, unknown_kind, expected + QByteArray(1, '\0')})
    EXPECT_FALSE(decode_owed_record(b).has_value()) << b.toHex().toStdString();

  // On disk at once and back in a program started later; gone once settled.
  Folder folder;
  ASSERT_TRUE(folder.dir.isValid());
  ProgramState st;
  st.changes_owed = r.changes;
  ASSERT_TRUE(save_owed(st));
  EXPECT_EQ(folder.files(), QStringList{QStringLiteral("28-4660.owe")});
  ProgramState later;
  set_owed_folder(folder.path());
  EXPECT_TRUE(load_owed(later).isEmpty());
  ASSERT_EQ(later.changes_owed.size(), 2u);
  EXPECT_EQ(later.changes_owed[0].kind, OwedChange::Kind::statistics_reset);
  EXPECT_EQ(later.changes_owed[1].serial_no, 0x1234);
  EXPECT_TRUE(owed_at_close_text(later).contains(QStringLiteral("the answer to a reset sent to it")));
  later.changes_owed.clear();
  ASSERT_TRUE(save_owed(later));
  EXPECT_TRUE(folder.files().isEmpty());
}

// Files written before temporary pacing was kept (version 1: no pacing byte), before the End
// kept what the test left (version 2) and before it kept the whole set (version 3) are read as
// they were written; their bytes are typed here as those versions wrote them. Versions 1 and 2 say
// nothing of what the test left: only a value on the test's side of the one before (a shorter
// pulse width, a less sensitive setting) may be a test value.
TEST(OwedStore, FilesOfTheVersionsBeforeStillLoad) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool named;
    bool end;
    bool pacing;
    std::size_t urgent;
    bool guessed;  // the End knows nothing of what the test left
  };
  const Case cases[] = {
      {"version 1, an End",
       QByteArray("OWED", 4) + QByteArray::fromHex("01" "01" "1c" "3412" "01" "0300" "feff" "0501" "0700" "0000"),
       true, true, false, 0, true},
      {"version 1, an End and an entry",
       QByteArray("OWED", 4) + QByteArray::fromHex("01" "01" "06" "0a00" "01" "0100" "0200" "0300" "0400" "0100"
                                                   "00" "03" "0807060504030201" "01" "06" "00" "0a" "0200") +
           QByteArray("OK"),
       true, true, false, 1, true},
      {"version 1, entries of nobody",
       QByteArray("OWED", 4) + QByteArray::fromHex("01" "00" "00" "0000" "00" "0000" "0000" "0000" "0000" "0100"
                                                   "01" "00" "ffffffffffffffff" "00" "00" "00" "00" "0100") +
           QByteArray("x"),
       false, false, false, 1, false},
      {"version 2, an End, pacing and an entry",
       QByteArray("OWED", 4) + QByteArray::fromHex("02" "01" "1c" "3412" "01" "0300" "feff" "0501" "0700" "01"
                                                   "0100" "00" "03" "0807060504030201" "01" "06" "a0" "28" "0200") +
           QByteArray("OK"),
       true, true, true, 1, true},
      {"version 2, pacing only",
       QByteArray("OWED", 4) + QByteArray::fromHex("02" "01" "0c" "4d00" "00" "0000" "0000" "0000" "0000" "01" "0000"),
       true, false, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<OwedRecord> r = decode_owed_record(c.bytes);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->implant.has_value(), c.named);
    EXPECT_EQ(r->end.has_value(), c.end);
    EXPECT_EQ(r->temp_pacing, c.pacing);
    EXPECT_EQ(r->urgent.size(), c.urgent);
    // Their entries do not say what they are: each waits as a set whose taker no read confirmed.
    for (const OwedUrgentEntry& e : r->urgent) EXPECT_TRUE(e.unconfirmed_set);
    if (!r->end) continue;
    EXPECT_EQ(kept_without_test_values(*r->end), c.guessed);
    const ParamSet& b = r->end->before;
    // The test's side: shorter pulse widths, higher (less sensitive) settings; the other side and
    // the values before are no test values.
    EXPECT_TRUE(values_on_test(*r->end, b).empty());
    EXPECT_EQ(values_on_test(*r->end, set_of(b.pw_a_idx - 1, b.sens_a_idx + 1, b.pw_v_idx - 1, b.sens_v_idx + 1)).size(), 4u);
    EXPECT_TRUE(values_on_test(*r->end, set_of(b.pw_a_idx + 1, b.sens_a_idx - 1, b.pw_v_idx + 1, b.sens_v_idx - 1)).empty());
  }
  // The first, field by field, and in a folder beside a file of today's format.
  const std::optional<OwedRecord> first = decode_owed_record(cases[0].bytes);
  ASSERT_TRUE(first && first->end);
  EXPECT_EQ(first->implant, (OwedImplant{28, 0x1234}));
  EXPECT_EQ(first->end->before.pw_a_idx, 3);
  EXPECT_EQ(first->end->before.sens_a_idx, -2);
  EXPECT_EQ(first->end->before.pw_v_idx, 0x0105);
  EXPECT_EQ(first->end->before.sens_v_idx, 7);
  Folder folder;
  ASSERT_TRUE(QDir().mkpath(folder.path()));
  folder.put(QStringLiteral("28-4660.owe"), cases[0].bytes);
  OwedRecord today;
  today.implant = OwedImplant{12, 77};  today.temp_pacing = true;
  folder.put(QStringLiteral("12-77.owe"), encode_owed_record(today));
  ProgramState st;
  EXPECT_TRUE(load_owed(st).isEmpty());
  ASSERT_EQ(st.thr_ends_owed.size(), 1u);
  EXPECT_EQ(st.thr_ends_owed[0].model_id, 28);
  EXPECT_EQ(st.thr_ends_owed[0].serial_no, 4660);
  EXPECT_EQ(st.temp_pacing_owed, (std::vector<OwedTempPacing>{{12, 77}}));
  // Rewritten in today's format once anything of it changes.
  in_hand(st, 28, 4660);
  owe_temp_pacing(st);
  const std::optional<OwedRecord> rewritten = decode_owed_record(folder.bytes(QStringLiteral("28-4660.owe")));
  ASSERT_TRUE(rewritten && rewritten->end);
  EXPECT_TRUE(rewritten->temp_pacing);
  EXPECT_EQ(folder.bytes(QStringLiteral("28-4660.owe")).at(4), char(4));
  // Written again, it still knows nothing of what the test left.
  EXPECT_TRUE(kept_without_test_values(*rewritten->end));
}

// Version 3 kept the four values with the range of what the test left in each: read as those
// values; a range as wide as any value (a record of version 1 or 2 written again) as the test's
// side alone.
TEST(OwedStore, Version3KeepsItsRanges) {
  const QByteArray v3 = QByteArray("OWED", 4) +
                        QByteArray::fromHex("03" "01" "06" "3412" "01"
                                            "08000000" "03000000" "06000000" "04000000"  // before
                                            "02000000" "05000000"   // A pulse width: 2 to 5
                                            "01000000" "00000000"   // A sensitivity: none
                                            "00000080" "ffffff7f"   // V pulse width: any
                                            "07000000" "07000000"   // V sensitivity: 7
                                            "00" "0000");
  const std::optional<OwedRecord> r = decode_owed_record(v3);
  ASSERT_TRUE(r && r->end);
  OwedThresholdEnd o = *r->end;
  EXPECT_EQ(o.before.pw_a_idx, 8);
  EXPECT_EQ(o.before.sens_v_idx, 4);
  EXPECT_EQ(left_of(o, "pw_a_idx").values, (std::vector<double>{2, 3, 4, 5}));
  EXPECT_FALSE(left_of(o, "sens_a_idx").any());
  EXPECT_EQ(left_of(o, "pw_v_idx").side, -1);
  EXPECT_EQ(left_of(o, "sens_v_idx").values, std::vector<double>{7});
}

TEST(OwedStore, RecordsComeBackAsWritten) {
  struct Case {
    const char* name;
    OwedRecord r;
  };
  std::vector<Case> cases;
  {
    OwedRecord r;
    r.implant = OwedImplant{6, 41234};
    r.end = end_of(6, 41234, 5, 2, 4, 9);
    cases.push_back({"an End only", r});
  }
  {
    OwedRecord r;
    r.urgent.push_back(entry("Urgent Programming OK", false, 3, 1700000000123LL));
    r.urgent.push_back(entry("Urgent Programming outcome unknown", true, 0, -1, NamedImplant{12, 0, 255}));
    r.urgent.push_back(entry("Zürich \xE2\x80\x93 test", true, 0, 5));
    r.urgent.push_back(entry("Urgent Programming OK", false, 3, 7, NamedImplant{6, 18, 52}));
    r.urgent.back().unconfirmed_set = true;
    r.urgent.push_back(entry("Pace(PW) Threshold  OK", false, 8, 8, NamedImplant{28, 18, 52}));
    r.urgent.back().unconfirmed_set = true;
    r.urgent.back().threshold_step = true;
    cases.push_back({"entries of nobody identified", r});
  }
  {
    OwedRecord r;
    r.implant = OwedImplant{255, 65535};
    r.end = end_of(255, 65535, 0, 0, 0, 0);
    cases.push_back({"the largest identity", r});
  }
  {
    OwedRecord r;
    r.implant = OwedImplant{12, 4660};
    r.temp_pacing = true;
    cases.push_back({"temporary pacing only", r});
  }
  {
    OwedRecord r;
    r.implant = OwedImplant{6, 9};
    r.end = end_of(6, 9, 1, 2, 3, 4);
    r.temp_pacing = true;
    cases.push_back({"an End and temporary pacing", r});
  }
  {
    // What the test left, and a value before it that no list names (kept whole, not cut to
    // 2 bytes).
    OwedRecord r;
    r.implant = OwedImplant{6, 41500};
    r.end = end_of(6, 41500, 7, kUnreadBase - 12, 9, 3);
    for (double v : {2.0, 6.0, 4.0}) left_of(*r.end, "pw_a_idx").add(v);
    left_of(*r.end, "pw_v_idx").add(-3);
    left_of(*r.end, "sens_v_idx").side = -1;
    left_of(*r.end, "rate_idx").add(3.5);  // a row's value: the rate set for the test
    left_of(*r.end, "amp_v_idx").add(11);
    r.end->before.rate_idx = 12.5;
    r.end->before.mode_idx = 8;
    cases.push_back({"the values a test left", r});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<OwedRecord> back = decode_owed_record(encode_owed_record(c.r));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->implant, c.r.implant);
    EXPECT_EQ(back->temp_pacing, c.r.temp_pacing);
    ASSERT_EQ(back->end.has_value(), c.r.end.has_value());
    if (c.r.end) {
      EXPECT_EQ(back->end->model_id, c.r.end->model_id);
      EXPECT_EQ(back->end->serial_no, c.r.end->serial_no);
      EXPECT_EQ(back->end->before, c.r.end->before);
      EXPECT_EQ(back->end->left, c.r.end->left);
    }
    ASSERT_EQ(back->urgent.size(), c.r.urgent.size());
    for (std::size_t k = 0; k < c.r.urgent.size(); ++k) EXPECT_TRUE(same(back->urgent[k], c.r.urgent[k])) << k;
  }
}

TEST(OwedStore, NoPartOfARecordIsTakenForOne) {
  OwedRecord r;
  r.implant = OwedImplant{21, 100};
  r.end = end_of(21, 100, 1, 2, 3, 4);
  left_of(*r.end, "pw_v_idx").add(2);
  r.urgent.push_back(entry("Urgent Programming OK", false, 3, 10));
  const QByteArray whole = encode_owed_record(r);
  for (qsizetype n = 0; n < whole.size(); ++n)
    EXPECT_FALSE(decode_owed_record(whole.left(n)).has_value()) << n << " bytes";
  struct Bad {
    const char* name;
    QByteArray bytes;
  };
  QByteArray magic = whole, version = whole, older = whole, flag = whole, end_of_nobody = whole,
             count = whole, side = whole, what = whole;
  magic[0] = 'X';
  version[4] = 6;
  count[10] = 70;  // not the 71 values of the set
  side[10 + 1 + 8] = 2;  // the first value's side byte: neither none, above nor below
  what[whole.size() - 21 - 2 - 4 - 8 - 1 - 1] = 4;  // an entry that is neither set nor step
  older[4] = 0;
  flag[5] = 2;
  end_of_nobody[5] = 0;  // an End owed to no implant
  OwedRecord empty;
  empty.implant = OwedImplant{21, 100};
  // Pacing owed (byte 10) with a value that is no flag, and pacing owed to no implant.
  OwedRecord pacing;
  pacing.implant = OwedImplant{21, 100};
  pacing.temp_pacing = true;
  QByteArray pacing_flag = encode_owed_record(pacing), pacing_of_nobody = pacing_flag;
  ASSERT_EQ(pacing_flag.at(10), char(1));
  pacing_flag[10] = 2;
  pacing_of_nobody[5] = 0;
  // A file of version 1 with the pacing byte of version 2 in it is not whole, nor one of version 2
  // without the End's values its version always kept.
  const QByteArray v2_pacing =
      QByteArray("OWED", 4) + QByteArray::fromHex("02" "01" "15" "6400" "00" "0000" "0000" "0000" "0000" "01" "0000");
  ASSERT_TRUE(decode_owed_record(v2_pacing).has_value());
  QByteArray v1_with_pacing = v2_pacing;
  v1_with_pacing[4] = 1;
  QByteArray v2_without_end = encode_owed_record(pacing);
  v2_without_end[4] = 2;
  const Bad bad[] = {{"a byte after it", whole + QByteArray(1, '\0')},
                     {"another format", magic},
                     {"a later version", version},
                     {"version 0", older},
                     {"a flag neither 0 nor 1", flag},
                     {"an End owed to nobody", end_of_nobody},
                     {"a pacing flag neither 0 nor 1", pacing_flag},
                     {"pacing owed by nobody", pacing_of_nobody},
                     {"version 1 with a pacing byte", v1_with_pacing},
                     {"version 2 without the End's values", v2_without_end},
                     {"70 values", count},
                     {"a side byte of 2", side},
                     {"an entry of what 4", what},
                     {"nothing owed", encode_owed_record(empty)}};
  for (const Bad& b : bad) EXPECT_FALSE(decode_owed_record(b.bytes).has_value()) << b.name;
}

// Owed, settled and read back as a program does it: at once on disk, per implant.
TEST(OwedStore, WhatIsOwedIsOnDiskAtOnceAndComesBack) {
  Folder folder;
  ASSERT_TRUE(folder.dir.isValid());
  ProgramState st;
  in_hand(st, 28, 4660);
  owe_threshold_end(st, set_of(4, 5, 6, 7));
  EXPECT_EQ(folder.files(), QStringList{QStringLiteral("28-4660.owe")});
  in_hand(st, 6, 41001);
  owe_threshold_end(st, set_of(1, 2, 3, 4));
  st.owed_urgent_entries.push_back(entry("Urgent Programming OK", false, 3, 99));
  ASSERT_TRUE(save_owed(st));
  EXPECT_EQ(folder.files(), (QStringList{QStringLiteral("28-4660.owe"), QStringLiteral("6-41001.owe"),
                                         QStringLiteral("unidentified.owe")}));
  const QFileInfo file(folder.path() + QStringLiteral("/28-4660.owe"));
  EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

  // A program started later: each implant's End, and only its own, comes back at its read.
  ProgramState later;
  set_owed_folder(folder.path());
  EXPECT_TRUE(load_owed(later).isEmpty());
  in_hand(later, 28, 4661);
  EXPECT_FALSE(later.thr_end_outstanding);
  in_hand(later, 28, 4660);
  ASSERT_NE(owed_threshold_end(later), nullptr);
  EXPECT_EQ(owed_threshold_end(later)->before.pw_a_idx, 4);
  EXPECT_EQ(owed_threshold_end(later)->before.sens_v_idx, 7);
  ASSERT_EQ(later.owed_urgent_entries.size(), 1u);
  EXPECT_EQ(later.owed_urgent_entries[0].text, QStringLiteral("Urgent Programming OK"));

  // Settled: its file goes, the others stay.
  settle_threshold_end(later);
  EXPECT_EQ(folder.files(), (QStringList{QStringLiteral("6-41001.owe"), QStringLiteral("unidentified.owe")}));
  EXPECT_TRUE(settle_threshold_end_of(later, 6, 41001));
  EXPECT_FALSE(settle_threshold_end_of(later, 6, 41001));
  later.owed_urgent_entries.clear();
  ASSERT_TRUE(save_owed(later));
  EXPECT_TRUE(folder.files().isEmpty());
}

// Temporary pacing is owed by the implant it started on, beside an End in the same file, and
// each obligation settles on its own.
TEST(OwedStore, TemporaryPacingIsOnDiskAtOnceAndSettlesOnItsOwn) {
  Folder folder;
  ASSERT_TRUE(folder.dir.isValid());
  ProgramState st;
  in_hand(st, 12, 4660);
  owe_temp_pacing(st);
  EXPECT_TRUE(st.temp_end_outstanding);
  EXPECT_EQ(folder.files(), QStringList{QStringLiteral("12-4660.owe")});
  owe_threshold_end(st, set_of(1, 2, 3, 4));
  // Another implant read: the first one's pacing stays its own.
  in_hand(st, 21, 100);
  EXPECT_FALSE(st.temp_end_outstanding);
  EXPECT_FALSE(settle_temp_pacing_of(st, 21, 100));

  ProgramState later;
  set_owed_folder(folder.path());
  EXPECT_TRUE(load_owed(later).isEmpty());
  EXPECT_EQ(later.temp_pacing_owed, (std::vector<OwedTempPacing>{{12, 4660}}));
  in_hand(later, 12, 4661);
  EXPECT_FALSE(later.temp_end_outstanding);
  in_hand(later, 12, 4660);
  EXPECT_TRUE(later.temp_end_outstanding);
  EXPECT_TRUE(later.thr_end_outstanding);
  // Loading the same folder again adds nothing twice.
  EXPECT_TRUE(load_owed(later).isEmpty());
  EXPECT_EQ(later.temp_pacing_owed.size(), 1u);

  // The End taken: the file keeps the pacing.
  settle_threshold_end(later);
  std::optional<OwedRecord> r = decode_owed_record(folder.bytes(QStringLiteral("12-4660.owe")));
  ASSERT_TRUE(r.has_value());
  EXPECT_FALSE(r->end.has_value());
  EXPECT_TRUE(r->temp_pacing);
  // The pacing's end taken: nothing is owed, the file goes.
  settle_temp_pacing(later);
  EXPECT_FALSE(later.temp_end_outstanding);
  EXPECT_TRUE(later.temp_pacing_owed.empty());
  EXPECT_TRUE(folder.files().isEmpty());
  EXPECT_FALSE(settle_temp_pacing_of(later, 12, 4660));
}

TEST(OwedStore, AFileThatIsNotWholeStaysAndIsNamed) {
  Folder folder;
  ASSERT_TRUE(QDir().mkpath(folder.path()));
  OwedRecord r;
  r.implant = OwedImplant{12, 7};
  r.end = end_of(12, 7, 1, 1, 1, 1);
  const QByteArray whole = encode_owed_record(r);
  folder.put(QStringLiteral("12-7.owe"), whole.left(whole.size() - 1));
  // A whole record under another implant's name is not that implant's.
  folder.put(QStringLiteral("12-8.owe"), whole);
  ProgramState st;
  const QStringList unread = load_owed(st);
  EXPECT_EQ(unread.size(), 2);
  EXPECT_TRUE(st.thr_ends_owed.empty());
  // Nothing owed now: the files this program could not read are not its to remove.
  ASSERT_TRUE(save_owed(st));
  EXPECT_EQ(folder.files().size(), 2);
}

TEST(OwedStore, AFolderThatCannotBeWrittenIsReported) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A file stands where the folder should be.
  const QString blocked = dir.path() + QStringLiteral("/Owed");
  {
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  set_owed_folder(blocked);
  ProgramState st;
  in_hand(st, 28, 1);
  owe_threshold_end(st, ParamSet{});
  EXPECT_FALSE(save_owed(st));
  // The state in memory stays.
  EXPECT_EQ(st.thr_ends_owed.size(), 1u);
  set_owed_folder(QString());
}

TEST(OwedStore, TheCloseNamesEveryImplantOwed) {
  ProgramState st;
  EXPECT_EQ(owed_at_close_text(st), QString());
  in_hand(st, 28, 4660);
  owe_threshold_end(st, ParamSet{});
  // A family whose steps program the implant (10): a read or programming may settle its End too.
  in_hand(st, 6, 41500);
  owe_threshold_end(st, ParamSet{});
  in_hand(st, 12, 77);
  owe_threshold_end(st, ParamSet{});
  st.owed_urgent_entries.push_back(entry("Urgent Programming OK", false, 3, 1));
  st.owed_urgent_entries.push_back(entry("Urgent Programming Error", true, 0, 2));
  st.owed_urgent_entries.push_back(entry("Urgent Programming OK", false, 3, 3, NamedImplant{6, 0, 9}));
  st.owed_urgent_entries.back().unconfirmed_set = true;
  in_hand(st, 6, 500);
  owe_temp_pacing(st);
  in_hand(st, 12, 77);
  owe_temp_pacing(st);
  // The implant in hand (12/77) is named as every other one is; each line says what settles it.
  EXPECT_EQ(owed_at_close_text(st),
            QStringLiteral("Still owed, kept on disk until settled:\n"
                           "- serial number 500 (identification byte 6): the end of its temporary pacing, "
                           "which may still run, settled when it takes its end\n"
                           "- serial number 41500 (identification byte 6): the end of its threshold test, "
                           "settled when it takes its End or a read or programming of it finds no test value\n"
                           "- serial number 77 (identification byte 12): the end of its threshold test, "
                           "settled when it takes its End; and the end of its temporary pacing, which may "
                           "still run, settled when it takes its end\n"
                           "- serial number 4660 (identification byte 28): the end of its threshold test, "
                           "settled when it takes its End\n"
                           "- 1 set that a pacemaker under the wand may hold, no read having confirmed "
                           "which one: filed when a read confirms the pacemaker that took it\n"
                           "- 2 urgent programming entries of a pacemaker not yet identified: written by "
                           "the next read that identifies it"));
}

// A folder that cannot be written is told to the user once, with the file and the reason, until
// a write goes through again; what is owed stays in memory all along.
struct UnwritableCase {
  const char* name;
  // Makes `owed` (the store's folder) unwritable; false when this machine writes it anyway.
  bool (*block)(const QString& owed);
  const char* named;  // what the text names (relative to the temporary folder)
};

class OwedStoreUnwritable : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(OwedStoreUnwritable, IsToldOnceAndTheStateStays) {
  const UnwritableCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString owed = dir.path() + QStringLiteral("/Owed");
  if (!c.block(owed)) GTEST_SKIP() << "this user writes a read-only folder";
  set_owed_folder(owed);
  QStringList told;
  set_owed_write_failure_handler([&told](const QString& t) { told << t; });
  ProgramState st;
  in_hand(st, 28, 4660);
  owe_threshold_end(st, set_of(1, 2, 3, 4));
  st.owed_urgent_entries.push_back(entry("Urgent Programming OK", false, 3, 1));
  EXPECT_FALSE(save_owed(st));
  ASSERT_EQ(told.size(), 1);
  const QString what = dir.path() + QLatin1Char('/') + QString::fromUtf8(c.named);
  EXPECT_TRUE(told[0].startsWith(QStringLiteral(
      "What is owed to a pacemaker (the end of a threshold test, an urgent programming entry) "
      "could not be kept on disk:\n") + what + QStringLiteral(": ")))
      << told[0].toStdString();
  EXPECT_TRUE(told[0].endsWith(QStringLiteral(
      "\nIt is kept while the program runs; read the pacemaker again before the program is closed.")));
  EXPECT_EQ(st.thr_ends_owed.size(), 1u);
  EXPECT_EQ(st.owed_urgent_entries.size(), 1u);
  EXPECT_TRUE(st.thr_end_outstanding);
  // Told once: further writes that fail say nothing more.
  in_hand(st, 12, 77);
  owe_threshold_end(st, ParamSet{});
  EXPECT_FALSE(save_owed(st));
  EXPECT_EQ(told.size(), 1);
  EXPECT_EQ(st.thr_ends_owed.size(), 2u);
  // Writable again: all of it goes to disk, and a later failure is told again.
  set_owed_folder(dir.path() + QStringLiteral("/Elsewhere"));
  EXPECT_TRUE(save_owed(st));
  EXPECT_EQ(QDir(dir.path() + QStringLiteral("/Elsewhere")).entryList(QDir::Files).size(), 3);
  set_owed_folder(owed);
  EXPECT_FALSE(save_owed(st));
  EXPECT_EQ(told.size(), 2);
  set_owed_write_failure_handler({});
  set_owed_folder(QString());
  QFile::setPermissions(owed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, OwedStoreUnwritable,
    ::testing::Values(
        UnwritableCase{"FileWhereTheFolderGoes",
                       [](const QString& owed) {
                         QFile f(owed);
                         return f.open(QIODevice::WriteOnly);
                       },
                       "Owed"},
        UnwritableCase{"FolderWhereTheFileGoes",
                       [](const QString& owed) { return QDir().mkpath(owed + QStringLiteral("/28-4660.owe")); },
                       "Owed/28-4660.owe"},
        UnwritableCase{"ReadOnlyFolder",
                       [](const QString& owed) {
                         if (!QDir().mkpath(owed)) return false;
                         QFile::setPermissions(owed, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                         // A user that writes it anyway (root) cannot have it fail.
                         QFile probe(owed + QStringLiteral("/probe"));
                         if (!probe.open(QIODevice::WriteOnly)) return true;
                         probe.remove();
                         return false;
                       },
                       "Owed/28-4660.owe"}),
    [](const ::testing::TestParamInfo<UnwritableCase>& i) { return std::string(i.param.name); });

// A program started later is something between a set and any read: the set comes back owed as
// not confirmed, and no read of the new program files it by itself.
TEST(OwedStore, ASetTheNextReadWouldHaveFiledComesBackUnconfirmed) {
  Folder folder;
  ASSERT_TRUE(folder.dir.isValid());
  ProgramState st;
  st.owed_urgent_entries.push_back(entry("Urgent Programming OK", false, 3, 99, NamedImplant{28, 18, 52}));
  st.owed_urgent_entries.back().unconfirmed_set = true;
  st.owed_urgent_entries.back().next_read_files = true;
  ASSERT_TRUE(save_owed(st));
  ProgramState later;
  set_owed_folder(folder.path());
  EXPECT_TRUE(load_owed(later).isEmpty());
  ASSERT_EQ(later.owed_urgent_entries.size(), 1u);
  EXPECT_TRUE(same(later.owed_urgent_entries[0], st.owed_urgent_entries[0]));
  EXPECT_FALSE(later.owed_urgent_entries[0].next_read_files);
}
