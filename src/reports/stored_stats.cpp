#include "reports/stored_stats.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "common/win1252.h"
#include "common/text_scramble.h"
#include "logs/command_log_format.h"
#include "logs/implant_file.h"
#include "logs/log_paths.h"
#include "reports/report_params.h"

namespace {

using Bytes = QByteArray;

std::uint8_t d(const Bytes& rec, int k) { return std::uint8_t(rec[60 + k]); }

// Counts are kept in 64 bits: a stored 32-bit count never overflows.
std::int64_t be(const Bytes& rec, int k, int n) {
  std::int64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | d(rec, k + i);
  return v;
}

QString time_text(const QString& text) {
  const qsizetype cr = text.indexOf(QLatin1Char('\r'));
  return cr < 0 ? QStringLiteral(" ") : text.mid(cr + 1);
}

void load_episodes(const Bytes& rec, ReportStats::Episodes& e) {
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

void load_plus(const Bytes& rec, int kind, ReportStats& s) {
  const QString text = unscramble_text(win1252::decode(rec.left(60)));
  switch (kind) {
    case 61:
      s.rate_stat_time_text = time_text(text);
      for (int i = 0; i < 5; ++i) {
        s.hist_ap[std::size_t(i)] = be(rec, 4 * i, 4);
        s.hist_as[std::size_t(i)] = be(rec, 20 + 4 * i, 4);
        s.hist_vp[std::size_t(i)] = be(rec, 40 + 4 * i, 4);
        s.hist_vs[std::size_t(i)] = be(rec, 60 + 4 * i, 4);
      }
      break;
    case 62:
      s.av_stat_time_text = time_text(text);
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
      s.other_stat_time_text = time_text(text);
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
  const int len = plus ? 189 : 149;
  if (!file.OPEN_log_file(st, kCommandLogExt, len, keep_path)) {
    file.close();
    return false;
  }
  // Whole entries only: a torn last entry is not read.
  const qint64 n = file.complete_records();
  bool ok = true;
  std::array<bool, 6> taken{};
  for (qint64 r = n; r >= 2; --r) {
    const Bytes rec = file.read_record(r);
    if (rec.size() != len) {
      ok = false;
      break;
    }
    const int kind = std::uint8_t(rec[len - 1]);
    if (!plus) {
      if (kind != 9) continue;
      for (int c = 0; c < 9; ++c) {
        const QString t = unscramble_text(win1252::decode(rec.mid(76 + 8 * c, 8)));
        stats.cnt[std::size_t(c)] = double(stat_counter_value(t));
      }
      break;
    }
    if (kind < 61 || kind > 66 || taken[std::size_t(kind - 61)]) continue;
    taken[std::size_t(kind - 61)] = true;
    load_plus(rec, kind, stats);
    if (std::all_of(taken.begin(), taken.end(), [](bool b) { return b; })) break;
  }
  file.close();
  return ok;
}
