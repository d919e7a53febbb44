// The family table checked row by row against a table written out by hand from the family
// documentation (group, identification byte, parameter bytes programmed, plus or not, chambers,
// interrogation read), so a wrong row or a wrong group predicate fails here.

#include <gtest/gtest.h>

#include <vector>

#include "common/families.h"

namespace {

// Short local names keep the rows of kExpected aligned; as_group() turns them into the program's
// FamilyGroup before any comparison.
enum Grp { S, M, D, DR, SR, P };

// One hand-written row per family code. Codes may share an identification byte: 1 to 4 all have
// 14, and 5 and 10 both have 6. The interrogation is looked up by that byte alone, so rows with
// the same `id` must also agree in `op` and `read`.
struct Row {
  int code;
  int id;
  Grp group;
  int bytes;  // programmed parameter bytes
  bool plus;
  bool two_chambers;
  int op;
  int read;
};

// clang-format off
const std::vector<Row> kExpected = {
  {1,  14, S,  7,  false, false, 156,  9},
  {2,  14, S,  7,  false, false, 156,  9},
  {3,  14, S,  7,  false, false, 156,  9},
  {4,  14, S,  7,  false, false, 156,  9},
  {5,   6, D,  11, false, true,  156, 12},
  {6,  26, D,  11, false, true,  156, 12},
  {7,   7, D,  11, false, true,  156, 12},
  {8,   8, D,  11, false, true,  156, 12},
  {9,  46, S,  12, false, false, 156, 14},
  {10,  6, D,  11, false, true,  156, 12},
  {11,  9, M,  10, false, false, 156, 12},
  {12, 12, DR, 15, false, true,   28, 16},
  {13, 13, SR, 11, false, false,  28, 14},
  {16, 16, P,  24, true,  false,  28, 25},
  {19, 19, P,  24, true,  false,  28, 25},
  {21, 21, P,  24, true,  true,   28, 25},
  {24, 24, DR, 15, false, true,   28, 16},
  {25, 25, SR, 11, false, false,  28, 14},
  {27, 27, SR, 11, false, false,  28, 14},
  {28, 28, P,  24, true,  true,   28, 25},
  {29, 29, SR, 11, false, false,  28, 14},
  {30, 30, SR, 11, false, false,  28, 14},
};
// clang-format on

FamilyGroup as_group(Grp g) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when a Grp is added.
  switch (g) {
    case S: return FamilyGroup::Single;
    case M: return FamilyGroup::SingleM;
    case D: return FamilyGroup::Dual;
    case DR: return FamilyGroup::DualRR;
    case SR: return FamilyGroup::SingleRR;
    case P: return FamilyGroup::Plus;
  }
  // Reached only by a value that is none of the enumerators, since every case above returns.
  return FamilyGroup::None;
}

// The loop visits only the expected rows, so the size comparison is what catches an extra row in
// the program's table.
TEST(FamilyIdentities, EveryRowAsDocumented) {
  ASSERT_EQ(family_identities().size(), kExpected.size());
  for (const Row& r : kExpected) {
    const FamilyIdentity* f = family_identity(r.code);
    // Fatal, because the next lines dereference `f`.
    ASSERT_NE(f, nullptr) << r.code;
    EXPECT_EQ(f->model_id, r.id) << r.code;
    EXPECT_EQ(f->group, as_group(r.group)) << r.code;
    // The group is checked twice: as stored in the row, and as family_group() finds it from the
    // code.
    EXPECT_EQ(family_group(r.code), as_group(r.group)) << r.code;
    EXPECT_EQ(programmed_byte_count(r.code), r.bytes) << r.code;
    EXPECT_EQ(is_plus_family(r.code), r.plus) << r.code;
    EXPECT_EQ(is_two_chamber_family(r.code), r.two_chambers) << r.code;
  }
}

// Expected answers are derived from the columns of kExpected, and each predicate is asked about
// every row, so one that takes too many families fails as surely as one that misses some. Code 21,
// for example, is plus with two chambers: it must be plus dual and not plus single.
TEST(FamilyIdentities, GroupPredicatesFollowTheRows) {
  for (const Row& r : kExpected) {
    EXPECT_EQ(is_old_single_family(r.code), r.group == S || r.group == M) << r.code;
    EXPECT_EQ(is_dual_family(r.code), r.group == D) << r.code;
    EXPECT_EQ(is_dual_rr_family(r.code), r.group == DR) << r.code;
    EXPECT_EQ(is_single_rr_family(r.code), r.group == SR) << r.code;
    EXPECT_EQ(is_dual_rr_or_plus_family(r.code), r.group == DR || r.group == P) << r.code;
    EXPECT_EQ(is_plus_single_family(r.code), r.plus && !r.two_chambers) << r.code;
    EXPECT_EQ(is_plus_dual_family(r.code), r.plus && r.two_chambers) << r.code;
  }
  // The plus split written out: 16 and 19 single chamber, 21 and 28 dual chamber.
  EXPECT_TRUE(is_plus_single_family(16) && is_plus_single_family(19));
  EXPECT_TRUE(is_plus_dual_family(21) && is_plus_dual_family(28));
}

