#pragma once
// Pacemaker families: the one place that knows family numbers. One row per family with the facts
// every layer needs (identification byte, group, programmed bytes, interrogation read), what only
// some families have (the features column), the battery cell, the serial letter, the panel layout
// and the titles; the serial-number variants; the identification rule's ranges. Everything else
// asks through the named predicates below (a test fails on a written-out family list anywhere
// else in src/). The codec, screen and log columns that need function pointers live in
// models/model_family.h, which takes its identity columns from here. Header-only and constexpr
// so that the other tables can take their columns from here.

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

// What only some families of a group have, one bit each (the features column).
enum FamilyFeature : unsigned {
  kOutput35V = 1u << 0,          // the 3.5 V output option (amp35 flags, three amplitude choices)
  kVdd = 1u << 1,                // VDD implant: the mode list starts at VDD
  kCrt = 1u << 2,                // CRT: a left-ventricular output
  kMriSetting = 1u << 3,         // the "MRI Safe" setting
  kRateSensor = 1u << 4,         // single chamber with a rate-response sensor: coded slope table,
                                 // long activity read, sensor current in the longevity estimate
  kAutoMeasure = 1u << 5,        // older family with Auto Measure: single chamber 9 (with rate
                                 // drop), dual chamber 24 (ventricular AM and AF detection)
  kFixedAmplitudes = 1u << 6,    // amplitude list of the whole design table, a few steps enabled
  kTopAmplitude = 1u << 7,       // ... and its top step enabled too
  kAmplitudeTo5V = 1u << 8,      // rate-responsive amplitude list that ends at 5.0 V
  kRefractoryFromRate = 1u << 9, // the atrial refractory period follows the basic rate
  kNoRateDropSwitch = 1u << 10,  // the rate-drop switch is never shown and does nothing
  kPlusRateResponse = 1u << 11,  // plus single chamber with the rate-responsive modes
};

// The branch of the main window's display update that lays the panel out for the family.
enum class PanelLayout {
  Unknown,          // no family (0) and the unknown model (1)
  Single,           // single chamber without the dual-chamber group: 2, 11
  SingleNoTachy,    // ... and without the anti-tachy frames: 3
  SinglePolarity,   // ... with the polarity column and a wrapped model label: 4
  Dual,             // 5, 7
  DualCrt,          // 6
  DualVdd,          // 8, 10
  SingleAm,         // 9
  DualRr,           // 12, 24
  SingleRrNoTachy,  // 13, 25
  SingleRr,         // 27, 29, 30
  PlusSingle,       // 16
  PlusRr,           // 19
  PlusCrt,          // 21
  PlusDual,         // 28
};

// The model label and the main window's caption for a family; `after_text29` puts string 29 in
// front of the caption. An empty label: the family has no titles of its own.
struct FamilyTitle {
  const char* label;
  const char* caption;
  bool after_text29;
};

struct FamilyIdentity {
  int model_code;
  int model_id;          // identification byte
  FamilyGroup group;
  int programmed_bytes;  // parameter bytes a programming request sends (param_buf 19 ..)
  int interrogation_op;  // operation of the interrogation request addressed by model_id
  int read_length;       // read length of that request
  int chambers;          // 2: atrial and ventricular channels (dual, VDD, CRT); 1: one channel
  int battery_cell;      // row of the longevity estimate's battery table
  const char* serial_letter;  // in front of the serial number (label, log name): "K", or ""
  PanelLayout layout;
  unsigned features;     // FamilyFeature bits
  FamilyTitle title;
};

