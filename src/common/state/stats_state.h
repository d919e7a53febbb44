#pragma once
// Statistics values shared by the statistics windows and the report, and the replay state of
// the statistics windows.
//
// Counters are held 64 bits wide: the implant's fields are unsigned (up to 40 bits, and the
// single-chamber pace count is a sum of five 32-bit fields), so a large count is shown as it
// is instead of failing the read.

#include <QString>
#include <array>
#include <cstdint>

// The nine counters of the older families. The dual-chamber families keep other counts in the
// same variables (see stats/older_layout.h).
struct StatCounts {
  std::int64_t cnt_pace = 0;
  std::int64_t cnt_noise = 0;
  std::int64_t cnt_noise_pace = 0;
  std::int64_t cnt_extra_sys = 0;
  std::int64_t cnt_sens_lt80 = 0;
  std::int64_t cnt_sens_80_100 = 0;
  std::int64_t cnt_sens_100_120 = 0;
  std::int64_t cnt_sens_120_140 = 0;
  std::int64_t cnt_sens_gt140 = 0;

  bool operator==(const StatCounts&) const = default;
};

// Twelve episode slots of one field.
using EpisodeSlots = std::array<std::uint8_t, 12>;

// The other counters of the plus families: noise, noise pacing, PVC, AT, AF.
using OtherCounts = std::array<std::int64_t, 5>;

// The statistics of the four plus families.
struct StatCounts_N {
  std::array<std::int64_t, 5> hist_ap{}, hist_as{}, hist_vp{}, hist_vs{};
  // AS-VP, AS-VS, AP-VS, AP-VP.
  std::array<std::int64_t, 4> av_cnts{};
  std::array<int, 6> imp_trend_month{}, imp_trend_year{};
  // Raw bytes after a read; ohms once lead_imp_ohms has run on the element.
  std::array<int, 6> imp_a_trend{}, imp_v_trend{}, imp_lv_trend{};
  // Stored AT and AF episodes: start and end day, month, two-digit year, hour and minute of
  // each of the 12 slots.
  EpisodeSlots at_start_day{}, at_start_month{}, at_start_year{}, at_start_hour{}, at_start_min{};
  EpisodeSlots at_end_day{}, at_end_month{}, at_end_year{}, at_end_hour{}, at_end_min{};
  EpisodeSlots af_start_day{}, af_start_month{}, af_start_year{}, af_start_hour{}, af_start_min{};
  EpisodeSlots af_end_day{}, af_end_month{}, af_end_year{}, af_end_hour{}, af_end_min{};
  OtherCounts other_cnts{};

  bool operator==(const StatCounts_N&) const = default;
};

// The ten arrays of one kind of episode (AT or AF), by reference.
struct EpisodeArrays {
  EpisodeSlots &start_day, &start_month, &start_year, &start_hour, &start_min;
  EpisodeSlots &end_day, &end_month, &end_year, &end_hour, &end_min;

  void clear() {
    for (EpisodeSlots* a : {&start_day, &start_month, &start_year, &start_hour, &start_min,
                            &end_day, &end_month, &end_year, &end_hour, &end_min})
      a->fill(0);
  }
  bool empty() const {
    for (const EpisodeSlots* a : {&start_day, &start_month, &start_year, &start_hour, &start_min,
                                  &end_day, &end_month, &end_year, &end_hour, &end_min})
      for (std::uint8_t v : *a)
        if (v) return false;
    return true;
  }
};

inline EpisodeArrays at_episodes(StatCounts_N& s) {
  return {s.at_start_day, s.at_start_month, s.at_start_year, s.at_start_hour, s.at_start_min,
          s.at_end_day,   s.at_end_month,   s.at_end_year,   s.at_end_hour,   s.at_end_min};
}
inline EpisodeArrays af_episodes(StatCounts_N& s) {
  return {s.af_start_day, s.af_start_month, s.af_start_year, s.af_start_hour, s.af_start_min,
          s.af_end_day,   s.af_end_month,   s.af_end_year,   s.af_end_hour,   s.af_end_min};
}

struct StatsState : StatCounts, StatCounts_N {
  // While a stored entry is turned into grid rows: its date and time text.
  bool is_stat_replay = false;
  QString replay_date_txt;
  // Set by every print command on entry, cleared when a statistics page is composed.
  bool prn_to_printer = false;
  // The 128 data bytes of the statistics entry a plus tab read writes: each page read at its
  // offset in the entry, zero elsewhere. Filled and emptied by that one read; the implant's
  // parameter image is never used for them.
  std::array<std::uint8_t, 128> stat_entry_data{};
};
