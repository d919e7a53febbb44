// The implant's patient record: field packing, reading back, block requests and the commands.
#include <gtest/gtest.h>

#include <algorithm>

#include "tool_test_fixture.h"
#include "tools/implant_record.h"

using namespace tools;
using fake::Bytes;

namespace {
// Packs block n of the three that make up a record. The check inside is non-fatal, so a refused
// value is reported with its error text and the test still goes on with the returned block. Use it
// only with fields that fit.
RecordBlock block(const PatientRecordFields& f, int n) {
  RecordBlock b;
  QString error;
  EXPECT_TRUE(pack_block(f, n, b, error)) << error.toStdString();
  return b;
}
// model_id and model_id_var differ on purpose: the read request carries 61 and the write request
// 60, so a mix-up of the two shows in the expected frames. The serial bytes 4 and 210 stand for 4
// x 256 + 210 = 1234.
ProgramState implant() {
  ProgramState st;
  st.model_code = 21;
  st.model_id = 61;
  st.model_id_var = 60;
  st.sn_hi = 4;
  st.sn_lo = 210;
  return st;
}
class Record : public ToolTest {};
}  // namespace

TEST(RecordPacking, FieldsToBytes) {
  PatientRecordFields f;
  f.patient_name = "  Abcdefghijkl ";  // trimmed, first 10 kept
  f.age = "40";
  f.male = true;
  f.implant_date = "5/3/24";
  f.a_lead = 2;
  f.v_lead = 0;
  f.lv_lead = 1;
  f.a_thr = "1.25";  // 12.5 to the even 12
  f.v_thr = "2.5";
  RecordBlock b = block(f, 1);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 10),
            (Bytes{'A', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'}));
  // The seven bytes after the ten of text: 168 is age 40 plus 128 for male, then day, month and
  // year. 18 packs the three lead choices as 2 + 0 + 16, and the thresholds are stored in tenths
  // of a volt, so 2.5 gives 25.
  EXPECT_EQ(Bytes(b.begin() + 10, b.end()), (Bytes{168, 5, 3, 24, 18, 12, 25}));

  f = {};
  // The date mask left as it stands counts as no date and packs as zeros; it is not refused.
  f.implant_date = "DD/MM/YY";
  f.male = false;
  f.age = " ";
  f.a_thr = "0";
  b = block(f, 1);
  EXPECT_EQ(b, RecordBlock{});  // empty name, zero age, female, date parts 0, no thresholds

  f.a_serial = "1234";
  f.lv_serial = "65535";
  b = block(f, 2);
  // Serial numbers take two bytes, high byte first: 1234 is 4, 210 and 65535 fills both. The blank
  // one between them packs as 0, 0.
  EXPECT_EQ(Bytes(b.begin() + 10, b.end()), (Bytes{4, 210, 0, 0, 255, 255, 0}));
  f.lv_thr = "2.5";
  f.v_imp = "600";
  b = block(f, 3);
  // Block 3 opens its numbers with the LV threshold in one byte, and 600 becomes 2 x 256 + 88.
  EXPECT_EQ(Bytes(b.begin() + 10, b.end()), (Bytes{25, 0, 0, 2, 88, 0, 0}));
}

TEST(RecordPacking, ValuesThatDoNotFitAreRefused) {
  struct Case {
    const char* what;
    PatientRecordFields f;
    const char* error;
  };
  // Each case spoils one field and leaves the others at their defaults, so the error can only come
  // from that field. The limits follow from the storage: 25.6 V would be 256 tenths, one more than
  // a byte holds, and 65536 is one more than two bytes hold.
  std::vector<Case> cases(5);
  cases[0].f.age = "130";  // seven bits hold the age
  cases[0].error = "Invalid Value";
  cases[1].f.implant_date = "5/3/2024";
  cases[1].error = "Invalid Value";
  cases[2].f.v_thr = "25.6";
  cases[2].error = "Invalid Threshold Value";
  cases[3].f.a_serial = "65536";
  cases[3].error = "Invalid Value";
  cases[4].f.lv_imp = "70000";
  cases[4].error = "Invalid Value";
  for (const Case& c : cases) {
    ImplantPatientRecord r;
    QString error;
    EXPECT_FALSE(pack_record(c.f, r, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(RecordPacking, BytesToFields) {
  // The record is the blocks end to end, 17 bytes each, so block 2 starts at 17 and block 3 at 34.
  // Index 27 is therefore byte 10 of block 2, and 44 is byte 10 of block 3.
  ImplantPatientRecord r{};
  const char name[] = "Ann";
  std::copy(name, name + 3, r.begin());
  r[10] = 2 | 128;
  r[11] = 5, r[12] = 3, r[13] = 24;
  r[14] = 2 + 0 + 16 + 0;
  r[15] = 12, r[16] = 25;
  r[27] = 4, r[28] = 210;
  r[44] = 3;
  r[47] = 2, r[48] = 88;
  PatientRecordFields f;
  // Preset to another choice, so that the 0 expected below proves show_record wrote it.
  f.v_lead = 2;
  show_record(r, f);
  EXPECT_EQ(f.patient_name, "Ann");
  EXPECT_EQ(f.age, "2");
  EXPECT_TRUE(f.male);
  EXPECT_EQ(f.implant_date, "5/3/24");
  EXPECT_EQ(f.a_lead, 2);
  EXPECT_EQ(f.v_lead, 0);
  EXPECT_EQ(f.lv_lead, 1);
  // A stored 12 reads back as 1.2, so a threshold typed as 1.25 does not survive a write and a
  // read unchanged.
  EXPECT_EQ(f.a_thr, "1.2");
  EXPECT_EQ(f.v_thr, "2.5");
  EXPECT_EQ(f.lv_thr, ".3");
  EXPECT_EQ(f.a_serial, "1234");
  EXPECT_EQ(f.v_imp, "600");
  EXPECT_EQ(f.doctor_name, "");

  r[14] = 3;  // no such list entry: the list keeps its choice
  show_record(r, f);
  EXPECT_EQ(f.a_lead, 2);
}

TEST(RecordRequests, ReadAndWriteFrames) {
  ProgramState st = implant();
  // The second byte counts the bytes after it: 15 of 17 here, 49 of 51 in the write frame. The
  // block code, 217 here, is at index 14.
  EXPECT_EQ(record_read_request(st, 217),
            (Bytes{1, 15, 39, 3, 3, 5, 3, 61, 4, 210, 1, 1, 1, 244, 217, 2, 17}));
  RecordBlock d;
  // Seventeen different values, so a swapped or dropped data byte shows.
  for (int k = 0; k < 17; ++k) d[std::size_t(k)] = std::uint8_t(k + 1);
  Bytes expected = {4, 49, 39, 3, 3, 5, 3, 60, 4, 210, 1, 1, 1, 244, 221, 1, 17, 1, 244};
  expected.insert(expected.end(), d.begin(), d.end());
  expected.insert(expected.end(), {3, 17, 4, 17, 17, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6});
  EXPECT_EQ(record_write_request(st, 221, d), expected);
}

TEST_F(Record, ReadFillsTheFieldsFromThreeBlocks) {
  ProgramState st = implant();
  Bytes b1(17, 0), b2(17, 0), b3(17, 0);
  b1[0] = 'Z', b1[10] = 168;
  b2[10] = 4, b2[11] = 210;
  b3[0] = 'H', b3[14] = 88;
  Bytes r1 = {1}, r2 = {1}, r3 = {1};
  r1.insert(r1.end(), b1.begin(), b1.end());
  r2.insert(r2.end(), b2.begin(), b2.end());
  r3.insert(r3.end(), b3.begin(), b3.end());
  // Replies are queued under the request's first byte and used in order, one per block. Each
  // starts with that byte as an echo, followed by the 17 data bytes.
  port.answers[1] = {fake::wire(4, r1), fake::wire(4, r2), fake::wire(4, r3)};
  ImplantPatientRecord rec{};
  PatientRecordFields f;
  EXPECT_TRUE(read_implant_record(st, port, fx, log, rec, f));
  EXPECT_EQ(f.patient_name, "Z");
  EXPECT_EQ(f.age, "40");
  EXPECT_EQ(f.a_serial, "1234");
  EXPECT_EQ(f.hospital_name, "H");
  EXPECT_EQ(f.v_imp, "88");
  ASSERT_EQ(port.written.size(), 3u);
  EXPECT_EQ(port.written[2][14], 218);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Reading Info OK");
  EXPECT_FALSE(log.entries[0].error);  // a record read whole is no error
}

TEST_F(Record, ARefusedFirstBlockStopsTheWrite) {
  ProgramState st = implant();
  port.answers[4] = {fake::wire(5, {4, 1})};
  box.answers = {2};
  PatientRecordFields f;
  f.patient_name = "Ann";
  EXPECT_FALSE(write_implant_record(st, port, fx, log, f));
  EXPECT_EQ(port.written.size(), 1u);
  EXPECT_EQ(box.asked.back().text, "Writing Info Error");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_TRUE(log.entries[0].error);
}

TEST_F(Record, AWholeWriteLogsOnceAndAnUnfitValueSendsNothing) {
  ProgramState st = implant();
  port.answers[4] = {fake::wire(4, {4}), fake::wire(4, {4}), fake::wire(4, {4})};
  PatientRecordFields f;
  EXPECT_TRUE(write_implant_record(st, port, fx, log, f));
  EXPECT_EQ(port.written.size(), 3u);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Writing Info OK");
  EXPECT_FALSE(log.entries[0].error);

  // The value is refused while packing, so the count of requests stays at the three of the write
  // before.
  f.age = "130";
  EXPECT_FALSE(write_implant_record(st, port, fx, log, f));
  EXPECT_EQ(port.written.size(), 3u);
  EXPECT_EQ(box.asked.back().text, "Invalid Value");
}

TEST_F(Record, ReadRetriesARefusedBlockAndADamagedReplyEndsOnCancel) {
  ProgramState st = implant();
  Bytes ok = {1};
  ok.insert(ok.end(), 17, 0);
  // Only the refused block is asked for again: one refusal and three good replies make four
  // requests.
  port.answers[1] = {fake::wire(5, {1, 3}), fake::wire(4, ok), fake::wire(4, ok),
                     fake::wire(4, ok)};
  box.answers = {1};
  ImplantPatientRecord rec{};
  PatientRecordFields f;
  EXPECT_TRUE(read_implant_record(st, port, fx, log, rec, f));
  EXPECT_EQ(box.asked.at(0).text, "Reading Error");
  EXPECT_EQ(port.written.size(), 4u);
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[0].text, "Reading Error");

  Bytes bad = fake::wire(4, ok);
  // One bit flipped after the frame was built makes the reply fail its check. The fields must then
  // keep what they held.
  bad[5] ^= 1;
  port.answers[1] = {bad};
  box.answers = {2};
  f.patient_name = "kept";
  EXPECT_FALSE(read_implant_record(st, port, fx, log, rec, f));
  EXPECT_EQ(box.asked.back().text, "Reading Info Error");
  EXPECT_EQ(f.patient_name, "kept");
  EXPECT_NE(std::find(fx.calls.begin(), fx.calls.end(), "but_stat 01"), fx.calls.end());
}

// A block refused as another implant's ("O"), read or written: one question, "Interrogate?" as
// the string table words it and nothing after it; Yes interrogates, No does not.
TEST_F(Record, ARefusalAsAnotherImplantAsksTheTablesQuestion) {
  struct Case {
    const char* name;
    bool write;
    int answer;
  };
  for (const Case c : {Case{"read, Yes", false, 1}, Case{"read, No", false, 2},
                       Case{"write, Yes", true, 1}, Case{"write, No", true, 2}}) {
    SCOPED_TRACE(c.name);
    ProgramState st = implant();
    st.serial_no = 1234;
    fake::Port p;
    fake::Effects e;
    fake::Log l;
    const int code = c.write ? 4 : 1;
    // 79 is the character code of "O".
    p.answers[code] = {fake::wire(5, {std::uint8_t(code), 79})};
    // The box is shared by all the cases, unlike the port, effects and log, so its earlier
    // questions must go before they are counted.
    box.asked.clear();
    box.answers = {c.answer};
    ImplantPatientRecord rec{};
    PatientRecordFields f;
    f.patient_name = "Ann";
    // Both commands return false even after Yes: interrogating does not complete the read or
    // write.
    EXPECT_FALSE(c.write ? write_implant_record(st, p, e, l, f)
                         : read_implant_record(st, p, e, l, rec, f));
    ASSERT_EQ(box.asked.size(), 1u);
    const std::string& text = box.asked[0].text;
    EXPECT_EQ(text.substr(text.size() - std::string("Interrogate?").size()), "Interrogate?")
        << text;
    EXPECT_NE(text.find("(serial number W 1234)"), std::string::npos) << text;
    EXPECT_EQ(std::count(e.calls.begin(), e.calls.end(), "interrogate"), c.answer == 1 ? 1 : 0);
    EXPECT_EQ(p.written.size(), 1u);  // one request, no retry
  }
}
