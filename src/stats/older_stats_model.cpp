#include "stats/older_stats_model.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "common/families.h"
#include "common/numbers.h"
#include "common/text_scramble.h"
#include "stats/stat_log_entries.h"
#include "stats/stat_protocol.h"
#include "stats/print_refusal.h"

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString plain(std::int64_t v) { return QString::number(v); }
double cell_value(const StatGrid& g, int r, int c) { return num::val(g.cell(r, c).toStdString()); }

// Label forms: "t" trimmed then "%", "b" blank-led then "%", "s" blank-led then " %".
QString label_text(double pct, const QString& form) {
  if (form == "t") return q(num::cstr(pct)) + "%";
  if (form == "s") return q(num::str(pct)) + " %";
  return q(num::str(pct)) + "%";
}

// The grid column of each counter, per layout: a row is written from the counters and read back
// into them by the same table. The single layout's column 3 is the sensed total, no counter.
struct CounterColumn {
  std::int64_t StatCounts::*counter;
  int column;
};
constexpr CounterColumn kDualColumns[] = {
    {&StatCounts::cnt_sens_80_100, 2}, {&StatCounts::cnt_sens_100_120, 3},
    {&StatCounts::cnt_pace, 4},        {&StatCounts::cnt_sens_lt80, 5},
    {&StatCounts::cnt_noise, 6},       {&StatCounts::cnt_noise_pace, 7},
    {&StatCounts::cnt_extra_sys, 8}};
constexpr CounterColumn kAfColumn = {&StatCounts::cnt_sens_gt140, 9};
constexpr CounterColumn kSingleColumns[] = {
    {&StatCounts::cnt_pace, 2},          {&StatCounts::cnt_sens_lt80, 4},
    {&StatCounts::cnt_sens_80_100, 5},   {&StatCounts::cnt_sens_100_120, 6},
    {&StatCounts::cnt_sens_120_140, 7},  {&StatCounts::cnt_sens_gt140, 8},
    {&StatCounts::cnt_noise, 9},         {&StatCounts::cnt_noise_pace, 10},
    {&StatCounts::cnt_extra_sys, 11}};

std::vector<CounterColumn> counter_columns(bool dual, int model_code) {
  if (!dual) return {std::begin(kSingleColumns), std::end(kSingleColumns)};
  std::vector<CounterColumn> c(std::begin(kDualColumns), std::end(kDualColumns));
  if (is_dual_rr_am_family(model_code)) c.push_back(kAfColumn);
  return c;
}

}  // namespace

OlderStatsModel::OlderStatsModel(int model_code)
    : model_code_(model_code), dual_(is_old_two_chamber_family(model_code)) {
  for (const char* b : {"Pace", "Sense", "S80", "S100", "S120", "S140", "S160", "Ncnt", "Np"})
    bars_[b] = StatBar{};
  grid_.fixed_rows = 3;
  grid_.fixed_cols = 0;
  grid_.current_row = 3;
  grid_.top_row = 3;
  grid_.set_col_width(0, 100);
  grid_.set_col_width(1, 2200);
  if (!dual_) {
    grid_.resize(5, 12);
    for (int c = 4; c <= 8; ++c) grid_.set_col_width(c, 800);
    const char* row0[] = {"",
                          "    Date",
                          "     Pace / Sense ",
                          "     Pace / Sense ",
                          "                             Sensed ",
                          "                             Sensed ",
                          "                             Sensed ",
                          "                             Sensed ",
                          "                             Sensed ",
                          "",
                          "",
                          ""};
    const char* row1[] = {"",        "    Date", "   P ",   "   S ",  "   <80 ",    "   100 ",
                          "   120 ", "   140 ",  "  >140 ", "Noise ", "Noise Pace", "Extra sys"};
    for (int c = 0; c < 12; ++c) {
      grid_.set(0, c, row0[c]);
      grid_.set(1, c, row1[c]);
    }
  } else {
    const int cols = is_dual_rr_am_family(model_code) ? 10 : 9;
    grid_.resize(5, cols);
    const QString at = is_dual_rr_family(model_code) ? " AT Count" : "    ";
    const QString row0[] = {"",
                            "    Date",
                            "   Atrium  ",
                            "   Atrium  ",
                            "   Ventricle  ",
                            "   Ventricle  ",
                            " Noise ",
                            " N Pace",
                            at,
                            " AF Count"};
    const QString row1[] = {"", "    Date", "   P ", "   S ", "   P ", "   S ", "", "", "", ""};
    for (int c = 0; c < cols; ++c) {
      grid_.set(0, c, row0[c]);
      grid_.set(1, c, row1[c]);
    }
  }
}