TEST(FamilyIdentities, CodesOutsideTheTableBelongToNoGroup) {
  // Both ends, the gaps between the codes, and bytes mistaken for codes: 14, 26 and 46 are
  // identification bytes in kExpected but not family codes, so looking them up as codes must find
  // nothing.
  for (int c : {-1, 0, 14, 15, 17, 18, 20, 22, 23, 26, 31, 46, 255}) {
    EXPECT_EQ(family_identity(c), nullptr) << c;
    EXPECT_EQ(family_group(c), FamilyGroup::None) << c;
    EXPECT_EQ(programmed_byte_count(c), 0) << c;
    EXPECT_FALSE(is_old_single_family(c) || is_dual_family(c) || is_dual_rr_family(c) ||
                 is_single_rr_family(c) || is_plus_family(c) || is_two_chamber_family(c))
        << c;
  }
}

TEST(FamilyIdentities, InterrogationReadByIdentificationByte) {
  for (const Row& r : kExpected) {
    const auto read = interrogation_read(r.id);
    // Fatal, because dereferencing an empty optional below would be undefined.
    ASSERT_TRUE(read.has_value()) << r.code;
    EXPECT_EQ(read->operation, r.op) << r.code;
    EXPECT_EQ(read->read_length, r.read) << r.code;
  }
  // Byte 14 reads 9 bytes, byte 46 (family 9's own) 14; bytes no family takes have no read.
  EXPECT_EQ(interrogation_read(14)->read_length, 9);
  EXPECT_EQ(interrogation_read(46)->read_length, 14);
  // 10 and 11 are family codes whose identification bytes are 6 and 9, so passing the code instead
  // of the byte finds no read.
  for (int b : {0, 5, 10, 11, 15, 31, 255}) EXPECT_FALSE(interrogation_read(b).has_value()) << b;
}

// Each feature predicate against the families that have the feature, over every code 0..31.
TEST(FamilyIdentities, FeaturePredicatesTakeExactlyTheirFamilies) {
  // Holds a plain function pointer, so a predicate listed here must take just the code; those that
  // also need the serial number are tested separately below.
  struct Feature {
    const char* name;
    bool (*has)(int);
    std::vector<int> families;
  };
  const Feature features[] = {
      {"3.5 V output", has_35v_output, {7, 8}},
      {"VDD", is_vdd_family, {8, 10}},
      {"identification byte 6", is_id6_dual_family, {5, 10}},
      {"twelve pulse widths", has_twelve_pulse_widths, {5, 10}},
      {"fifteen pulse widths", has_fifteen_pulse_widths, {6, 7, 8}},
      {"CRT", is_crt_family, {6, 21}},
      {"MRI setting", has_mri_setting, {25, 27}},
      {"MRI mode", has_mri_mode, {12, 16, 19, 21, 24, 25, 27, 28}},
      {"coded slope", has_coded_rr_slope, {13, 25}},
      {"older two-chamber", is_old_two_chamber_family, {5, 6, 7, 8, 10, 12, 24}},
      {"CRT of the dual group", is_dual_crt_family, {6}},
      {"CRT of the plus group", is_plus_crt_family, {21}},
      {"rate sensor", has_rate_sensor, {13, 25}},
      {"single chamber with Auto Measure", is_single_am_family, {9}},
      {"dual rate responsive with Auto Measure", is_dual_rr_am_family, {24}},
      {"model M", is_single_m_family, {11}},
      {"Auto Measure options dialog", has_am_options_dialog, {16, 19, 21, 24, 28}},
      {"fixed amplitudes", has_fixed_amplitudes, {3, 4}},
      {"top fixed amplitude", has_top_fixed_amplitude, {3}},
      {"amplitudes to 5 V", has_amplitudes_to_5v, {29}},
      {"refractory from rate", has_refractory_from_rate, {4}},
      {"no rate-drop switch", has_no_rate_drop_switch, {25, 27}},
      {"plus rate responsive", is_plus_rr_family, {19}},
      {"unknown model", is_unknown_model, {1}},
  };
  for (const Feature& f : features)
    for (int c = -1; c <= 31; ++c) {
      // Codes not listed must answer false. has_35v_output, for example, must hold for 7 and 8 and
      // fail for the other 31 codes from -1 to 31.
      bool listed = false;
      for (int k : f.families) listed = listed || k == c;
      EXPECT_EQ(f.has(c), listed) << f.name << " " << c;
    }
}

