/*
 * Maps a family number to the places of its working values in an image, and reads those values
 * back. The path runs from fields_of, which picks one layout table, through field_named, which
 * picks one entry, to bits, which cuts out the raw number, and decoded, which undoes its coding.
 * programmed_elements stands apart from that path and gives the range of elements a programming
 * covers. Nothing is stored between calls: each call to fields_of builds its list anew.
 */
#pragma once
// The parameter image layouts of the families, as the tests read them: where each value lies
// (element, bits) and how it is held there, written from the layout tables apart from the
// program's codecs, so that the simulator's image of the implant is read by the test itself.

#include <optional>
#include <string>
#include <vector>

#include "app_on_sim.h"
#include "common/families.h"

namespace e2e::layout {

// How a value is held in its bits: the working index itself, plus one, inverted in four or three
// bits, a flag (set for -1 or for 1), an index less 10 or 5, or a code of the value's own table
// (the test reads only where it lies).
enum class Coding { index, plus_one, inverted15, inverted7, flag_minus_one, flag_one, less10, less5, coded };

// One entry of a layout table. Several entries may share an element, each with its own mask, so a
// value is found by element and mask together, not by element alone.
struct Field {
  std::string name;  // the working value's name
  // Numbered as element() takes it; the tables start at 19, the same start programmed_elements
  // uses.
  int element;
  // One unbroken run of bits, not yet shifted down. A mask with a gap would leave the gap inside
  // the number that bits returns.
  int mask;
  // Entries written with only three members take this default, so their bits are the working value
  // as it stands.
  Coding coding = Coding::index;
};

// Counts the zero bits below the lowest set bit: 0x38 gives 3, 0x07 gives 0. The test for a
// nonzero mask ends the loop for an empty mask, which gives 0.
inline int shift_of(int mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// Masks first and shifts after, so neighbours in the same element drop out: with mask 0xE0 an
// element of 0xA5 gives 0xA0, then 5. The result is still in its stored form; decoded turns it
// into the working value.
inline int bits(const std::vector<int>& image, const Field& f) { return (element(image, f.element) & f.mask) >> shift_of(f.mask); }

// The working value the bits hold; nullopt for a value held as a code of its own table.
inline std::optional<double> decoded(const std::vector<int>& image, const Field& f) {
  const int b = bits(image, f);
  switch (f.coding) {
    case Coding::index: return b;
    // Stored 0 comes back as -1, so -1 is a regular result here and not a sign of failure.
    case Coding::plus_one: return b - 1;
    // Fits four-bit masks only; a wider one could make the result negative. The same holds for
    // inverted7 with three bits.
    case Coding::inverted15: return 15 - b;
    // In the dual layout an element 23 of 0x6A holds 5 for sens_v_idx and 2 for sens_a_idx, which
    // decode to 2 and 5.
    case Coding::inverted7: return 7 - b;
    // A set flag is -1 here and 1 under flag_one, so a comparison must use the right sign; both
    // give 0 when clear.
    case Coding::flag_minus_one: return b ? -1 : 0;
    case Coding::flag_one: return b ? 1 : 0;
    // The stored number is the smaller one, so the 10 is added back: 3 in the bits means 13.
    case Coding::less10: return b + 10;
    case Coding::less5: return b + 5;
    // An empty result means the value needs its own table, so a caller must check before using it;
    // bits still gives the raw code.
    case Coding::coded: return std::nullopt;
  }
  // Reached only if the coding is none of the listed ones, since each case above returns.
  return std::nullopt;
}

using C = Coding;

// Families 1..4 and 9 (11 apart), 5..8 and 10, 12 and 24, 13..30, and the plus families.
inline std::vector<Field> fields_of(int family) {
  // The groups are tried in order and the first that accepts the family decides the layout.
  // mode_idx is coded in every one of them, so decoded never yields a mode.
  if (is_single_m_family(family))
    return {{"mode_idx", 19, 0x7F, C::coded},  {"pw_a_idx", 20, 0xFF, C::coded},  {"pol_sens", 21, 0x40, C::flag_one},
            {"pol_v", 21, 0x20, C::flag_one},   {"amp_a_idx", 21, 0x1F, C::coded}, {"hyst_idx", 22, 0xFF, C::coded},
            {"sens_a_idx", 23, 0xE0, C::coded}, {"refr_a_idx", 23, 0x1F, C::coded}, {"rate_idx", 24, 0xFF, C::coded},
            {"urate_idx", 25, 0xFF, C::coded}};
  if (is_old_single_family(family)) {
    // The mask 0x7E for mode_idx leaves the top and bottom bits of element 19 free; the families
    // handled just below use them for two flags.
    std::vector<Field> f = {{"mode_idx", 19, 0x7E, C::coded},  {"pw_a_idx", 20, 0x7F, C::coded},
                            {"pol_sens", 21, 0x80, C::flag_one}, {"pol_v", 21, 0x40, C::flag_one},
                            {"amp_a_idx", 21, 0x3F, C::coded},   {"hyst_idx", 22, 0xFF, C::coded},
                            {"sens_a_idx", 23, 0xE0, C::coded},  {"refr_a_idx", 23, 0x1F, C::coded},
                            {"rate_idx", 24, 0xFF, C::coded},    {"urate_idx", 25, 0xFF, C::coded}};
    if (is_single_am_family(family)) {
      f.push_back({"am_on", 19, 0x80, C::flag_minus_one});
      f.push_back({"rdrop_on", 19, 0x01, C::flag_one});
      // Both halves of element 26 are held plus one: 0x43 gives 2 for rdrop_det1_idx and 1 for
      // rdrop_det2_idx.
      f.push_back({"rdrop_det1_idx", 26, 0x1F, C::plus_one});
      f.push_back({"rdrop_det2_idx", 26, 0xE0, C::plus_one});
      f.push_back({"rdrop_rate_idx", 27, 0xFF, C::coded});
      f.push_back({"rdrop_dur_idx", 28, 0xFF, C::coded});
      f.push_back({"rdrop_upper_idx", 29, 0xFF, C::coded});
      f.push_back({"rdrop_lower_idx", 30, 0xFF, C::coded});
    }
    return f;
  }
  if (is_dual_family(family)) {
    // Families 5 and 10 hold the two pulse width indexes inverted. The same raw 3 is therefore 12
    // in those two and 3 in the rest of the group.
    const Coding pw = family == 5 || family == 10 ? C::inverted15 : C::index;
    // pvarp_idx and hyst_idx name the same four bits of element 29: the first decodes to the plain
    // index, the second gives no value because it is coded.
    std::vector<Field> f = {{"pavi_idx", 19, 0xF0, C::plus_one}, {"savi_idx", 19, 0x0F},
                            {"refr_a_idx", 21, 0xF0},            {"refr_v_idx", 21, 0x0F},
                            {"pw_a_idx", 22, 0xF0, pw},          {"pw_v_idx", 22, 0x0F, pw},
                            {"blank_idx", 23, 0xC0},             {"sens_v_idx", 23, 0x38, C::inverted7},
                            {"sens_a_idx", 23, 0x07, C::inverted7}, {"pol_v", 24, 0x40, C::flag_one},
                            {"mode_idx", 24, 0x3F, C::coded},    {"rate_idx", 25, 0x7F, C::coded},
                            {"urate_mode_idx", 26, 0xC0},        {"urate_idx", 26, 0x3F},
                            {"amp_a_idx", 28, 0x80},             {"amp_v_idx", 28, 0x40},
                            {"pvarp_idx", 29, 0x0F},             {"hyst_idx", 29, 0x0F, C::coded}};
    // Family 6 uses the upper half of element 20 and the top bit of element 24 for other values
    // than the rest of the group, so the two sets of entries must stay exclusive.
    if (family == 6) {
      f.push_back({"biv_on", 24, 0x80, C::flag_minus_one});
      f.push_back({"alv_delay_idx", 20, 0xF0, C::plus_one});
      f.push_back({"pw_lv_idx", 29, 0xF0});
    } else {
      f.push_back({"dyn_avi1_idx", 20, 0x0F});
      f.push_back({"dyn_avi2_idx", 20, 0xF0});
      f.push_back({"dyn_rate1", 27, 0x3F});
      f.push_back({"dyn_rate2", 28, 0x3F});
      f.push_back({family == 8 ? "pol_v" : "pol_a", 24, 0x80, C::flag_one});
    }
    if (family != 6) f.push_back({"pol_sens", 25, 0x80, C::flag_one});
    if (has_35v_output(family)) {
      f.push_back({"amp35_v_on", 29, 0x80, C::flag_one});
      f.push_back({"amp35_a_on", 29, 0x40, C::flag_one});
    }
    return f;
  }
  if (is_dual_rr_family(family)) {
    // Flags side by side can differ in sign: an element 26 of 0xD4 gives arc_on -1, at_on 1 and
    // rr_urate_idx 20.
    std::vector<Field> f = {
        {"mode_idx", 19, 0xFC, C::coded}, {"pw_a_idx", 20, 0xF0},        {"pw_v_idx", 20, 0x0F},
        {"pol_a", 21, 0x40, C::flag_one}, {"amp_a_idx", 21, 0x3F, C::coded}, {"pol_sens", 22, 0x80, C::flag_one},
        {"pol_v", 22, 0x40, C::flag_one}, {"amp_v_idx", 22, 0x3F, C::coded}, {"refr_v_idx", 23, 0xF0},
        {"hyst_idx", 23, 0x0F},           {"pvarp_idx", 24, 0xF0},       {"refr_a_idx", 24, 0x0F},
        {"at_entry_idx", 25, 0xC0},       {"urate_idx", 25, 0x3F},       {"arc_on", 26, 0x80, C::flag_minus_one},
        {"at_on", 26, 0x40, C::flag_one}, {"rr_urate_idx", 26, 0x3F},    {"blank_idx", 27, 0xC0},
        {"sens_a_idx", 27, 0x38},         {"sens_v_idx", 27, 0x07},      {"hyst_search_on", 28, 0x80, C::flag_one},
        {"av_hyst_search_on", 28, 0x40, C::flag_one}, {"rate_idx", 28, 0x3F}, {"av_hyst_idx", 29, 0xE0},
        {"pavi_idx", 29, 0x1F},           {"rr_up_idx", 30, 0xE0},       {"savi_idx", 30, 0x1F},
        {"rr_slope_idx", 31, 0xF0},       {"rr_down_idx", 31, 0x0F},     {"at_exit_idx", 32, 0xC0},
        {"at_rate_idx", 32, 0x3F},        {"autopol_on", 33, 0x80, C::flag_one}, {"mri_on", 33, 0x40, C::flag_minus_one}};
    if (is_dual_rr_am_family(family)) {
      f.push_back({"am_v_on", 33, 0x20, C::flag_one});
      f.push_back({"af_on", 33, 0x08, C::flag_one});
    }
    return f;
  }
  if (is_single_rr_family(family)) {
    // rr_slope_idx lies in the same place throughout this group, but its coding depends on the
    // family, so decoded gives a number for some and nothing for others.
    std::vector<Field> f = {
        {"mode_idx", 19, 0xF8, C::coded},          {"rr_up_idx", 19, 0x07},
        {"pol_sens", 20, 0x80, C::flag_one},       {"pol_v", 20, 0x40, C::flag_one},
        {"pw_a_idx", 20, 0x3F, C::coded},          {"rate_hyst_on", 21, 0x80, C::flag_minus_one},
        {"arc_on", 21, 0x40, C::flag_minus_one},   {"amp_a_idx", 21, 0x3F, C::coded},
        {"hyst_idx", 22, 0x1F},                    {"hyst_search_on", 23, 0x20, C::flag_one},
        {"refr_a_idx", 23, 0x1F},                  {"am_on", 24, 0x80, C::flag_minus_one},
        {"sens_a_idx", 24, 0x0F},                  {"rate_idx", 25, 0xFF},
        {"urate_idx", 26, 0xFF},                   {"rr_urate_idx", 27, 0xFF},
        {"rr_slope_idx", 28, 0xFF, has_coded_rr_slope(family) ? C::coded : C::index},
        {"rr_down_idx", 29, 0xFF}};
    if (has_mri_setting(family)) f.push_back({"mri_on", 24, 0x40, C::flag_minus_one});
    return f;
  }
  // The rdrop limits carry different offsets: 3 in the low bits of element 38 is an upper index of
  // 13, while 3 in those of element 39 is a lower index of 8. The rdrop_det indexes are plain
  // here, unlike the plus-one form of the single-chamber table above.
  if (is_plus_family(family))
    return {{"mode_idx", 19, 0xFC, C::coded},     {"pw_a_idx", 20, 0xF0},              {"pw_v_idx", 20, 0x0F},
            {"pol_sens", 21, 0x80, C::flag_one},  {"pol_a", 21, 0x40, C::flag_one},    {"pol_v", 21, 0x20, C::flag_one},
            {"amp_a_idx", 21, 0x1F},              {"blank_idx", 22, 0x60},             {"amp_v_idx", 22, 0x1F},
            {"refr_v_idx", 23, 0xF0},             {"hyst_idx", 23, 0x0F},              {"pvarp_idx", 24, 0xF0},
            {"refr_a_idx", 24, 0x0F},             {"at_entry_idx", 25, 0xC0},          {"urate_idx", 25, 0x3F},
            {"arc_on", 26, 0x80, C::flag_minus_one}, {"at_on", 26, 0x40, C::flag_one}, {"rr_urate_idx", 26, 0x3F},
            {"sens_a_idx", 27, 0xF0},             {"sens_v_idx", 27, 0x0F},            {"hyst_search_on", 28, 0x80, C::flag_one},
            {"rate_idx", 28, 0x7F},               {"av_hyst_idx", 29, 0xE0},           {"pavi_idx", 29, 0x1F},
            {"rr_up_idx", 30, 0xE0},              {"savi_idx", 30, 0x1F},              {"rr_slope_idx", 31, 0xF0},
            {"rr_down_idx", 31, 0x0F},            {"at_exit_idx", 32, 0xC0},           {"at_rate_idx", 32, 0x3F},
            {"autopol_on", 33, 0x80, C::flag_one}, {"av_hyst_search_on", 33, 0x40, C::flag_one},
            {"night_rate_idx", 33, 0x3F},         {"night_on", 34, 0x80, C::flag_one}, {"night_min_idx", 34, 0x60},
            {"night_hour", 34, 0x1F},             {"auto_day_on", 35, 0x80, C::flag_one}, {"day_min_idx", 35, 0x60},
            {"day_hour", 35, 0x1F},               {"am_v_on", 36, 0x80, C::flag_one},  {"ldmon_only_on", 36, 0x40, C::flag_one},
            {"pvc_on", 36, 0x20, C::flag_one},    {"vsp_on", 36, 0x10, C::flag_one},   {"ncap_on", 36, 0x08, C::flag_one},
            {"am_a_on", 36, 0x04, C::flag_one},   {"af_on", 36, 0x02, C::flag_one},    {"rdrop_on", 36, 0x01, C::flag_one},
            {"rdrop_dur_idx", 37, 0xE0},          {"rdrop_rate_idx", 37, 0x1F},        {"biv_on", 38, 0x80, C::flag_minus_one},
            {"mri_on", 38, 0x40, C::flag_minus_one}, {"rdrop_upper_idx", 38, 0x1F, C::less10},
            {"alv_delay_idx", 39, 0xE0},          {"rdrop_lower_idx", 39, 0x1F, C::less5},
            {"rdrop_det2_idx", 40, 0xE0},         {"rdrop_det1_idx", 40, 0x1F},        {"pw_lv_idx", 41, 0xF0},
            {"lv_only_on", 41, 0x08, C::flag_one}, {"lv_aux_code", 41, 0x07},          {"pol_lv_idx", 42, 0xC0},
            {"lv_first_on", 42, 0x20, C::flag_one}, {"amp_lv_idx", 42, 0x1F}};
  // A family no group accepts gets an empty list, so field_named then finds nothing for any name.
  return {};
}

// Takes the first entry with that exact name, so order in the table matters if a name occurs
// twice. The entry is returned as a copy because the list it came from ends with the call.
inline std::optional<Field> field_named(int family, const std::string& name) {
  for (const Field& f : fields_of(family))
    if (f.name == name) return f;
  return std::nullopt;
}

// The bits the programmed part of the image holds outside every value of the layout: none may
// change by a programming (status bits the implant sets are written 0 and stay so in the
// simulator's image).
inline std::vector<int> programmed_elements(int family) {
  // The result is whole element numbers, with no masks taken out: 7 programmed bytes give 19 to
  // 25. A caller that wants the bits outside the values has to combine this with the masks from
  // fields_of.
  const int n = family_row(family).programmed_bytes;
  std::vector<int> out;
  for (int e = 19; e < 19 + n; ++e) out.push_back(e);
  return out;
}

}  // namespace e2e::layout
