/*
 * Checks the rules that turn an identification byte and a serial number into a family code, and
 * the table that the code then leads to. There are two rules with different answers: one for a
 * reply from the implant, one for the header of a stored log, which also depends on whether a
 * parameter entry exists. Tables of cases pin the edges of the serial ranges, and single tests
 * cover the stored state, the menu and the log settings. The last test sweeps all byte values to
 * tie both rules to the family table.
 */
#include <gtest/gtest.h>

#include "models/identification.h"
#include "models/model_family.h"

namespace {

// One expected answer of the interrogation rule. The outcome is kept beside the code because the
// code alone is ambiguous: 0 goes with no_family as well as with wuno.
struct IdCase {
  int id_byte;
  int serial;
  int model_code;
  IdOutcome outcome;
};

class InterrogationRule : public ::testing::TestWithParam<IdCase> {};

TEST_P(InterrogationRule, FamilyFromByteAndSerial) {
  const IdCase c = GetParam();
  const Identification id = identify_interrogated(c.id_byte, c.serial);
  EXPECT_EQ(id.model_code, c.model_code) << "byte " << c.id_byte << " serial " << c.serial;
  EXPECT_EQ(id.outcome, c.outcome) << "byte " << c.id_byte << " serial " << c.serial;
}

// Byte 14 is shared by several families, so the serial decides. The round limits belong to no
// family: 8000 gives 0 while 8001 gives family 9, and 9999 and 10000 both fall between family 9
// and family 2. From 50001 on the answer is code 1 with the outcome unknown_model.
INSTANTIATE_TEST_SUITE_P(
    SerialRangesOfByte14, InterrogationRule,
    ::testing::Values(IdCase{14, 0, 2, IdOutcome::family}, IdCase{14, 7999, 2, IdOutcome::family},
                      IdCase{14, 8000, 0, IdOutcome::no_family},
                      IdCase{14, 8001, 9, IdOutcome::family}, IdCase{14, 9998, 9, IdOutcome::family},
                      IdCase{14, 9999, 0, IdOutcome::no_family},
                      IdCase{14, 10000, 0, IdOutcome::no_family},
                      IdCase{14, 10001, 2, IdOutcome::family},
                      IdCase{14, 19999, 2, IdOutcome::family},
                      IdCase{14, 20000, 0, IdOutcome::no_family},
                      IdCase{14, 20001, 3, IdOutcome::family},
                      IdCase{14, 29999, 3, IdOutcome::family},
                      IdCase{14, 30000, 0, IdOutcome::no_family},
                      IdCase{14, 30001, 4, IdOutcome::family},
                      IdCase{14, 39999, 4, IdOutcome::family},
                      IdCase{14, 40000, 0, IdOutcome::no_family},
                      IdCase{14, 50000, 0, IdOutcome::no_family},
                      IdCase{14, 50001, 1, IdOutcome::unknown_model},
                      IdCase{14, 65535, 1, IdOutcome::unknown_model}));

// Most of these bytes lead to one family whatever the serial, but byte 6 splits: 41001 to 41999 is
// family 10, while 41000 and 42000 on either side are family 5. The byte need not equal the code,
// as 46 gives 9, 9 gives 11 and 26 gives 6.
INSTANTIATE_TEST_SUITE_P(
    OtherBytes, InterrogationRule,
    ::testing::Values(IdCase{6, 41000, 5, IdOutcome::family}, IdCase{6, 41001, 10, IdOutcome::family},
                      IdCase{6, 41999, 10, IdOutcome::family}, IdCase{6, 42000, 5, IdOutcome::family},
                      IdCase{5, 100, 0, IdOutcome::wuno}, IdCase{7, 1, 7, IdOutcome::family},
                      IdCase{8, 1, 8, IdOutcome::family}, IdCase{46, 20000, 9, IdOutcome::family},
                      IdCase{9, 1, 11, IdOutcome::family}, IdCase{26, 1, 6, IdOutcome::family},
                      IdCase{12, 1, 12, IdOutcome::family}, IdCase{13, 1, 13, IdOutcome::family},
                      IdCase{16, 1, 16, IdOutcome::family}, IdCase{19, 1, 19, IdOutcome::family},
                      IdCase{21, 1, 21, IdOutcome::family}, IdCase{24, 1, 24, IdOutcome::family},
                      IdCase{25, 1, 25, IdOutcome::family}, IdCase{27, 1, 27, IdOutcome::family},
                      IdCase{28, 1, 28, IdOutcome::family}, IdCase{29, 1, 29, IdOutcome::family},
                      IdCase{30, 1, 30, IdOutcome::family},
                      // Bytes that equal a family code but are not identification bytes.
                      IdCase{1, 1, 0, IdOutcome::no_family}, IdCase{2, 1, 0, IdOutcome::no_family},
                      IdCase{10, 1, 0, IdOutcome::no_family}, IdCase{11, 1, 0, IdOutcome::no_family},
                      IdCase{0, 1, 0, IdOutcome::no_family}, IdCase{255, 1, 0, IdOutcome::no_family}));

TEST(InterrogationIdentity, StoresTheReplyBytesAndClearsAStaleFamily) {
  ModelState st;
  st.model_code = 25;  // the family of the implant before
  // The high byte comes first: 31 * 256 + 64 = 8000, one of the serials without a family. The old
  // code 25 therefore has to be replaced by 0, while the reply bytes are stored all the same.
  const Identification id = apply_interrogation_identity(st, 14, 0x1F, 0x40);  // serial 8000
  EXPECT_EQ(id.outcome, IdOutcome::no_family);
  EXPECT_EQ(st.model_code, 0);
  EXPECT_EQ(st.model_id, 14);
  EXPECT_EQ(st.model_id_var, 14);
  EXPECT_EQ(st.serial_no, 8000);
  EXPECT_EQ(st.param_buf[7], 14);
  EXPECT_EQ(st.param_buf[8], 0x1F);
  EXPECT_EQ(st.param_buf[9], 0x40);

  // A second reply on the same state replaces the first: 18 * 256 + 52 = 4660.
  apply_interrogation_identity(st, 28, 0x12, 0x34);
  EXPECT_EQ(st.model_code, 28);
  EXPECT_EQ(st.serial_no, 4660);
}

TEST(SwitchReply, AcceptsOnlyIdentificationBytes) {
  // Includes 5 and 14, which can end without a family: acceptance looks at the byte alone, before
  // a serial is considered.
  for (int b : {5, 6, 7, 8, 9, 12, 13, 14, 16, 19, 21, 24, 25, 26, 27, 28, 29, 30, 46})
    EXPECT_TRUE(switch_reply_accepts(b)) << b;
  for (int b : {0, 1, 2, 3, 4, 10, 11, 15, 17, 18, 20, 22, 23, 31, 45, 47, 255})
    EXPECT_FALSE(switch_reply_accepts(b)) << b;
}

TEST(LogRule, DiffersFromTheInterrogation) {
  // Byte 5 is family 5 in a log, with the "Wuno" label.
  EXPECT_EQ(identify_from_log(5, 100, true).model_code, 5);
  // The outcome wuno comes with code 5 here, but with code 0 in the interrogation rule, so callers
  // cannot take the outcome alone as a sign that no family was found.
  EXPECT_EQ(identify_from_log(5, 100, true).outcome, IdOutcome::wuno);
  // Byte 46 is family 9 only below serial 10000; above it no family (not code 46).
  EXPECT_EQ(identify_from_log(46, 9999, true).model_code, 9);
  EXPECT_EQ(identify_from_log(46, 10000, true).model_code, 0);
  EXPECT_EQ(identify_from_log(46, 10000, true).outcome, IdOutcome::no_family);
  // Plus families at once, parameter entry or not.
  EXPECT_EQ(identify_from_log(21, 5, false).model_code, 21);
  // Byte 14 on an unranged serial is no family, not code 14.
  EXPECT_EQ(identify_from_log(14, 8000, true).model_code, 0);
  EXPECT_EQ(identify_from_log(14, 50001, true).outcome, IdOutcome::unknown_model);
  EXPECT_EQ(identify_from_log(14, 50001, true).model_code, 1);
  EXPECT_EQ(identify_from_log(6, 41500, true).model_code, 10);
  EXPECT_EQ(identify_from_log(26, 1, true).model_code, 6);
}

TEST(LogRule, WithoutParameterEntryTheByteIsTheFamilyCode) {
  // The serial is ignored on this path: 41500 would make byte 6 family 10 if a parameter entry
  // were there.
  EXPECT_EQ(identify_from_log(6, 41500, false).model_code, 6);   // not 10: no identification
  EXPECT_EQ(identify_from_log(26, 1, false).model_code, 0);      // 26 is no family
  EXPECT_EQ(identify_from_log(12, 1, false).model_code, 12);
  EXPECT_EQ(identify_from_log(200, 1, false).outcome, IdOutcome::no_family);
}

TEST(FamilyTable, EveryFamilyCodeOnceAndNoOther) {
  const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 19, 21, 24, 25, 27, 28, 29, 30};
  // The size check and the lookups work together. The 22 codes listed are distinct, so if each is
  // found and the table has 22 rows, there is no room for a duplicate or an extra code.
  EXPECT_EQ(model_families().size(), std::size(codes));
  for (int c : codes) ASSERT_NE(find_family(c), nullptr) << c;
  for (int c : {0, 14, 15, 17, 18, 20, 22, 23, 26, 31, 46, -1}) EXPECT_EQ(find_family(c), nullptr) << c;
}