// Serial-number variants at their bounds, and the identification rule's ranges, against the
// numbers as the family documentation gives them.
TEST(FamilyIdentities, SerialVariantsAtTheirBounds) {
  struct Case {
    int code;
    int serial;
    SerialVariant variant;
    bool has;
  };
  using V = SerialVariant;
  // Serials stand on both sides of a bound, and some rows pair a serial inside the range with
  // another family: 9020 counts for family 9 but not for 2, because a variant needs both the code
  // and the serial to match.
  const Case cases[] = {
      {9, 8999, V::AutoPolaritySeries, false},  {9, 9000, V::AutoPolaritySeries, true},
      {9, 9050, V::AutoPolaritySeries, true},   {9, 9051, V::AutoPolaritySeries, false},
      {2, 9020, V::AutoPolaritySeries, false},  {25, 0, V::FineSensitivity, true},
      {25, 3389, V::FineSensitivity, true},     {25, 3390, V::FineSensitivity, false},
      {25, 65535, V::FineSensitivity, false},   {13, 100, V::FineSensitivity, false},
      {25, 999, V::SummedStepFrame, false},     {25, 1000, V::SummedStepFrame, true},
      {25, 1999, V::SummedStepFrame, true},     {25, 2000, V::SummedStepFrame, false},
      {27, 1500, V::SummedStepFrame, false},    {2, 11999, V::DovraTitle, false},
      {2, 12000, V::DovraTitle, true},          {2, 19999, V::DovraTitle, true},
      {2, 20000, V::DovraTitle, false},         {11, 14999, V::QorvanePlusTitle, false},
      {11, 15000, V::QorvanePlusTitle, true},   {11, 19999, V::QorvanePlusTitle, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(has_variant(c.code, c.serial, c.variant), c.has) << c.code << " " << c.serial;
  // The two families swap titles in opposite directions: family 2 becomes Dovra inside its serial
  // range, while family 11 is Dovra outside its own.
  EXPECT_STREQ(family_title(2, 12000).label, "Dovra");
  EXPECT_STREQ(family_title(2, 20000).label, "Qorvane +");
  EXPECT_STREQ(family_title(11, 15000).label, "Qorvane +");
  EXPECT_STREQ(family_title(11, 20000).label, "Dovra");
}

TEST(FamilyIdentities, FamilyOfIdentificationByteAndSerial) {
  struct Case {
    int id;
    int serial;
    int code;
  };
  // Code 0 means no family. For byte 14 the round serials themselves belong to none: 8000 gives 0,
  // 8001 to 9998 give family 9, and 9999 gives 0 again. Byte 6 has no such holes: 41001 to 41999
  // give 10, and the serials on either side give 5. Family 9 is thus reached from byte 14 as well
  // as from its own byte 46.
  const Case cases[] = {
      {14, 7999, 2},  {14, 8000, 0},  {14, 8001, 9},  {14, 9998, 9},   {14, 9999, 0},
      {14, 10000, 0}, {14, 10001, 2}, {14, 20000, 0}, {14, 20001, 3},  {14, 30000, 0},
      {14, 30001, 4}, {14, 40000, 0}, {14, 50000, 0}, {14, 50001, 1},  {6, 41000, 5},
      {6, 41001, 10}, {6, 41999, 10}, {6, 42000, 5},  {46, 20000, 9},  {9, 1, 11},
      {26, 1, 6},     {7, 1, 7},      {8, 1, 8},      {28, 1, 28},     {5, 1, 0},
      {10, 1, 0},     {11, 1, 0},     {15, 1, 0},     {0, 1, 0},       {255, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(family_of_id(c.id, c.serial), c.code) << c.id << " " << c.serial;
  // Covers the whole range of a byte. The known bytes are those of kExpected plus 5, which is
  // known although the tests above expect neither a family nor a read for it.
  for (int b = 0; b < 256; ++b) {
    const bool known = b == 5 || b == 6 || b == 7 || b == 8 || b == 9 || b == 12 || b == 13 ||
                       b == 14 || b == 16 || b == 19 || b == 21 || b == 24 || b == 25 ||
                       b == 26 || b == 27 || b == 28 || b == 29 || b == 30 || b == 46;
    EXPECT_EQ(is_known_model_id(b), known) << b;
  }
}

TEST(FamilyIdentities, SerialLettersAndBatteryCells) {
  for (int c = -1; c <= 31; ++c) {
    // Only the four plus families have a letter. The comparison is by characters, and a null
    // pointer would fail it.
    const char* want = c == 28 ? "K" : c == 21 ? "W" : c == 19 ? "R" : c == 16 ? "Q" : "";
    EXPECT_STREQ(family_serial_letter(c), want) << c;
  }
  // 0 is a real result, given for 6, so a missing cell has to be recognised by -1 and not by zero.
  EXPECT_EQ(battery_cell(0), -1);
  EXPECT_EQ(battery_cell(6), 0);
  EXPECT_EQ(battery_cell(27), 17);
}

// The length depends only on the plus column: 189 for codes 16, 19, 21 and 28, and 149 for the
// other rows.
TEST(FamilyIdentities, CommandLogRecordLength) {
  for (const Row& r : kExpected) EXPECT_EQ(log_record_length(r.code), r.plus ? 189 : 149) << r.code;
}

}  // namespace
