#include "reports/stored_stats.h"

#include <algorithm>
#include <cmath>

#include "reports/report_params.h"
#include "stats/stat_log_entries.h"
#include "stats/stats_log_file.h"

namespace {

// The data bytes of a stored entry.
using Data = std::array<std::uint8_t, 128>;

std::uint8_t d(const Data& rec, int k) { return rec[std::size_t(k)]; }

// Counts are kept in 64 bits: a stored 32-bit count never overflows.
std::int64_t be(const Data& rec, int k, int n) {
  std::int64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | d(rec, k + i);
  return v;
}

void load_episodes(const Data& rec, ReportStats::Episodes& e) {
  for (int i = 0; i < 12; ++i) {
    e.start_day[std::size_t(i)] = d(rec, i);
    e.start_month[std::size_t(i)] = d(rec, 12 + i);
    e.start_year[std::size_t(i)] = d(rec, 24 + i);
    e.start_hour[std::size_t(i)] = d(rec, 36 + i);
    e.start_min[std::size_t(i)] = d(rec, 48 + i);
    e.end_day[std::size_t(i)] = d(rec, 60 + i);
    e.end_month[std::size_t(i)] = d(rec, 72 + i);
    e.end_year[std::size_t(i)] = d(rec, 84 + i);
    e.end_hour[std::size_t(i)] = d(rec, 96 + i);
    e.end_min[std::size_t(i)] = d(rec, 108 + i);
  }
}

void load_plus(const PlusStatEntry& e, ReportStats& s) {
  const Data& rec = e.data;
  switch (e.kind) {
    case 61:
      s.rate_stat_time_text = e.date_txt;
      for (int i = 0; i < 5; ++i) {
        s.hist_ap[std::size_t(i)] = be(rec, 4 * i, 4);
        s.hist_as[std::size_t(i)] = be(rec, 20 + 4 * i, 4);
        s.hist_vp[std::size_t(i)] = be(rec, 40 + 4 * i, 4);
        s.hist_vs[std::size_t(i)] = be(rec, 60 + 4 * i, 4);
      }
      break;
    case 62:
      s.av_stat_time_text = e.date_txt;
      for (int i = 0; i < 4; ++i) s.av_cnts[std::size_t(i)] = be(rec, 4 * i, 4);
      break;
    case 63:
      for (int i = 0; i < 6; ++i) {
        const auto u = std::size_t(i);
        s.imp_trend_month[u] = d(rec, 5 * i);
        s.imp_trend_year[u] = d(rec, 5 * i + 1);
        s.imp_a_trend[u] = lead_imp_ohms(d(rec, 5 * i + 2));
        s.imp_v_trend[u] = lead_imp_ohms(d(rec, 5 * i + 3));
        s.imp_lv_trend[u] = lead_imp_ohms(d(rec, 5 * i + 4));
      }
      break;
    case 64:
      load_episodes(rec, s.at);
      break;
    case 65:
      load_episodes(rec, s.af);
      break;
    case 66:
      s.other_stat_time_text = e.date_txt;
      s.other_cnts[0] = be(rec, 0, 2);
      s.other_cnts[1] = be(rec, 2, 4);
      s.other_cnts[2] = be(rec, 6, 3);
      s.other_cnts[3] = be(rec, 9, 3);
      s.other_cnts[4] = be(rec, 12, 3);  // AF, stored by the statistics read beside AT
      break;
    default:
      break;
  }
}

}  // namespace

bool Load_Stat_Counts(ProgramState& st, ImplantFile& file, bool keep_path, ReportStats& stats) {
  // What this implant's log does not hold is shown as nothing: never another implant's or an
  // earlier read's counts.
  stats = ReportStats{};
  const bool plus = is_plus_family(st.model_code);
  QString error;
  const std::optional<QByteArray> log = read_statistics_log(
      st, file, plus ? kPlusRecordLength : kOlderRecordLength, keep_path, error);
  if (!log) return false;
  if (!plus) {
    // The latest counter read.
    const std::vector<OlderStatEntry> entries = older_stat_entries(*log);
    if (entries.empty()) return true;
    const StatCounts& c = entries.back().counts;
    const std::int64_t counts[9] = {c.cnt_pace,         c.cnt_noise,        c.cnt_noise_pace,
                                    c.cnt_extra_sys,    c.cnt_sens_lt80,    c.cnt_sens_80_100,
                                    c.cnt_sens_100_120, c.cnt_sens_120_140, c.cnt_sens_gt140};
    for (int k = 0; k < 9; ++k) stats.cnt[std::size_t(k)] = double(counts[k]);
    return true;
  }
  // The latest entry of each kind.
  const std::vector<PlusStatEntry> entries = plus_stat_entries(*log);
  std::array<bool, 6> taken{};
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    bool& done = taken[std::size_t(e->kind - 61)];
    if (done) continue;
    done = true;
    load_plus(*e, stats);
  }
  return true;
}
