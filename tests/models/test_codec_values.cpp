// For every family and every value its lists offer, encoding then decoding gives that value back:
// the value a clinician picks is the value the implant receives.

#include <functional>
#include <string>

#include "test_codec_support.h"

namespace {

using Pred = std::function<bool(int)>;

// One row names a member of ParamSet, the values to try in it and the families to try them on. A
// member can stand in several rows, because its range differs by family: amp_a_idx runs to 47 for
// family 9 and to 31 for family 11. The name is more than a label: the test compares it to set up
// special cases and passes it on as the field the decoder may report, so it has to match the name
// used there.
struct Field {
  const char* name;
  // The pointer reaches int members of ParamSet, which keeps two values out of the table:
  // rate_idx, which takes half steps, and rate_hyst_on, which sits in ProgramState itself. The
  // second test below covers them.
  int ParamSet::*member;
  std::vector<int> values;
  Pred applies;
};

// Both ends are included, so range(25, 63) yields 39 values. With lo above hi the vector is empty
// and the row would test nothing.
std::vector<int> range(int lo, int hi) {
  std::vector<int> v;
  for (int i = lo; i <= hi; ++i) v.push_back(i);
  return v;
}

bool in(int mc, std::initializer_list<int> l) {
  for (int x : l)
    if (x == mc) return true;
  return false;
}
const Pred kSingle = [](int mc) { return in(mc, {2, 3, 4, 9, 11}); };
const Pred kDual = [](int mc) { return is_dual(mc); };
const Pred kDR = [](int mc) { return in(mc, {12, 24}); };
const Pred kRR = [](int mc) { return in(mc, {13, 25, 27, 29, 30}); };
const Pred kPlus = [](int mc) { return is_plus_family(mc); };
// Joins predicates with a logical or; an empty list accepts no family. The list is copied into a
// vector that the lambda owns, since the array behind an initializer_list is gone once the calling
// expression ends and a captured list would dangle.
Pred any(std::initializer_list<Pred> ps) {
  std::vector<Pred> v(ps);
  return [v](int mc) {
    for (auto& p : v)
      if (p(mc)) return true;
    return false;
  };
}

// Builds the table on the first call, which comes from a running test. By then the predicate
// constants above are initialised; copied earlier, they would be empty functions that throw when
// called.
const std::vector<Field>& fields() {
  using P = ParamSet;
  // Values are compared as plain ints, so the spelling of a switch matters: am_on, biv_on, arc_on
  // and mri_on use -1 for on, the other switches here use 1. A new row has to list the number the
  // decoder gives back, not merely something nonzero.
  static const std::vector<Field> f{
      // single chamber 1..4, 9 and 11
      {"mode_idx", &P::mode_idx, range(0, 7), kSingle},
      {"amp_a_idx", &P::amp_a_idx, range(0, 47),
       [](int mc) {
         // Family 11 is left out although kSingle holds it: its list ends at 31 and has the next
         // row to itself.
         return in(mc, {2, 3, 4, 9});
       }},
      {"amp_a_idx", &P::amp_a_idx, range(0, 31), [](int mc) { return mc == 11; }},
      {"pw_a_idx", &P::pw_a_idx, range(0, 19), any({kSingle, kRR})},
      {"sens_a_idx", &P::sens_a_idx, range(0, 7), kSingle},
      {"refr_a_idx", &P::refr_a_idx, range(0, 15), kSingle},
      {"urate_idx", &P::urate_idx, range(0, 27), kSingle},
      {"pol_v", &P::pol_v, {0, 1}, any({kSingle, kDual, kDR, kRR, kPlus})},
      {"pol_sens", &P::pol_sens, {0, 1}, [](int mc) { return mc != 6; }},
      {"rdrop_det1_idx", &P::rdrop_det1_idx, range(0, 29), [](int mc) { return mc == 9; }},
      {"rdrop_det2_idx", &P::rdrop_det2_idx, range(0, 6), [](int mc) { return mc == 9; }},
      {"rdrop_rate_idx", &P::rdrop_rate_idx, range(0, 32), [](int mc) { return mc == 9; }},
      {"rdrop_dur_idx", &P::rdrop_dur_idx, range(0, 7), [](int mc) { return mc == 9; }},
      {"rdrop_upper_idx", &P::rdrop_upper_idx, range(0, 64), [](int mc) { return mc == 9; }},
      {"rdrop_lower_idx", &P::rdrop_lower_idx, range(0, 64), [](int mc) { return mc == 9; }},
      {"rdrop_on", &P::rdrop_on, {0, 1}, [](int mc) { return mc == 9 || is_plus_family(mc); }},
      {"am_on", &P::am_on, {0, -1}, [](int mc) { return mc == 9 || kRR(mc); }},
      // dual chamber, VDD and CRT
      {"amp_a_idx", &P::amp_a_idx, {0, 1}, kDual},
      {"amp_v_idx", &P::amp_v_idx, {0, 1}, kDual},
      {"amp35_a_on", &P::amp35_a_on, {0, 1}, [](int mc) { return mc == 7 || mc == 8; }},
      {"amp35_v_on", &P::amp35_v_on, {0, 1}, [](int mc) { return mc == 7 || mc == 8; }},
      {"pw_a_idx", &P::pw_a_idx, range(0, 11), [](int mc) { return mc == 5 || mc == 10; }},
      {"pw_v_idx", &P::pw_v_idx, range(0, 11), [](int mc) { return mc == 5 || mc == 10; }},
      {"pw_a_idx", &P::pw_a_idx, range(0, 14),
       [](int mc) {
         return in(mc, {6, 7, 8});
       }},
      {"pw_v_idx", &P::pw_v_idx, range(0, 14),
       [](int mc) {
         return in(mc, {6, 7, 8});
       }},
      {"pw_lv_idx", &P::pw_lv_idx, range(0, 14), [](int mc) { return mc == 6; }},
      {"sens_a_idx", &P::sens_a_idx, range(0, 7), any({kDual, kDR})},
      {"sens_v_idx", &P::sens_v_idx, range(0, 7), any({kDual, kDR})},
      {"refr_a_idx", &P::refr_a_idx, range(0, 15), any({kDual, kDR, kPlus})},
      {"refr_v_idx", &P::refr_v_idx, range(0, 15), any({kDual, kDR, kPlus})},
      {"blank_idx", &P::blank_idx, range(0, 3), any({kDual, kDR, kPlus})},
      {"pvarp_idx", &P::pvarp_idx, range(0, 15), any({kDual, kDR, kPlus})},
      {"urate_idx", &P::urate_idx, range(25, 63), kDual},
      {"urate_mode_idx", &P::urate_mode_idx, range(0, 3), kDual},
      {"pavi_idx", &P::pavi_idx, range(0, 14), kDual},
      {"pol_a",
       &P::pol_a,
       {0, 1},
       [](int mc) {
         return in(mc, {5, 7, 10}) || kDR(mc) || is_plus_family(mc);
       }},
      {"biv_on", &P::biv_on, {0, -1}, [](int mc) { return mc == 6 || is_plus_family(mc); }},
      {"alv_delay_idx", &P::alv_delay_idx, range(0, 14), [](int mc) { return mc == 6; }},
      // dual chamber rate responsive and plus
      {"mode_idx", &P::mode_idx, range(0, 25), any({kDR, kPlus})},
      {"pw_a_idx", &P::pw_a_idx, range(0, 15), any({kDR, kPlus})},
      {"pw_v_idx", &P::pw_v_idx, range(0, 15), any({kDR, kPlus})},
      {"amp_a_idx", &P::amp_a_idx, range(0, 35), [](int mc) { return kDR(mc) || (kRR(mc) && mc != 29); }},
      {"amp_a_idx", &P::amp_a_idx, range(0, 31), [](int mc) { return mc == 29 || is_plus_family(mc); }},
      {"amp_v_idx", &P::amp_v_idx, range(0, 35), kDR},
      {"amp_v_idx", &P::amp_v_idx, range(0, 31), kPlus},
      {"hyst_idx", &P::hyst_idx, range(0, 15), any({kDR, kPlus})},
      {"at_entry_idx", &P::at_entry_idx, range(0, 3), any({kDR, kPlus})},
      {"urate_idx", &P::urate_idx, range(0, 63), any({kDR, kPlus})},
      {"arc_on", &P::arc_on, {0, -1}, any({kDR, kRR, kPlus})},
      {"rr_urate_idx", &P::rr_urate_idx, range(0, 63), any({kDR, kPlus})},
      {"sens_a_idx", &P::sens_a_idx, range(0, 15), kPlus},
      {"sens_v_idx", &P::sens_v_idx, range(0, 15), kPlus},
      {"hyst_search_on", &P::hyst_search_on, {0, 1}, any({kDR, kRR, kPlus})},
      {"av_hyst_search_on", &P::av_hyst_search_on, {0, 1}, any({kDR, kPlus})},
      {"av_hyst_idx", &P::av_hyst_idx, range(0, 7), any({kDR, kPlus})},
      {"pavi_idx", &P::pavi_idx, range(0, 31), any({kDR, kPlus})},
      {"savi_idx", &P::savi_idx, range(0, 31), any({kDR, kPlus})},
      {"rr_up_idx", &P::rr_up_idx, range(0, 7), any({kDR, kRR, kPlus})},
      {"rr_slope_idx", &P::rr_slope_idx, range(0, 15), any({kDR, kPlus})},
      {"rr_down_idx", &P::rr_down_idx, range(0, 15), any({kDR, kPlus})},
      {"at_exit_idx", &P::at_exit_idx, range(0, 3), any({kDR, kPlus})},
      {"at_rate_idx", &P::at_rate_idx, range(0, 63), any({kDR, kPlus})},
      {"autopol_on", &P::autopol_on, {0, 1}, any({kDR, kPlus})},
      {"mri_on", &P::mri_on, {0, -1}, [](int mc) { return kDR(mc) || is_plus_family(mc) || mc == 25 || mc == 27; }},
      {"am_v_on", &P::am_v_on, {0, 1}, [](int mc) { return mc == 24 || is_plus_family(mc); }},
      {"af_on", &P::af_on, {0, 1}, [](int mc) { return mc == 24 || is_plus_family(mc); }},
      {"at_on", &P::at_on, {0, 1}, any({kDR, kPlus})},  // the base mode (DDD / VVI) is set below
      // single chamber rate responsive
      {"mode_idx", &P::mode_idx, {0, 1, 2, 3, 4, 5, 6, 7, 19, 20, 21, 22, 23, 24, 25}, kRR},
      {"hyst_idx", &P::hyst_idx, range(0, 31), kRR},
      {"refr_a_idx", &P::refr_a_idx, range(0, 31), kRR},
      {"sens_a_idx", &P::sens_a_idx, range(0, 15), kRR},
      {"urate_idx", &P::urate_idx, range(0, 255), kRR},
      {"rr_urate_idx", &P::rr_urate_idx, range(0, 255), kRR},
      {"rr_down_idx", &P::rr_down_idx, range(0, 255), kRR},
      {"rr_slope_idx",
       &P::rr_slope_idx,
       {7, 8, 10, 12, 14, 17, 21, 26, 31, 36, 44, 53, 64, 76, 92, 110},
       kRR},
      {"rr_slope_idx", &P::rr_slope_idx, range(0, 255),
       [](int mc) {
         // These three families also satisfy kRR, so they meet the sixteen values of the row above
         // again within 0..255. For families 13 and 25 those sixteen are the whole list.
         return in(mc, {27, 29, 30});
       }},
      // plus only
      {"night_rate_idx", &P::night_rate_idx, range(0, 63), kPlus},
      {"night_on", &P::night_on, {0, 1}, kPlus},
      {"night_min_idx", &P::night_min_idx, range(0, 3), kPlus},
      {"night_hour", &P::night_hour, range(0, 23), kPlus},
      {"auto_day_on", &P::auto_day_on, {0, 1}, kPlus},
      {"day_min_idx", &P::day_min_idx, range(0, 3), kPlus},
      {"day_hour", &P::day_hour, range(0, 23), kPlus},
      {"ldmon_only_on", &P::ldmon_only_on, {0, 1}, kPlus},
      {"pvc_on", &P::pvc_on, {0, 1}, kPlus},
      {"vsp_on", &P::vsp_on, {0, 1}, kPlus},
      {"ncap_on", &P::ncap_on, {0, 1}, kPlus},
      {"am_a_on", &P::am_a_on, {0, 1}, kPlus},
      {"rdrop_dur_idx", &P::rdrop_dur_idx, range(0, 7), kPlus},
      {"rdrop_rate_idx", &P::rdrop_rate_idx, range(0, 31), kPlus},
      {"rdrop_upper_idx", &P::rdrop_upper_idx, range(10, 41), kPlus},
      {"rdrop_lower_idx", &P::rdrop_lower_idx, range(5, 36), kPlus},
      {"rdrop_det1_idx", &P::rdrop_det1_idx, range(0, 31), kPlus},
      {"rdrop_det2_idx", &P::rdrop_det2_idx, range(0, 7), kPlus},
      {"alv_delay_idx", &P::alv_delay_idx, range(0, 7), kPlus},
      {"pw_lv_idx", &P::pw_lv_idx, range(0, 15), kPlus},
      {"lv_only_on", &P::lv_only_on, {0, 1}, kPlus},
      {"lv_aux_code", &P::lv_aux_code, range(0, 7), kPlus},
      {"pol_lv_idx", &P::pol_lv_idx, range(0, 3), kPlus},
      {"lv_first_on", &P::lv_first_on, {0, 1}, kPlus},
      {"amp_lv_idx", &P::amp_lv_idx, range(0, 31), kPlus},
  };
  return f;
}

// A decoded nominal image of the family, ready to take one changed value.
ProgramState base_state(const StoredImage& img) {
  // The order matters: decode works on what load_image has put into the state, and screen_battery
  // runs on the decoded result.
  ProgramState st;
  load_image(st, img);
  decode(st);
  screen_battery(st);
  if (st.model_code == 9) {  // the stored rate-drop bytes are not valid: start from list values
    // The three values lie inside the ranges that fields() gives for family 9: 8 in 0..32, 5 in
    // 0..7 and 16 in 0..64.
    st.par.rdrop_rate_idx = 8;
    st.par.rdrop_dur_idx = 5;
    st.par.rdrop_upper_idx = 16;
  }
  return st;
}

// Encodes st, then decodes the result with `sentinel` in the field, and expects the field back.
// A value the family's list does not name (an index field's spare bits) still comes back as it
// was sent, and the decoder names it (`field`) as a value it could not read; nothing else.
template <class Get, class Set>
void expect_round_trip(ProgramState st, const std::string& what, Get get, Set set_sentinel,
                       const std::string& field = "") {
  // Dialogs raised while encoding or decoding are collected in box.asked, and the last check wants
  // it empty.
  ScriptedMessageBox box;
  set_message_box(&box);
  // st is a copy, so nothing done here reaches the caller, which may pass the same state again to
  // check another field. The expected value is read before encode so that the check after it can
  // tell whether the encoder altered its input.
  const auto want = get(st);
  const CodecResult enc = encode(st);
  ASSERT_TRUE(enc.ok()) << what << ": " << enc.describe();
  ASSERT_EQ(get(st), want) << what << " changed by the encoder";
  // The field still holds the wanted value at this point. Without the overwrite, a decoder that
  // forgot the field would pass, because the old value would simply still be there.
  set_sentinel(st);
  const CodecResult dec = decode(st);
  // A decode with issues is not a failure in itself. An issue is accepted when it names the field
  // under test and carries the value that was sent; with field left empty, an issue that names a
  // field fails the check.
  for (const CodecIssue& i : dec.issues)
    EXPECT_TRUE(i.field == field && i.value == static_cast<int>(want)) << what << ": " << dec.describe();
  EXPECT_EQ(get(st), want) << what;
  EXPECT_TRUE(box.asked.empty()) << what;
  set_message_box(nullptr);
}

class ValueRoundTrip : public ::testing::TestWithParam<StoredImage> {};

// Changes one listed field at a time, in a fresh copy of the base state, so a mode or amplitude
// forced for one trial does not leak into the next and a failure points to a single field and
// value.
TEST_P(ValueRoundTrip, EveryOfferedValueComesBack) {
  const StoredImage& img = GetParam();
  const int mc = img.model_code;
  const ProgramState base = base_state(img);
  int checked = 0;
  for (const Field& f : fields()) {
    if (!f.applies(mc)) continue;
    const std::string name = f.name;
    for (int v : f.values) {
      ProgramState st = base;
      // Values that only mean something in a mode that uses them.
      if (name == "at_on" || name == "am_v_on") st.par.mode_idx = 8;
      if (name == "am_a_on" && kPlus(mc)) st.par.mode_idx = 8;
      if (name == "am_v_on" && is_plus_family(mc)) st.par.lv_only_on = 0;
      if (is_dual(mc) && name == "mode_idx") {
        if ((mc == 8 || mc == 10) && v == 7) continue;   // OAO shares OVO's code on VDD families
        if (!(mc == 8 || mc == 10) && v == 3) continue;  // and OVO shares OAO's elsewhere
      }
      st.par.*f.member = v;
      if (name == "am_on" && mc == 9) st.par.amp_a_idx = 20;
      // The name goes in last so that a decoder report about this very field is tolerated. The
      // lambdas hold f by reference, which works because they are called before this call returns.
      expect_round_trip(
          st, "family " + std::to_string(mc) + " " + name + " = " + std::to_string(v),
          [&](const ProgramState& s) { return s.par.*f.member; },
          [&](ProgramState& s) { s.par.*f.member = 99; }, name);
      ++checked;
    }
  }
  // Guards against a run that passes by testing nothing, as would happen if no predicate accepted
  // the family. Family 9 already gets 8 modes and 48 amplitudes from two rows, so 20 is a low bar.
  EXPECT_GT(checked, 20);
}

// Covers what the one-field test cannot: rate_idx, which is not in the table, and fields whose
// stored form depends on another one, such as the hysteresis count, which is worked out from the
// rate. A family runs through the blocks whose predicate accepts it.
TEST_P(ValueRoundTrip, RateHysteresisAndAvDelayCombinations) {
  const StoredImage& img = GetParam();
  const int mc = img.model_code;
  const ProgramState base = base_state(img);
  auto rate = [](const ProgramState& s) { return s.par.rate_idx; };
  // 0.25 is neither a whole nor a half step, so none of the rates tried below equals it.
  auto no_rate = [](ProgramState& s) { s.par.rate_idx = 0.25; };
  auto hyst = [](const ProgramState& s) { return s.par.hyst_idx; };
  auto no_hyst = [](ProgramState& s) { s.par.hyst_idx = 99; };

  if (kSingle(mc)) {
    // Every rate, half steps included, with every hysteresis.
    for (int r2 = 0; r2 <= 129; ++r2) {
      for (int h = 0; h <= 4; ++h) {
        ProgramState st = base;
        st.par.rate_idx = r2 / 2.0;
        st.par.hyst_idx = h;
        const std::string what = "family " + std::to_string(mc) + " rate " + std::to_string(r2 / 2.0) +
                                 " hyst " + std::to_string(h);
        expect_round_trip(st, what, rate, no_rate);
        expect_round_trip(st, what, hyst, no_hyst);
      }
    }
  }
  if (is_dual(mc)) {
    for (int mode : {8, 9, 0, 11}) {
      for (int r = 0; r <= 50; ++r) {
        // The AV index varies while the rate alone is read back: the rate has to survive beside
        // each setting. pavi_idx has its own row in fields().
        for (int av = 0; av <= 14; ++av) {
          ProgramState st = base;
          st.par.mode_idx = mode;
          st.par.rate_idx = r;
          st.par.pavi_idx = av;
          expect_round_trip(st,
                            "family " + std::to_string(mc) + " mode " + std::to_string(mode) + " rate " +
                                std::to_string(r) + " av " + std::to_string(av),
                            rate, no_rate);
        }
      }
    }
    // Hysteresis in the modes that carry it. A count above 15 does not fit its nibble: it is
    // refused and nothing changes, never cut to 15.
    for (int mode : {0, 2, 4, 6}) {
      for (int r = 0; r <= 50; ++r) {
        for (int h = 0; h <= 4; ++h) {
          ProgramState st = base;
          st.par.mode_idx = mode;
          st.par.rate_idx = r;
          st.par.hyst_idx = h;
          const std::string what = "family " + std::to_string(mc) + " mode " + std::to_string(mode) +
                                   " rate " + std::to_string(r) + " hyst " + std::to_string(h);
          const double T = *pickers::tooltip_value(pickers::List::Frtms_spms, mc, r);
          // Predicts the count the encoder would have to store. With h = 4, a T of 1000 gives 12.8
          // and fits, while 1500 gives 19.2 and has to be refused; h = 0 gives 0 and fits at each
          // rate.
          if (num::to_whole(5.0 * h * T / 1562.5) > 15) {
            // The buffer is copied first, to compare with after the refusal. There is nothing new
            // to decode in this case, so the loop moves on without a round trip.
            const auto image = st.param_buf;
            const CodecResult enc = encode(st);
            ASSERT_EQ(enc.issues.size(), 1u) << what;
            EXPECT_EQ(enc.issues[0].field, "hyst_idx") << what;
            EXPECT_EQ(st.param_buf, image) << what;
            continue;
          }
          expect_round_trip(st, what, hyst, no_hyst);
        }
      }
    }
    // Sensed and dynamic AV delays with dynamic AV delay on (at least one differs from the rest).
    if (mc != 6) {
      // The three delays differ from one another at each v, so a decoder that mixed up two of them
      // would be caught. The modulo keeps them within 0..14: v = 14 gives 14, 0 and 1.
      for (int v = 0; v <= 14; ++v) {
        ProgramState st = base;
        st.par.dyn_avi_on = -1;
        st.par.savi_idx = v;
        st.par.dyn_avi1_idx = (v + 1) % 15;
        st.par.dyn_avi2_idx = (v + 2) % 15;
        st.par.dyn_rate1 = 40;
        // Runs from 25 to 39 and so stays below the 40 of dyn_rate1.
        st.par.dyn_rate2 = 25 + v;
        const std::string what = "family " + std::to_string(mc) + " dynamic AV " + std::to_string(v);
        expect_round_trip(
            st, what, [](const ProgramState& s) { return s.par.savi_idx; },
            [](ProgramState& s) { s.par.savi_idx = 99; });
        expect_round_trip(
            st, what, [](const ProgramState& s) { return s.par.dyn_avi1_idx; },
            [](ProgramState& s) { s.par.dyn_avi1_idx = 99; });
        expect_round_trip(
            st, what, [](const ProgramState& s) { return s.par.dyn_avi2_idx; },
            [](ProgramState& s) { s.par.dyn_avi2_idx = 99; });
        expect_round_trip(
            st, what, [](const ProgramState& s) { return s.par.dyn_rate2; },
            [](ProgramState& s) { s.par.dyn_rate2 = 99; });
        expect_round_trip(
            st, what, [](const ProgramState& s) { return s.par.dyn_avi_on; },
            [](ProgramState& s) { s.par.dyn_avi_on = 99; });
      }
    }
  }
  if (kDR(mc)) {
    // These are 64 indices, as many as six bits can hold. Passing "rate_idx" lets the decoder
    // report an index that the family's list does not name, as long as the value comes back; the
    // two blocks below do the same with 128 and 256 indices.
    for (int r = 0; r <= 63; ++r) {
      ProgramState st = base;
      st.par.rate_idx = r;
      expect_round_trip(st, "rate " + std::to_string(r), rate, no_rate, "rate_idx");
    }
  }
  if (kPlus(mc)) {
    for (int r = 0; r <= 127; ++r) {
      ProgramState st = base;
      st.par.rate_idx = r;
      expect_round_trip(st, "rate " + std::to_string(r), rate, no_rate, "rate_idx");
    }
  }
  if (kRR(mc)) {
    for (int r = 0; r <= 255; ++r) {
      ProgramState st = base;
      st.par.rate_idx = r;
      expect_round_trip(st, "rate " + std::to_string(r), rate, no_rate, "rate_idx");
    }
    // On is -1 here, so the sentinel 99 differs from both values tried.
    for (int on : {0, -1}) {
      ProgramState st = base;
      st.rate_hyst_on = on;
      expect_round_trip(
          st, "rate_hyst_on", [](const ProgramState& s) { return s.rate_hyst_on; },
          [](ProgramState& s) { s.rate_hyst_on = 99; });
    }
  }
}

// Family 9's automatic polarity switch (serial 9000..9050) lives in element 20 bit 7.
TEST(ValueRoundTripFamily9, AutoPolaritySwitchComesBackWithEveryPulseWidth) {
  // The position is fixed: reordering stored_images() would point this test at another family's
  // image. The serial is set before base_state, because the decode in there already runs on it.
  StoredImage img = stored_images()[3];
  img.serial_no = 9020;
  const ProgramState base = base_state(img);
  // Both fields are read back for each of the 40 pairs, so a switch that disturbed the pulse
  // width, or the reverse, would show.
  for (int on : {0, 1}) {
    for (int pw = 0; pw <= 19; ++pw) {
      ProgramState st = base;
      st.par.rdrop_on = on;
      st.par.pw_a_idx = pw;
      const std::string what = "switch " + std::to_string(on) + " pw " + std::to_string(pw);
      expect_round_trip(
          st, what, [](const ProgramState& s) { return s.par.rdrop_on; },
          [](ProgramState& s) { s.par.rdrop_on = 99; });
      expect_round_trip(
          st, what, [](const ProgramState& s) { return s.par.pw_a_idx; },
          [](ProgramState& s) { s.par.pw_a_idx = 99; });
    }
  }
}

// The model code makes the test name, so two stored images with the same code would clash:
// GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(EveryFamily, ValueRoundTrip, ::testing::ValuesIn(stored_images()),
                         [](const auto& info) { return "family_" + std::to_string(info.param.model_code); });

}  // namespace