void OlderStatsModel::percent_bar(const QString& name, double value, double ref, int decimals,
                                  const QString& form) {
  StatBar& b = bars_[name];
  const double pct = num::Round(value * 100.0 / ref, decimals);
  // 100 % reaches 650 twips below the frame's top, where its label still fits; the scale is
  // the same for every height, so a larger share never draws a shorter bar. A share above 100 %
  // (more noise pacing than beats) stops there too, its label in the frame.
  const double h =
      std::min(double(num::Int(pct * (kFrameHeight - 650) / 100.0)), double(kFrameHeight - 650));
  b.height = h;
  b.top = kFrameHeight - 375 - h;
  b.label_top = b.top - 200;
  b.label = label_text(pct, form);
  b.drawn = true;
}

void OlderStatsModel::noise_bar(double noise, double divisor) {
  StatBar& b = bars_["Ncnt"];
  // A noise count above the paced count would rise out of the frame and take its label with it.
  b.height = std::min(noise * 5000.0 / (divisor == 0 ? 1 : divisor), 4795.0);
  b.top = 4995 - b.height;
  b.label_top = 4795 - b.height;
  b.label = q(num::cstr(noise));
  b.drawn = true;
}

void OlderStatsModel::dual_noise_pacing_bar(double noise_pace, double vp) {
  // The share of the ventricular paced beats, drawn to the scale of the bars beside it; its
  // label is that share itself, never the height the bar was cut to. With no ventricular paced
  // beat there is no share to tell, so the label shows the count, as the noise bar's does.
  percent_bar("Np", noise_pace, vp > 0 ? vp : 1, 2, "t");
  if (vp <= 0 && noise_pace > 0) bars_["Np"].label = q(num::cstr(noise_pace));
}

void OlderStatsModel::append_row(ProgramState& st, const QDateTime& now) {
  const int r = grid_.rows() - 2;
  shown_row_ = r;
  // The new row becomes the grid's current row, so that a printout dates the values it prints
  // (the bars now show this row) with this row's date.
  grid_.current_row = r;
  if (!st.is_stat_replay) st.replay_date_txt = date_dd_mm_yy(now) + "-" + time_12h(now);
  grid_.set(r, 1, trim_blanks(st.replay_date_txt));
  // The row keeps the whole read: a printout of this row takes its counts from here.
  for (const CounterColumn& c : counter_columns(dual_, model_code_))
    grid_.set(r, c.column, plain(st.*c.counter));
  if (dual_) {
    // Every read keeps its own row, and the bars show that read's own shares: a read with no
    // atrial or no ventricular beats (as right after a reset) draws 0 %, never the shares of
    // the read before, which a printout would otherwise date with this read's date.
    double at = double(st.cnt_sens_80_100 + st.cnt_sens_100_120);
    if (at <= 0) at = 1;
    percent_bar("S80", double(st.cnt_sens_80_100), at, 2, "t");
    percent_bar("S100", double(st.cnt_sens_100_120), at, 2, "t");
    double vt = double(st.cnt_pace + st.cnt_sens_lt80);
    if (vt <= 0) vt = 1;
    percent_bar("S120", double(st.cnt_pace), vt, 2, "t");
    percent_bar("S140", double(st.cnt_sens_lt80), vt, 2, "t");
    noise_bar(double(st.cnt_noise), double(st.cnt_pace));
    dual_noise_pacing_bar(double(st.cnt_noise_pace), double(st.cnt_pace));
  } else {
    const std::int64_t sensed = st.cnt_sens_lt80 + st.cnt_sens_80_100 + st.cnt_sens_100_120 +
                                st.cnt_sens_120_140 + st.cnt_sens_gt140;
    grid_.set(r, 3, q(num::str(double(sensed))));
    double total = double(st.cnt_pace + sensed);
    if (total == 0) total = 1;
    percent_bar("Pace", double(st.cnt_pace), total, 2, "t");
    percent_bar("Sense", double(sensed), total, 2, "t");
    percent_bar("S80", double(st.cnt_sens_lt80), total, 3, "s");
    percent_bar("S100", double(st.cnt_sens_80_100), total, 3, "b");
    percent_bar("S120", double(st.cnt_sens_100_120), total, 3, "b");
    percent_bar("S140", double(st.cnt_sens_120_140), total, 3, "b");
    percent_bar("S160", double(st.cnt_sens_gt140), total, 3, "b");
    noise_bar(double(st.cnt_noise), double(st.cnt_pace));
    percent_bar("Np", double(st.cnt_noise_pace), total, 3, "b");
  }
  grid_.resize(grid_.rows() + 1, grid_.cols());
  // Keep the newest row in view (the window shows about 12 data rows).
  if (grid_.rows() - 2 > grid_.top_row + 11) grid_.top_row = grid_.rows() - 2 - 11;
}