// Every family, in code order.
// clang-format off
inline constexpr FamilyIdentity kFamilyIdentities[] = {
  // code id  group               bytes op  read chambers battery letter layout
  //   features
  //   title: model label, caption, caption after string 29
  {1,  14, FamilyGroup::Single,    7,  156, 9,  1, 1,  "",  PanelLayout::Unknown,
     0,
     {"", "", false}},
  {2,  14, FamilyGroup::Single,    7,  156, 9,  1, 1,  "",  PanelLayout::Single,
     0,
     {"Qorvane +", " Qorvane+ N5273+ / N5274+", true}},
  {3,  14, FamilyGroup::Single,    7,  156, 9,  1, 2,  "",  PanelLayout::SingleNoTachy,
     kFixedAmplitudes | kTopAmplitude,
     {"Qorvane V+", " Qorvane V+ N5287+ / N5288+ ", true}},
  {4,  14, FamilyGroup::Single,    7,  156, 9,  1, 5,  "",  PanelLayout::SinglePolarity,
     kFixedAmplitudes | kRefractoryFromRate,
     {"Belvoro /Qor-T/ Nimbrel+", " Belvoro/Qor-T/Nimbrel+", true}},
  {5,  6,  FamilyGroup::Dual,      11, 156, 12, 2, 13, "",  PanelLayout::Dual,
     0,
     {"Marvik", "Marvik N561+ Dual Chamber Pacemaker", false}},
  {6,  26, FamilyGroup::Dual,      11, 156, 12, 2, 0,  "",  PanelLayout::DualCrt,
     kCrt,
     {"Tesvora", "Tesvora  Cardiac Resynchronisation Therapy ", false}},
  {7,  7,  FamilyGroup::Dual,      11, 156, 12, 2, 13, "",  PanelLayout::Dual,
     kOutput35V,
     {"Marvik", "Marvik N561+ Dual Chamber Pacemaker", false}},
  {8,  8,  FamilyGroup::Dual,      11, 156, 12, 2, 14, "",  PanelLayout::DualVdd,
     kOutput35V | kVdd,
     {"Ruvel", "Ruvel N318+ VDD Multi programable Pacemaker", false}},
  {9,  46, FamilyGroup::Single,    12, 156, 14, 1, 4,  "",  PanelLayout::SingleAm,
     kAutoMeasure,
     {"Qorvane-AM", " Qorvane-AM (Auto Threshold Measure) ", false}},
  {10, 6,  FamilyGroup::Dual,      11, 156, 12, 2, 14, "",  PanelLayout::DualVdd,
     kVdd,
     {"Ruvel", "Ruvel N318+ VDD Multi programmable Pacemaker", false}},
  {11, 9,  FamilyGroup::SingleM,   10, 156, 12, 1, 3,  "",  PanelLayout::Single,
     0,
     {"Dovra", " Dovra ", true}},
  {12, 12, FamilyGroup::DualRR,    15, 28,  16, 2, 15, "",  PanelLayout::DualRr,
     0,
     {"Marvik-DR", "Marvik-DR Dual Chamber Rate Responsive Pacemaker", false}},
  {13, 13, FamilyGroup::SingleRR,  11, 28,  14, 1, 18, "",  PanelLayout::SingleRrNoTachy,
     kRateSensor,
     {"Nimbrel-R", "Nimbrel-R Single Chamber Pacemaker", false}},
  {16, 16, FamilyGroup::Plus,      24, 28,  25, 1, 16, "Q", PanelLayout::PlusSingle,
     0,
     {"Qorvane+", "Qorvane+ Single Chamber Pacemaker", false}},
  {19, 19, FamilyGroup::Plus,      24, 28,  25, 1, 16, "R", PanelLayout::PlusRr,
     kPlusRateResponse,
     {"Qorvane-R+", "Qorvane-R+ Single Chamber Rate Responsive Pacemaker", false}},
  {21, 21, FamilyGroup::Plus,      24, 28,  25, 2, 15, "W", PanelLayout::PlusCrt,
     kCrt,
     {"Tesvora+", "Tesvora+  Cardiac Resynchronisation Therapy ", false}},
  {24, 24, FamilyGroup::DualRR,    15, 28,  16, 2, 15, "",  PanelLayout::DualRr,
     kAutoMeasure,
     {"Marvik-DR", "Marvik-DR Dual Chamber Rate Responsive Pacemaker", false}},
  {25, 25, FamilyGroup::SingleRR,  11, 28,  14, 1, 16, "",  PanelLayout::SingleRrNoTachy,
     kMriSetting | kRateSensor | kNoRateDropSwitch,
     {"Qorvane-R", "Qorvane-R Single Chamber Rate Responsive Pacemaker", false}},
  {27, 27, FamilyGroup::SingleRR,  11, 28,  14, 1, 17, "",  PanelLayout::SingleRr,
     kMriSetting | kNoRateDropSwitch,
     {"Qorvane N5274", "Qorvane N5274 Single Chamber Pacemaker", false}},
  {28, 28, FamilyGroup::Plus,      24, 28,  25, 2, 15, "K", PanelLayout::PlusDual,
     0,
     {"Marvik-DR+", "Marvik-DR+ Dual Chamber Rate Responsive Pacemaker", false}},
  {29, 29, FamilyGroup::SingleRR,  11, 28,  14, 1, 18, "",  PanelLayout::SingleRr,
     kAmplitudeTo5V,
     {"Belvoro", "Belvoro Single Chamber Pacemaker", false}},
  {30, 30, FamilyGroup::SingleRR,  11, 28,  14, 1, 3,  "",  PanelLayout::SingleRr,
     0,
     {"Dovra", " Dovra ", true}},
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
  return i < 0 ? FamilyIdentity{0, 0, FamilyGroup::None, 0, 0, 0, 0, -1, "", PanelLayout::Unknown,
                                0, {"", "", false}}
               : kFamilyIdentities[i];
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
constexpr bool has_feature(int model_code, unsigned feature) {
  return (family_row(model_code).features & feature) != 0;
}
// The 3.5 V output option (amp35 flags, three amplitude choices): 7 and 8.
constexpr bool has_35v_output(int model_code) { return has_feature(model_code, kOutput35V); }
// The VDD implants of the dual group (their mode list starts at VDD): 8 and 10.
constexpr bool is_vdd_family(int model_code) { return has_feature(model_code, kVdd); }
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
constexpr bool is_crt_family(int model_code) { return has_feature(model_code, kCrt); }
// ... split by group: the older CRT implant of the dual group (6), the plus one (21).
constexpr bool is_dual_crt_family(int model_code) {
  return is_crt_family(model_code) && is_dual_family(model_code);
}
constexpr bool is_plus_crt_family(int model_code) {
  return is_crt_family(model_code) && is_plus_family(model_code);
}
// The single-chamber rate-responsive implants with the "MRI Safe" setting: 25 and 27.
constexpr bool has_mri_setting(int model_code) { return has_feature(model_code, kMriSetting); }
// The implants whose parameter image carries the "MRI Safe" mode: dual-chamber rate responsive
// (12, 24), the plus families (16, 19, 21, 28), and 25 and 27.
constexpr bool has_mri_mode(int model_code) {
  return is_dual_rr_or_plus_family(model_code) || has_mri_setting(model_code);
}
// The single-chamber implants with a rate-response sensor (13 and 25): the slope held as a code
// of the slope table, the long activity read, the sensor's current in the longevity estimate.
constexpr bool has_rate_sensor(int model_code) { return has_feature(model_code, kRateSensor); }
constexpr bool has_coded_rr_slope(int model_code) { return has_rate_sensor(model_code); }
// The single-chamber implant with Auto Measure and rate drop: 9.
constexpr bool is_single_am_family(int model_code) {
  return has_feature(model_code, kAutoMeasure) && family_group(model_code) == FamilyGroup::Single;
}
// The dual-chamber rate-responsive implant with ventricular Auto Measure and AF detection (24):
// its own image bits, statistics counts, marker code and amplitude range.
constexpr bool is_dual_rr_am_family(int model_code) {
  return has_feature(model_code, kAutoMeasure) && is_dual_rr_family(model_code);
}
// Single chamber, model M: 11 (its own image layout, battery and impedance formulas).
constexpr bool is_single_m_family(int model_code) {
  return family_group(model_code) == FamilyGroup::SingleM;
}
// The Auto Measure options dialog behind the AM button: the plus families and 24.
constexpr bool has_am_options_dialog(int model_code) {
  return is_plus_family(model_code) || is_dual_rr_am_family(model_code);
}
// Amplitude picker of the whole design table with a few steps enabled (3, 4); 3 also the top one.
constexpr bool has_fixed_amplitudes(int model_code) {
  return has_feature(model_code, kFixedAmplitudes);
}
constexpr bool has_top_fixed_amplitude(int model_code) {
  return has_feature(model_code, kTopAmplitude);
}
// Rate-responsive amplitude list that ends at index 31 (5.0 V) instead of 35: 29.
constexpr bool has_amplitudes_to_5v(int model_code) {
  return has_feature(model_code, kAmplitudeTo5V);
}
// Family 4 sets the atrial refractory period from the basic rate.
constexpr bool has_refractory_from_rate(int model_code) {
  return has_feature(model_code, kRefractoryFromRate);
}
// 25 and 27 never show the rate-drop switch; a click on it does nothing.
constexpr bool has_no_rate_drop_switch(int model_code) {
  return has_feature(model_code, kNoRateDropSwitch);
}
// The plus single-chamber implant with the rate-responsive modes: 19 (16 has none).
constexpr bool is_plus_rr_family(int model_code) {
  return has_feature(model_code, kPlusRateResponse);
}

// The unknown model: identification byte 14 with a serial number above 50000. It has a row (for
// its decoders and log folder) but no nominal set, no screen and nothing to program.
inline constexpr int kUnknownModelFamily = 1;
constexpr bool is_unknown_model(int model_code) { return model_code == kUnknownModelFamily; }

// Row of the longevity estimate's battery table; -1 for no family.
constexpr int battery_cell(int model_code) { return family_row(model_code).battery_cell; }
// Letter in front of the serial number (serial label, log names): K 28, W 21, R 19, Q 16.
constexpr const char* family_serial_letter(int model_code) {
  return family_row(model_code).serial_letter;
}
constexpr PanelLayout panel_layout(int model_code) { return family_row(model_code).layout; }

// Serial-number variants: implants of one family whose serial number lies in a range behave
// differently in a few named ways. Bounds inclusive.
enum class SerialVariant {
  AutoPolaritySeries,  // 9, serials 9000..9050: the rate-drop flag is the automatic polarity
                       // switch; rate lists to 64, sensitivity lists by the chamber sensed
  FineSensitivity,     // 25 below 3390: sensitivity in 0.4 mV steps, no "AM" in the log name
  SummedStepFrame,     // 25, serials 1000..1999: the threshold step frame carries a check sum
  DovraTitle,          // 2, serials 12000..19999: titled "Dovra"
  QorvanePlusTitle,    // 11, serials 15000..19999: titled "Qorvane +"
};
struct SerialVariantRow {
  int model_code;
  int first_serial;
  int last_serial;
  SerialVariant variant;
  FamilyTitle title;  // replaces the family's titles when its label is not empty
};
// clang-format off
inline constexpr SerialVariantRow kSerialVariants[] = {
  {9,   9000,  9050, SerialVariant::AutoPolaritySeries, {"", "", false}},
  {25,     0,  3389, SerialVariant::FineSensitivity,    {"", "", false}},
  {25,  1000,  1999, SerialVariant::SummedStepFrame,    {"", "", false}},
  {2,  12000, 19999, SerialVariant::DovraTitle,         {"Dovra", " Dovra", true}},
  {11, 15000, 19999, SerialVariant::QorvanePlusTitle,
   {"Qorvane +", " Qorvane+ N5273+ / N5274+", true}},
};
// clang-format on

// Whether the implant of this family and serial number is of the variant. The serial number is
// the implant's own (serial_no; 65535 when none is in hand), never a caption.
constexpr bool has_variant(int model_code, int serial_no, SerialVariant v) {
  for (const auto& r : kSerialVariants)
    if (r.variant == v && r.model_code == model_code && serial_no >= r.first_serial &&
        serial_no <= r.last_serial)
      return true;
  return false;
}
// The label and caption of the family, or of its serial variant.
constexpr FamilyTitle family_title(int model_code, int serial_no) {
  for (const auto& r : kSerialVariants)
    if (r.model_code == model_code && serial_no >= r.first_serial && serial_no <= r.last_serial &&
        r.title.label[0] != '\0')
      return r.title;
  return family_row(model_code).title;
}

// Identification: the family of an implant from its identification byte and serial number.
// Byte 14 is shared by several families told apart by serial-number ranges (bounds exclusive,
// tested in order, a serial on no range names no family), byte 6 by two; every other byte that
// a row carries names that row's family.
inline constexpr int kWunoModelId = 5;  // answers as "Wuno": no family at interrogation
inline constexpr int kSharedSingleModelId = 14;
inline constexpr int kNoSerialBound = -1;
struct SerialRange {
  int model_id;
  int above;  // serial > above (kNoSerialBound: no lower bound)
  int below;  // serial < below (kNoSerialBound: no upper bound)
  int model_code;
};
// clang-format off
inline constexpr SerialRange kIdentificationRanges[] = {
  {14, 50000, kNoSerialBound, kUnknownModelFamily},
  {14,  8000,  9999,  9},
  {14, 10000, 20000,  2},
  {14, kNoSerialBound, 8000, 2},
  {14, 20000, 30000,  3},
  {14, 30000, 40000,  4},
  {6,  41000, 42000, 10},
  {6,  kNoSerialBound, kNoSerialBound, 5},
};
// clang-format on
// Identification byte 46 (family 9's own) read from a command log names family 9 only below this
// serial number.
inline constexpr int kAmLogSerialLimit = 10000;

constexpr bool in_serial_range(const SerialRange& r, int serial_no) {
  return (r.above == kNoSerialBound || serial_no > r.above) &&
         (r.below == kNoSerialBound || serial_no < r.below);
}
// Whether the byte is shared by families told apart by serial number (6 and 14).
constexpr bool id_by_serial_range(int model_id) {
  for (const auto& r : kIdentificationRanges)
    if (r.model_id == model_id) return true;
  return false;
}
// The family of an identification byte and serial number; 0 when none (also for byte 5).
constexpr int family_of_id(int model_id, int serial_no) {
  if (id_by_serial_range(model_id)) {
    for (const auto& r : kIdentificationRanges)
      if (r.model_id == model_id && in_serial_range(r, serial_no)) return r.model_code;
    return 0;
  }
  for (const auto& f : kFamilyIdentities)
    if (f.model_id == model_id) return f.model_code;
  return 0;
}
// Identification bytes the application knows: every row's, and 5.
constexpr bool is_known_model_id(int model_id) {
  if (model_id == kWunoModelId) return true;
  for (const auto& f : kFamilyIdentities)
    if (f.model_id == model_id) return true;
  return false;
}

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
