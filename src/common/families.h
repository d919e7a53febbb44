#pragma once
// Pacemaker families: the facts every layer needs about a family code (identification byte,
// group, how many parameter bytes programming sends, how the interrogation reads it) and the
// group predicates. The codec, screen and log columns live in models/model_family.h, which
// refers to these rows; nothing else keeps its own list of family numbers. Header-only and
// constexpr so that the other tables can take their columns from here.

#include <cstddef>
#include <iterator>
#include <optional>
#include <span>

// Families that share one parameter-image layout and decoder.
enum class FamilyGroup {
  None,      // 0 and every code outside the table
  Single,    // single chamber: 1, 2, 3, 4, 9
  SingleM,   // single chamber, model M: 11 (its own image layout)
  Dual,      // dual chamber, VDD and CRT: 5, 6, 7, 8, 10
  DualRR,    // dual chamber rate responsive: 12, 24
  SingleRR,  // single chamber rate responsive: 13, 25, 27, 29, 30
  Plus,      // the four plus families: 16, 19, 21, 28
};

struct FamilyIdentity {
  int model_code;
  int model_id;          // identification byte
  FamilyGroup group;
  int programmed_bytes;  // parameter bytes a programming request sends (param_buf 19 ..)
  int interrogation_op;  // operation of the interrogation request addressed by model_id
  int read_length;       // read length of that request
  int chambers;          // 2: atrial and ventricular channels (dual, VDD, CRT); 1: one channel
};

// Every family, in code order.
// clang-format off
inline constexpr FamilyIdentity kFamilyIdentities[] = {
  // code id  group                bytes op   read chambers
  {1,  14, FamilyGroup::Single,    7,  156,  9, 1},
  {2,  14, FamilyGroup::Single,    7,  156,  9, 1},
  {3,  14, FamilyGroup::Single,    7,  156,  9, 1},
  {4,  14, FamilyGroup::Single,    7,  156,  9, 1},
  {5,   6, FamilyGroup::Dual,      11, 156, 12, 2},
  {6,  26, FamilyGroup::Dual,      11, 156, 12, 2},
  {7,   7, FamilyGroup::Dual,      11, 156, 12, 2},
  {8,   8, FamilyGroup::Dual,      11, 156, 12, 2},
  {9,  46, FamilyGroup::Single,    12, 156, 14, 1},
  {10,  6, FamilyGroup::Dual,      11, 156, 12, 2},
  {11,  9, FamilyGroup::SingleM,   10, 156, 12, 1},
  {12, 12, FamilyGroup::DualRR,    15,  28, 16, 2},
  {13, 13, FamilyGroup::SingleRR,  11,  28, 14, 1},
  {16, 16, FamilyGroup::Plus,      24,  28, 25, 1},
  {19, 19, FamilyGroup::Plus,      24,  28, 25, 1},
  {21, 21, FamilyGroup::Plus,      24,  28, 25, 2},
  {24, 24, FamilyGroup::DualRR,    15,  28, 16, 2},
  {25, 25, FamilyGroup::SingleRR,  11,  28, 14, 1},
  {27, 27, FamilyGroup::SingleRR,  11,  28, 14, 1},
  {28, 28, FamilyGroup::Plus,      24,  28, 25, 2},
  {29, 29, FamilyGroup::SingleRR,  11,  28, 14, 1},
  {30, 30, FamilyGroup::SingleRR,  11,  28, 14, 1},
};
// clang-format on

inline constexpr std::span<const FamilyIdentity> family_identities() { return kFamilyIdentities; }

// The row of a family code: its index, -1 for 0 and every code outside the table. The lookups
// below go by index, not by a pointer tested for null, so that they stay constant expressions
// also in the sanitizer build.
constexpr int family_index(int model_code) {
  for (std::size_t i = 0; i < std::size(kFamilyIdentities); ++i)
    if (kFamilyIdentities[i].model_code == model_code) return int(i);
  return -1;
}
// A copy of the row; model code 0 and no group for a code outside the table.
constexpr FamilyIdentity family_row(int model_code) {
  const int i = family_index(model_code);
  return i < 0 ? FamilyIdentity{0, 0, FamilyGroup::None, 0, 0, 0, 0} : kFamilyIdentities[i];
}
// The row of a family code; nullptr for 0 and every code outside the table.
inline const FamilyIdentity* family_identity(int model_code) {
  const int i = family_index(model_code);
  return i < 0 ? nullptr : &kFamilyIdentities[i];
}