void OlderStatsModel::damaged_bars() {
  for (auto& [name, b] : bars_) {
    b = StatBar{};
    b.height = 0;
    b.top = kFrameHeight - 375;
    b.label_top = b.top - 200;
    b.label = QString::fromLatin1(kDamagedCountText);
    b.drawn = true;
  }
}

bool OlderStatsModel::bars_use(int column) const {
  // The AT and AF columns of the dual layout and the single layout's extra systoles have no bar.
  return column >= 2 && (dual_ ? column <= 7 : column != 11);
}

bool OlderStatsModel::row_damaged(int row) const {
  for (int c = 2; c < grid_.cols(); ++c)
    if (bars_use(c) && grid_.cell(row, c) == QLatin1String(kDamagedCountText)) return true;
  return false;
}

bool OlderStatsModel::holds_read(int row) const {
  // The two rows under the last one written are empty: no read to show or print.
  return row >= grid_.fixed_rows && row < grid_.rows() - 2;
}

void OlderStatsModel::click(ProgramState& st, int row) {
  // An empty row is no read: the counters, the bars and the printout keep the read shown.
  if (!holds_read(row)) return;
  shown_row_ = row;
  grid_.current_row = row;
  const auto v = [&](int c) { return cell_value(grid_, row, c); };
  // The counters become the clicked read's, every one of them: the report and the printout
  // then tell of the read the bars show, never of a mix of two reads.
  for (const CounterColumn& c : counter_columns(dual_, model_code_))
    st.*c.counter = std::int64_t(v(c.column));
  if (row_damaged(row)) {
    damaged_bars();
    return;
  }
  if (dual_) {
    double at = v(2) + v(3);
    if (at == 0) at = 1;
    percent_bar("S80", v(2), at, 2, "s");
    percent_bar("S100", v(3), at, 2, "s");
    double vt = v(4) + v(5);
    if (vt == 0) vt = 1;
    percent_bar("S120", v(4), vt, 2, "s");
    percent_bar("S140", v(5), vt, 2, "s");
    noise_bar(v(6), v(4));
    dual_noise_pacing_bar(v(7), v(4));
    return;
  }
  const double sensed = v(3);
  double total = v(2) + sensed;
  if (total == 0) total = 1;
  percent_bar("Pace", v(2), total, 2, "s");
  percent_bar("Sense", sensed, total, 2, "s");
  percent_bar("S80", v(4), total, 3, "s");
  percent_bar("S100", v(5), total, 3, "b");
  percent_bar("S120", v(6), total, 3, "b");
  percent_bar("S140", v(7), total, 3, "b");
  percent_bar("S160", v(8), total, 3, "b");
  noise_bar(v(9), v(2));
  percent_bar("Np", v(10), total, 3, "b");
}

