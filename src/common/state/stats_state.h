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

// Episode slots of one kind (AT or AF): start and end, day/month/two-digit year, hour, minute.
struct EpisodeArrays {
  std::array<std::uint8_t, 12> start_day{}, start_month{}, start_year{}, start_hour{}, start_min{};
  std::array<std::uint8_t, 12> end_day{}, end_month{}, end_year{}, end_hour{}, end_min{};

  bool operator==(const EpisodeArrays&) const = default;
};

// The statistics of the four plus families.
struct StatCounts_N {
  std::array<std::int64_t, 5> hist_ap{}, hist_as{}, hist_vp{}, hist_vs{};
  // AS-VP, AS-VS, AP-VS, AP-VP.
  std::array<std::int64_t, 4> av_cnts{};
  std::array<int, 6> imp_trend_month{}, imp_trend_year{};
  // Raw bytes after a read; ohms once lead_imp_ohms has run on the element.
  std::array<int, 6> imp_a_trend{}, imp_v_trend{}, imp_lv_trend{};
  EpisodeArrays at_eps;
  EpisodeArrays af_eps;
  // Noise, noise pacing, PVC, AT, AF.
  std::array<std::int64_t, 5> other_cnts{};

  bool operator==(const StatCounts_N&) const = default;
};

struct StatsState : StatCounts, StatCounts_N {
  // While a stored entry is turned into grid rows: its date and time text.
  bool is_stat_replay = false;
  QString replay_date_txt;
  // Set by every print command on entry, cleared when a statistics page is composed.
  bool prn_to_printer = false;
};
