#pragma once
// The statistics a report prints, loaded from the implant's command log (the latest stored
// statistics entry of each kind) rather than read from the implant.

#include <QString>
#include <array>
#include <cstdint>

#include "common/lead_impedance.h"
#include "common/program_state.h"

class ImplantFile;

struct ReportStats {
  // The nine counters of the older families: pace, noise, noise pacing, extra systoles, sensed
  // below 80, 80..100, 100..120, 120..140, above 140 per minute.
  std::array<double, 9> cnt{};
  enum { Pace, Noise, NoisePace, ExtraSys, Lt80, R80_100, R100_120, R120_140, Gt140 };
  // The log holds a counter read of the older families: zeros are counts, not the absence of one.
  bool counts_read = false;
  // Counters whose stored field holds no count (damaged): printed as damaged, never as a count.
  std::array<bool, 9> cnt_damaged{};

  // The plus families.
  std::array<std::int64_t, 5> hist_ap{}, hist_as{}, hist_vp{}, hist_vs{};
  std::array<std::int64_t, 4> av_cnts{};  // AS-VP, AS-VS, AP-VS, AP-VP
  std::array<int, 6> imp_trend_month{}, imp_trend_year{};
  std::array<int, 6> imp_a_trend{}, imp_v_trend{}, imp_lv_trend{};  // ohms after loading
  struct Episodes {
    std::array<std::uint8_t, 12> start_day{}, start_month{}, start_year{}, start_hour{},
        start_min{}, end_day{}, end_month{}, end_year{}, end_hour{}, end_min{};
  };
  Episodes at, af;
  std::array<std::int64_t, 5> other_cnts{};  // noise, noise pacing, PVC, AT, AF
  QString rate_stat_time_text, av_stat_time_text, other_stat_time_text;
  // The plus families' pages the log holds a read of (kinds 61..66): a page never read prints
  // no zeros as if counted.
  std::array<bool, 6> page_read{};
  bool read_page(int kind) const { return kind >= 61 && kind <= 66 && page_read[std::size_t(kind - 61)]; }

  // A statistics reset (confirmed, or of unknown outcome) the log records after the latest read of
  // the counts: those counts are no counts the implant holds now. What the document prints in
  // their place; empty when no reset came after the read.
  QString reset_notice;
  // The plus families' pages whose counts such a reset cleared (the lead impedance trend is no
  // counter: it stays).
  std::array<bool, 6> page_reset{};
  // What stands in place of the page `kind` (61..66) or, with 0, of the older families' counts:
  // the reset notice where a reset cleared them, else `not_read`.
  QString missing_text(int kind, const QString& not_read) const {
    const bool reset = kind == 0 ? !reset_notice.isEmpty()
                                 : kind >= 61 && kind <= 66 && page_reset[std::size_t(kind - 61)];
    return reset ? reset_notice : not_read;
  }
};

// Fills stats from the latest statistics entries of the implant's command log (path kept when
// keep_path). stats is cleared first: a kind without an entry in this log stays empty (zero).
// False when the log could not be opened or read (what was loaded before the failure stays).
bool load_stored_stat_counts(ProgramState& st, ImplantFile& file, bool keep_path, ReportStats& stats);