void OlderStatsModel::replay(ProgramState& st, const QByteArray& log_file) {
  for (const OlderStatEntry& e : older_stat_entries(log_file)) {
    st.is_stat_replay = true;
    st.replay_date_txt = e.date_txt;
    static_cast<StatCounts&>(st) = e.counts;
    const int row = grid_.rows() - 2;
    append_row(st, QDateTime::currentDateTime());
    st.is_stat_replay = false;
    if (!e.any_damaged()) continue;
    // A field that holds no count is shown as damaged, never as the 0 it was read as; the
    // single layout's sensed total is no sum of it either.
    bool sensed_damaged = false;
    for (const CounterColumn& c : counter_columns(dual_, model_code_)) {
      if (!e.is_damaged(c.counter)) continue;
      grid_.set(row, c.column, QString::fromLatin1(kDamagedCountText));
      sensed_damaged = sensed_damaged || (c.column >= 4 && c.column <= 8);
    }
    if (!dual_ && sensed_damaged) grid_.set(row, 3, QString::fromLatin1(kDamagedCountText));
    if (row_damaged(row)) damaged_bars();
  }
  st.is_stat_replay = false;
}

std::optional<PrintDoc> OlderStatsModel::printout(ProgramState& st, const QString& serial_text,
                                                  const QString& caption, const QDateTime& now) {
  st.prn_to_printer = true;
  // The page is the read the bars show: its date, its shares and its counts.
  if (names_no_implant(serial_text)) return std::nullopt;
  // Before any read there is no page to print: an undated page of zeros is no read.
  if (!holds_read(shown_row_)) return std::nullopt;
  st.prn_to_printer = false;
  PrintDoc d;
  auto line = [&](std::vector<std::pair<int, QString>> t, int size = 12, bool bold = false) {
    d.lines.push_back({std::move(t), size, bold});
  };
  line({}, 0);
  line({{1, QString(82, '_')}}, 0);
  line({{1, "   Korvani Medvolta Ltd, Pacemaker Statistics  " + date_dd_mm_yy(now) + "  " +
                time_hms_unpadded(now)}},
       12, true);
  line({}, 12, true);
  line({{1, "  " + caption}}, 12, true);
  line({}, 12, true);
  line({{1, " Statistics :- Pacing and Sensing Counts "}}, 12, true);
  line({});
  line({{5, "Serial No. "}, {26, serial_text}});
  line({{5, "Date"}, {26, grid_.cell(shown_row_, 1)}});
  // The counts stand in one column however long a caption before them runs.
  auto value = [&](const char* caption_text, const QString& v) {
    line({{5, caption_text}, {38, v}});
    d.lines.back().table = 1;
  };
  const auto lbl = [&](const char* b) { return bars_.at(b).label; };
  if (dual_) {
    value("A Pace Count", lbl("S80"));
    value("A Sense Count", lbl("S100"));
    value("V Pace Count", lbl("S120"));
    value("V Sense Count", lbl("S140"));
    value("Noise Counts", lbl("Ncnt"));
    value("Noise Pacing Counts", lbl("Np"));
    // The AT and AF counts of the row whose date is printed.
    const bool at = is_dual_rr_family(model_code_);
    line({{5, at ? "AT Count" : "        "}, {38, at ? grid_.cell(shown_row_, 8) : QString()}});
    d.lines.back().table = 1;
    line({{5, is_dual_rr_am_family(model_code_) ? "AF Count" : "        "},
          {38, is_dual_rr_am_family(model_code_) ? grid_.cell(shown_row_, 9) : QString()}});
    d.lines.back().table = 1;
  } else {
    value("Pacing Counts", lbl("Pace"));
    value("Sensing Counts", lbl("Sense"));
    value("Sense Count <  80bpm", lbl("S80"));
    value("Sense Count < 100bpm", lbl("S100"));
    value("Sense Count < 120bpm", lbl("S120"));
    value("Sense Count < 140bpm", lbl("S140"));
    value("Sense Count > 140bpm", lbl("S160"));
    line({});
    value("Noise Counts", lbl("Ncnt"));
    value("Noise Pacing Counts", lbl("Np"));
    const int m = model_code_;
    if (is_single_rr_family(m))
      value("Exe Systoles", grid_.cell(shown_row_, 11));
  }
  return d;
}