TEST(FamilyTable, RowsAsGiven) {
  const ModelFamily& f6 = *find_family(6);
  EXPECT_EQ(f6.model_id, 26);
  EXPECT_EQ(f6.menu_idx, 7);
  EXPECT_EQ(f6.menu_caption, "Tesvora CRT ");
  EXPECT_EQ(f6.thr_decoder, nullptr);
  EXPECT_EQ(f6.log_folder, "BiVent");

  const ModelFamily& f28 = *find_family(28);
  EXPECT_EQ(f28.log_folder, "Marvik");
  EXPECT_EQ(f28.log_letter, "K");
  EXPECT_EQ(f28.log_record_len, 189);
  EXPECT_EQ(f28.encoder, &encode_plus_params);
  EXPECT_EQ(f28.decoder, &decode_marvik_N_DR);

  const ModelFamily& f1 = *find_family(1);
  // Family 1 can be identified but not picked: -1 stands for no menu entry, and it has no nominal
  // set to load.
  EXPECT_EQ(f1.menu_idx, -1);
  EXPECT_EQ(f1.nominal, nullptr);
  EXPECT_EQ(f1.decoder, &decode_qorN5274);

  EXPECT_EQ(find_family(11)->decoder, &decode_qorvM);
  EXPECT_EQ(find_family(11)->thr_decoder, &decode_qorvM_thr);
  EXPECT_EQ(find_family(29)->log_folder, "Belvoro");
  EXPECT_EQ(find_family(13)->log_folder, "NimbrelR");
}

