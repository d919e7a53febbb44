#include "reports/stored_stats.h"

#include "common/families.h"
#include "common/lang_strings.h"
#include "reports/report_params.h"
#include "stats/stat_log_entries.h"
#include "stats/stat_protocol.h"
#include "stats/stats_log_file.h"

namespace {

void copy_episodes(const EpisodeArrays& from, ReportStats::Episodes& to) {
  to.start_day = from.start_day;
  to.start_month = from.start_month;
  to.start_year = from.start_year;
  to.start_hour = from.start_hour;
  to.start_min = from.start_min;
  to.end_day = from.end_day;
  to.end_month = from.end_month;
  to.end_year = from.end_year;
  to.end_hour = from.end_hour;
  to.end_min = from.end_min;
}

// The values of one stored entry, decoded as the statistics replay decodes them.
void load_plus(const PlusStatEntry& e, ReportStats& s) {
  StatCounts_N n;
  if (!decode_stat_entry(e.data, e.kind, n)) return;
  if (e.kind >= 61 && e.kind <= 66) s.page_read[std::size_t(e.kind - 61)] = true;
  switch (e.kind) {
    case 61:
      s.rate_stat_time_text = e.date_txt;
      s.hist_ap = n.hist_ap;
      s.hist_as = n.hist_as;
      s.hist_vp = n.hist_vp;
      s.hist_vs = n.hist_vs;
      break;
    case 62:
      s.av_stat_time_text = e.date_txt;
      s.av_cnts = n.av_cnts;
      break;
    case 63:
      for (int j = 0; j < 6; ++j) lead_imp_ohms(n, j);
      s.imp_trend_month = n.imp_trend_month;
      s.imp_trend_year = n.imp_trend_year;
      s.imp_a_trend = n.imp_a_trend;
      s.imp_v_trend = n.imp_v_trend;
      s.imp_lv_trend = n.imp_lv_trend;
      break;
    case 64:
      copy_episodes(at_episodes(n), s.at);
      break;
    case 65:
      copy_episodes(af_episodes(n), s.af);
      break;
    case 66:
      s.other_stat_time_text = e.date_txt;
      s.other_cnts = n.other_cnts;  // AF, stored by the statistics read beside AT, included
      break;
  }
}

}  // namespace

bool load_stored_stat_counts(ProgramState& st, ImplantFile& file, bool keep_path, ReportStats& stats) {
  // What this implant's log does not hold is shown as nothing: never another implant's or an
  // earlier read's counts.
  stats = ReportStats{};
  const bool plus = is_plus_family(st.model_code);
  QString error;
  const std::optional<QByteArray> log = read_statistics_log(
      st, file, plus ? kPlusRecordLength : kOlderRecordLength, keep_path, error);
  if (!log) return false;
  // A reset after a read: the implant has cleared (or may have cleared) what that read counted.
  constexpr int kTextResetOk = 166;
  const StoredStatReset reset = latest_stat_reset(*log, plus ? kPlusRecordLength : kOlderRecordLength,
                                                  load_lang_string(st, kTextResetOk));
  if (!plus) {
    // The latest counter read.
    const std::vector<OlderStatEntry> entries = older_stat_entries(*log);
    if (reset.record > 0 && (entries.empty() || entries.back().record < reset.record)) {
      stats.reset_notice = stat_reset_notice(reset);
      return true;
    }
    if (entries.empty()) return true;
    // The report's counters are in the order the entry stores them.
    const OlderStatEntry& latest = entries.back();
    for (std::size_t k = 0; k < 9; ++k) {
      stats.cnt[k] = double(latest.counts.*kStoredCounters[k]);
      stats.cnt_damaged[k] = latest.damaged[k];
    }
    stats.counts_read = true;
    return true;
  }
  // The latest entry of each kind.
  const std::vector<PlusStatEntry> entries = plus_stat_entries(*log);
  std::array<bool, 6> taken{};
  constexpr int kImpedanceTrendKind = 63;
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    bool& done = taken[std::size_t(e->kind - 61)];
    if (done) continue;
    done = true;
    // A counts page read before the reset counts nothing the implant holds now.
    if (e->kind != kImpedanceTrendKind && e->record < reset.record) continue;
    load_plus(*e, stats);
  }
  if (reset.record > 0) {
    stats.reset_notice = stat_reset_notice(reset);
    for (int kind = 61; kind <= 66; ++kind)
      if (kind != kImpedanceTrendKind && !stats.read_page(kind)) stats.page_reset[std::size_t(kind - 61)] = true;
  }
  return true;
}