constexpr FamilyGroup family_group(int model_code) { return family_row(model_code).group; }

// Group predicates.
constexpr bool is_old_single_family(int model_code) {  // 1, 2, 3, 4, 9, 11
  const FamilyGroup g = family_group(model_code);
  return g == FamilyGroup::Single || g == FamilyGroup::SingleM;
}
constexpr bool is_dual_family(int model_code) {  // 5, 6, 7, 8, 10
  return family_group(model_code) == FamilyGroup::Dual;
}
constexpr bool is_dual_rr_family(int model_code) {  // 12, 24
  return family_group(model_code) == FamilyGroup::DualRR;
}
constexpr bool is_single_rr_family(int model_code) {  // 13, 25, 27, 29, 30
  return family_group(model_code) == FamilyGroup::SingleRR;
}
constexpr bool is_plus_family(int model_code) {  // 16, 19, 21, 28
  return family_group(model_code) == FamilyGroup::Plus;
}
// Dual-chamber rate responsive or plus: the families with the newer mode coding.
constexpr bool is_dual_rr_or_plus_family(int model_code) {
  return is_dual_rr_family(model_code) || is_plus_family(model_code);
}
// Families with an atrial and a ventricular channel: dual, VDD and CRT, dual rate responsive, and
// the plus families 21 and 28.
constexpr bool is_two_chamber_family(int model_code) {
  return family_row(model_code).chambers == 2;
}
// The older two-chamber families: dual, VDD and CRT, and dual rate responsive.
constexpr bool is_old_two_chamber_family(int model_code) {
  return is_two_chamber_family(model_code) && !is_plus_family(model_code);
}
// The plus families split by chambers: single chamber 16, 19; dual chamber (and CRT) 21, 28.
constexpr bool is_plus_single_family(int model_code) {
  return is_plus_family(model_code) && !is_two_chamber_family(model_code);
}
constexpr bool is_plus_dual_family(int model_code) {
  return is_plus_family(model_code) && is_two_chamber_family(model_code);
}

// Features that only some families of a group have, named by what they mean.
// The 3.5 V output option (amp35 flags, three amplitude choices): 7 and 8.
constexpr bool has_35v_output(int model_code) { return model_code == 7 || model_code == 8; }
// The VDD implants of the dual group (their mode list starts at VDD): 8 and 10.
constexpr bool is_vdd_family(int model_code) { return model_code == 8 || model_code == 10; }
// The two dual implants of identification byte 6 (5 and 10, told apart by serial number): the
// older electronics, with their own pulse-width steps, battery formula and impedance table.
constexpr bool is_id6_dual_family(int model_code) {
  const FamilyIdentity f = family_row(model_code);
  return f.group == FamilyGroup::Dual && f.model_id == 6;
}
// Twelve pulse widths 0.122 to 1.464 ms, the field holding 15 - index: 5 and 10.
constexpr bool has_twelve_pulse_widths(int model_code) { return is_id6_dual_family(model_code); }
// Fifteen pulse widths 0.1 to 1.5 ms, the field holding the index: 6, 7 and 8.
constexpr bool has_fifteen_pulse_widths(int model_code) {
  return is_dual_family(model_code) && !has_twelve_pulse_widths(model_code);
}
// The CRT implants with a left-ventricular output: 6 and 21.
constexpr bool is_crt_family(int model_code) { return model_code == 6 || model_code == 21; }
// The "MRI Safe" setting: 25 and 27.
constexpr bool has_mri_setting(int model_code) { return model_code == 25 || model_code == 27; }
// The rate-response slope held as a code of the slope table: 13 and 25.
constexpr bool has_coded_rr_slope(int model_code) { return model_code == 13 || model_code == 25; }

// Parameter bytes programming sends for the family; 0 for no family.
constexpr int programmed_byte_count(int model_code) {
  return family_row(model_code).programmed_bytes;
}

// Command-log record length: the plus families keep 189-byte entries, every other family 149.
constexpr int log_record_length(int model_code) { return is_plus_family(model_code) ? 189 : 149; }

// Interrogation request for an identification byte: operation and read length; nullopt for a
// byte no family takes.
struct InterrogationRead {
  int operation;
  int read_length;
};
constexpr std::optional<InterrogationRead> interrogation_read(int model_id) {
  // Every family of one identification byte reads alike, so the first row answers.
  for (const auto& f : kFamilyIdentities)
    if (f.model_id == model_id) return InterrogationRead{f.interrogation_op, f.read_length};
  return std::nullopt;
}