TEST(FamilyTable, EveryMenuEntryHasOneFamily) {
  // Each menu index has to lead to a family with a nominal set, since picking an entry applies
  // that set.
  for (int i = 0; i < kModelMenuEntries; ++i) {
    const ModelFamily* f = family_of_menu(i);
    ASSERT_NE(f, nullptr) << i;
    EXPECT_NE(f->nominal, nullptr) << i;
  }
  EXPECT_EQ(family_of_menu(21), nullptr);
  // The row of family 1 holds -1 as its menu index, so a plain search for an equal index would
  // return it here. The lookup has to give null instead.
  EXPECT_EQ(family_of_menu(-1), nullptr);
  EXPECT_EQ(model_menu_caption(0), "DOVRA");
  EXPECT_EQ(model_menu_caption(11), "Qorvane SSIR+ N413");
  // Visible and enabled are separate: entry 0 is shown but cannot be chosen.
  EXPECT_TRUE(model_menu_visible(0));
  EXPECT_FALSE(model_menu_enabled(0));
  EXPECT_TRUE(model_menu_enabled(20));
  EXPECT_FALSE(model_menu_visible(14));
}

TEST(FamilyTable, LogSuffixAndInterrogationRead) {
  // For family 25 the suffix starts at serial 3390, so 3389 is the last one without it. Family 13
  // has it even at serial 1.
  EXPECT_EQ(log_suffix(25, 3389), "");
  EXPECT_EQ(log_suffix(25, 3390), "AM");
  EXPECT_EQ(log_suffix(13, 1), "AM");
  EXPECT_EQ(log_suffix(12, 1), "");
  EXPECT_EQ(interrogation_read(14)->read_length, 9);
  EXPECT_EQ(interrogation_read(46)->read_length, 14);
  EXPECT_EQ(interrogation_read(28)->operation, 28);
  EXPECT_EQ(interrogation_read(28)->read_length, 25);
  EXPECT_EQ(interrogation_read(26)->operation, 156);
  // Byte 5 has no read of its own, although switch_reply_accepts takes it.
  EXPECT_FALSE(interrogation_read(5));
}

}  // namespace

namespace {

// Whatever the reply or the log header holds, the result is a family of the table or none.
TEST(IdentificationRules, NeverYieldACodeOutsideTheTable) {
  for (int b = 0; b <= 255; ++b) {
    for (int serial : {0, 7999, 8000, 9000, 9999, 10000, 41500, 50000, 50001, 65535}) {
      for (const Identification id :
           {identify_interrogated(b, serial), identify_from_log(b, serial, true),
            identify_from_log(b, serial, false)}) {
        if (id.model_code != 0) { EXPECT_NE(find_family(id.model_code), nullptr) << b << " " << serial; }
        // Code 0 has to coincide with an outcome that says so. wuno needs the extra condition
        // because it comes with 0 from an interrogation and with 5 from a log.
        EXPECT_EQ(id.model_code == 0, id.outcome == IdOutcome::no_family ||
                                          (id.outcome == IdOutcome::wuno && id.model_code == 0))
            << b << " " << serial;
      }
    }
  }
}

}  // namespace
