// Every value the family's pickers offer (the stored value of each offered button) survives
// encoding and decoding on that family. This ties the codec to the lists the user chooses from.

#include <functional>
#include <string>

#include "common/families.h"
#include "pickers/picker_lists.h"
#include "test_codec_support.h"

namespace {

using pickers::OfferList;

// Drives a table of picker lists through encode and decode, one offered value at a time, for each
// stored family image. A table row ties a list to the working-set field it fills and to the
// families it applies to. The test starts from a decoded nominal state, changes the one field,
// encodes, spoils that field and decodes it back. Refused encodes are collected by label and
// compared at the end with a list worked out from the same table, so a new refusal fails the test
// just as a vanished one does.
bool in(int mc, std::initializer_list<int> l) {
  for (int x : l)
    if (x == mc) return true;
  return false;
}
// This list, dual_rr and single_rr share no code, and none holds a code of is_dual, so a rule that
// joins them with || is a plain union of families.
bool single(int mc) { return in(mc, {2, 3, 4, 9, 11}); }
bool dual_rr(int mc) { return in(mc, {12, 24}); }
bool single_rr(int mc) { return in(mc, {13, 25, 27, 29, 30}); }
// True for 5 to 8 and 10 through is_dual, for 12 and 24, and for the plus families. It gates the
// rows that fill a separate ventricular field; the other families keep their one chamber in the
// fields ending in _a_idx.
bool two_chambers(int mc) { return is_dual(mc) || dual_rr(mc) || is_plus_family(mc); }

// One table row. The pointers to members let a single loop write and read back any int field of
// ParamSet. The what text becomes part of the label by which refusals are matched.
struct Source {
  const char* what;
  std::function<OfferList(int mc)> offers;
  int ParamSet::*member;
  std::function<bool(int mc)> applies;
  int ParamSet::*flag_member = nullptr;  // where an offer's 3.5 V flag goes
};

// Built once and returned by reference. Row order matters, because refusals are gathered in this
// order and compared as a sequence. Two rows may fill the same field: savi_idx is dynamic AV step
// 1 on 5, 7, 8 and 10, and the sensed AV delay on 12, 24 and the plus families.
const std::vector<Source>& sources() {
  using P = ParamSet;
  using namespace pickers;
  static const std::vector<Source> s{
      {"mode", [](int mc) { return mode_offers(mc); }, &P::mode_idx, [](int) { return true; }},
      {"pulse width", [](int mc) { return pw_offers(mc, 0); }, &P::pw_a_idx, [](int) { return true; }},
      {"ventricular pulse width", [](int mc) { return pw_offers(mc, 1); }, &P::pw_v_idx, two_chambers},
      {"LV pulse width", [](int mc) { return pw_offers(mc, 2); }, &P::pw_lv_idx,
       [](int mc) { return mc == 6 || is_plus_family(mc); }},
      {"amplitude", [](int mc) { return amp_offers(mc, 0); }, &P::amp_a_idx, [](int) { return true; },
       &P::amp35_a_on},
      {"ventricular amplitude", [](int mc) { return amp_offers(mc, 1); }, &P::amp_v_idx, two_chambers,
       &P::amp35_v_on},
      {"LV amplitude", [](int mc) { return amp_offers(mc, 2); }, &P::amp_lv_idx, is_plus_family},
      {"sensitivity", [](int mc) { return sens_offers(mc, 0, 100, "VVI"); }, &P::sens_a_idx,
       [](int) { return true; }},
      {"ventricular sensitivity", [](int mc) { return sens_offers(mc, 1, 100, "VVI"); }, &P::sens_v_idx,
       two_chambers},
      {"refractory", [](int mc) { return refr_offers(mc); }, &P::refr_a_idx, [](int) { return true; }},
      {"ventricular refractory", [](int mc) { return refr_offers(mc); }, &P::refr_v_idx, two_chambers},
      // The upper-rate button opens the list as its opener does: selector 1 on the single- and dual-
      // chamber families, 7 on the others (index + 24 on 13, 25, 27, 29, 30).
      {"upper rate", [](int mc) { return urate_offers(mc, single(mc) || is_dual(mc) ? 1 : 7); }, &P::urate_idx,
       [](int) { return true; }},
      {"sensor upper rate", [](int mc) { return urate_offers(mc, 8); }, &P::rr_urate_idx,
       [](int mc) { return dual_rr(mc) || single_rr(mc) || is_plus_family(mc); }},
      {"paced AV delay", [](int mc) { return av_offers(mc, 0, false); }, &P::pavi_idx, two_chambers},
      // The three dynamic AV steps of the older dual-chamber families (family 6 has none).
      {"dynamic AV step 1", [](int mc) { return dynamic_av_offers(mc); }, &P::savi_idx,
       [](int mc) { return in(mc, {5, 7, 8, 10}); }},
      {"dynamic AV step 2", [](int mc) { return dynamic_av_offers(mc); }, &P::dyn_avi1_idx,
       [](int mc) { return in(mc, {5, 7, 8, 10}); }},
      {"dynamic AV step 3", [](int mc) { return dynamic_av_offers(mc); }, &P::dyn_avi2_idx,
       [](int mc) { return in(mc, {5, 7, 8, 10}); }},
      {"sensed AV delay", [](int mc) { return av_offers(mc, 1, false); }, &P::savi_idx,
       [](int mc) { return dual_rr(mc) || is_plus_family(mc); }},
      {"A-LV delay", [](int mc) { return av_offers(mc, 2, false); }, &P::alv_delay_idx,
       [](int mc) { return mc == 6; }},
      {"AV hysteresis", [](int mc) { return hyst_offers(mc, true, 1000); }, &P::av_hyst_idx,
       [](int mc) { return dual_rr(mc) || is_plus_family(mc); }},
      {"rate hysteresis", [](int mc) { return hyst_offers(mc, false, 1000); }, &P::hyst_idx,
       [](int mc) { return single(mc) || dual_rr(mc) || single_rr(mc) || is_plus_family(mc); }},
      {"blanking", [](int) { return blank_offers(); }, &P::blank_idx, two_chambers},
      {"upper-rate behaviour", [](int) { return upper_mode_offers(27); }, &P::urate_mode_idx, is_dual},
      {"LV polarity", [](int) { return upper_mode_offers(28); }, &P::pol_lv_idx, is_plus_family},
      {"rate-drop detection 1", [](int mc) { return count_offers(mc, 11); }, &P::rdrop_det1_idx,
       [](int mc) { return mc == 9 || is_plus_family(mc); }},
      {"rate-drop detection 2", [](int mc) { return count_offers(mc, 12); }, &P::rdrop_det2_idx,
       [](int mc) { return mc == 9 || is_plus_family(mc); }},
      {"rate-drop duration", [](int mc) { return count_offers(mc, 13); }, &P::rdrop_dur_idx,
       [](int mc) { return mc == 9 || is_plus_family(mc); }},
      {"rate-drop rate", [](int mc) { return rate_drop_offers(mc); }, &P::rdrop_rate_idx,
       [](int mc) { return mc == 9 || is_plus_family(mc); }},
      {"rate-drop upper limit", [](int mc) { return rate_bpm_offers(mc, 9, 100); }, &P::rdrop_upper_idx,
       [](int mc) { return mc == 9 || is_plus_family(mc); }},
      {"rate-drop lower limit", [](int mc) { return rate_bpm_offers(mc, 10, 100); }, &P::rdrop_lower_idx,
       [](int mc) { return mc == 9 || is_plus_family(mc); }},
      {"slope", [](int mc) { return count_offers(mc, 14); }, &P::rr_slope_idx,
       [](int mc) { return dual_rr(mc) || single_rr(mc) || is_plus_family(mc); }},
      {"reaction down", [](int mc) { return count_offers(mc, 15); }, &P::rr_down_idx,
       [](int mc) { return dual_rr(mc) || single_rr(mc) || is_plus_family(mc); }},
      {"reaction up", [](int mc) { return count_offers(mc, 16); }, &P::rr_up_idx,
       [](int mc) { return dual_rr(mc) || single_rr(mc) || is_plus_family(mc); }},
      {"A-tachy entry", [](int mc) { return count_offers(mc, 18); }, &P::at_entry_idx,
       [](int mc) { return dual_rr(mc) || is_plus_family(mc); }},
      {"A-tachy exit", [](int mc) { return count_offers(mc, 19); }, &P::at_exit_idx,
       [](int mc) { return dual_rr(mc) || is_plus_family(mc); }},
      {"A-tachy rate", [](int mc) { return urate_offers(mc, 17); }, &P::at_rate_idx,
       [](int mc) { return dual_rr(mc) || is_plus_family(mc); }},
      {"night rate", [](int mc) { return rate_bpm_offers(mc, 21, 100); }, &P::night_rate_idx, is_plus_family},
      {"night hour", [](int) { return time_offers(22); }, &P::night_hour, is_plus_family},
      {"night minutes", [](int) { return time_offers(23); }, &P::night_min_idx, is_plus_family},
      {"day hour", [](int) { return time_offers(24); }, &P::day_hour, is_plus_family},
      {"day minutes", [](int) { return time_offers(25); }, &P::day_min_idx, is_plus_family},
  };
  return s;
}

// Does not derive from CodecTest, so the test body has to install and remove its own message box.
class OfferedValues : public ::testing::TestWithParam<StoredImage> {};

// A decoded nominal image of the family.
ProgramState base_of(const StoredImage& img) {
  ProgramState st;
  load_image(st, img);
  decode(st);
  // Encoding follows the order load, decode, battery, as in the round-trip tests. The battery bits
  // come from the image itself: family 5 holds 128 in element 30, and 128 & 192 gives 128.
  screen_battery(st);
  // Family 9's stored image leaves these three fields unread, and unread bytes go back unchanged,
  // so each later decode would report issues. Readable indices let the test demand a decode
  // without issues for this family too.
  if (st.model_code == 9) {
    st.par.rdrop_rate_idx = 8;
    st.par.rdrop_dur_idx = 5;
    st.par.rdrop_upper_idx = 16;
  }
  return st;
}

TEST_P(OfferedValues, EveryOfferedButtonReachesTheImplant) {
  ScriptedMessageBox box;
  set_message_box(&box);
  const int mc = GetParam().model_code;
  const ProgramState base = base_of(GetParam());
  std::vector<std::string> refused;
  for (const Source& s : sources()) {
    if (!s.applies(mc)) continue;
    for (const auto& offer : s.offers(mc).offers) {
      // A disabled button cannot be chosen, so its value need not survive.
      if (!offer.enabled) continue;
      // A fresh copy for each offer keeps one trial from leaking into the next; a refusal can then
      // be put down to this value against the nominal set.
      ProgramState st = base;
      st.par.*s.member = offer.stored;
      // A negative flag means the offer says nothing about 3.5 V, and the nominal flag stays in
      // place.
      if (s.flag_member && offer.flag >= 0) st.par.*s.flag_member = offer.flag;
      // The steps are tried with the dynamic AV delay switched on. The test goes by field and not
      // by row, so the sensed AV delay row, which also fills savi_idx, gets the same setting.
      if (s.member == &ParamSet::savi_idx || s.member == &ParamSet::dyn_avi1_idx ||
          s.member == &ParamSet::dyn_avi2_idx)
        st.par.dyn_avi_on = -1;
      // The expected labels further down are built from the same pieces; a change of format here
      // must be made there as well, or equal refusals no longer match.
      const std::string what =
          std::string(s.what) + " \"" + offer.caption + "\" (" + std::to_string(offer.stored) + ")";
      const CodecResult enc = encode(st);
      if (!enc.ok()) {
        refused.push_back(what);
        continue;
      }
      // Taken after encoding, so the decoded value is compared with what the encoder left in the
      // working set.
      const ParamSet sent = st.par;
      // Overwrites the field so that a decoder which never writes it fails: the leftover 99 would
      // differ from the value sent. Without this the old value would still be there and the
      // comparison would pass.
      st.par.*s.member = 99;
      if (s.flag_member) st.par.*s.flag_member = 99;
      box.asked.clear();
      EXPECT_TRUE(decode(st).ok()) << what;
      EXPECT_EQ(st.par.*s.member, sent.*s.member) << what;
      if (s.flag_member && offer.flag >= 0) {
        EXPECT_EQ(st.par.*s.flag_member, offer.flag) << what;
      }
    }
  }
  // Offers the image cannot carry are refused, never sent altered. Two are known: family 10's
  // atrial pulse-width picker shows the twenty design values while its nibble holds twelve
  // (15 - index); and a dynamic AV step at the paced delay, the other two there as well, with the
  // dynamic AV delay switched on: the image would read off.
  std::vector<std::string> expected;
  for (const Source& s : sources()) {
    const bool step = s.member == &ParamSet::savi_idx || s.member == &ParamSet::dyn_avi1_idx ||
                      s.member == &ParamSet::dyn_avi2_idx;
    const ParamSet& b = base.par;
    // A refusal is expected only if all three steps of the nominal set already equal the paced
    // delay. Setting one step to that delay then leaves all of them equal. With a paced index of 5
    // and the steps at 5, the offer storing 5 is expected once in each step row; if another step
    // were 7, none would be.
    if (!step || !s.applies(mc) || is_dual_crt_family(mc) || b.savi_idx != b.pavi_idx ||
        b.dyn_avi1_idx != b.pavi_idx || b.dyn_avi2_idx != b.pavi_idx || base.pm.dyn_avi_on == 1)
      continue;
    for (const auto& o : s.offers(mc).offers)
      if (o.enabled && o.stored == b.pavi_idx)
        expected.push_back(std::string(s.what) + " \"" + o.caption + "\" (" + std::to_string(o.stored) + ")");
  }
  // Index 11 is the last that fits, as 15 - 11 = 4; an offer storing 12 or more is expected to be
  // refused.
  if (mc == 10)
    for (const auto& o : pickers::pw_offers(10, 0).offers)
      if (o.stored > 11)
        expected.push_back("pulse width \"" + o.caption + "\" (" + std::to_string(o.stored) + ")");
  // Vector equality also checks order, so the expected labels must come in the order in which the
  // loop above meets them.
  EXPECT_EQ(refused, expected) << "family " << mc;
  // The box is a local object, so the global pointer must be cleared before it goes out of scope.
  // The checks above are EXPECTs, which do not return early and so cannot skip this line.
  set_message_box(nullptr);
}

// The model code makes the test name, which googletest requires to be unique, so a family can have
// one stored image.
INSTANTIATE_TEST_SUITE_P(EveryFamily, OfferedValues, ::testing::ValuesIn(stored_images()),
                         [](const auto& info) { return "family_" + std::to_string(info.param.model_code); });

}  // namespace
