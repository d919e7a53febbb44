#include "stats/plus_stats_model.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "common/families.h"
#include "common/numbers.h"
#include "common/text_scramble.h"
#include "stats/stat_log_entries.h"
#include "stats/stat_protocol.h"
#include "stats/print_refusal.h"

namespace {

// Rows a grid shows at once, less two, as the windows scroll them.
constexpr int kVisibleRows = 19;

QString q(const std::string& s) { return QString::fromStdString(s); }
double val(const QString& t) { return num::val(t.toStdString()); }

void scroll_to_end(StatGrid& g) {
  if (g.rows() > kVisibleRows) g.top_row = g.rows() - kVisibleRows;
}

bool atrial_mode(int m) { return (m >= 4 && m <= 7) || (m >= 22 && m <= 24); }
bool ventricular_mode(int m) { return (m >= 0 && m <= 3) || (m >= 19 && m <= 21); }
bool dual_mode(int m) { return m >= 8 && m <= 18; }
bool paces_atrium(int m) {
  for (int x : {4, 5, 6, 8, 10, 11, 13, 14, 16, 17, 18, 22, 23, 24})
    if (m == x) return true;
  return false;
}
bool paces_ventricle(int m) {
  for (int x : {0, 1, 2, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21})
    if (m == x) return true;
  return false;
}

QString imp_cell(int z) {
  if (z < 250) return "LOW";
  if (z > 1500) return "HIGH";
  return " " + QString::number(z);
}

int round_even(double x) { return int(num::to_whole(x)); }

ChartOp line(int x1, int y1, int x2, int y2, int pen, Rgb c) {
  return {ChartOp::Line, x1, y1, x2, y2, pen, c, {}, false};
}
ChartOp text(int x, int y, const QString& t, Rgb c) { return {ChartOp::Text, x, y, 0, 0, 0, c, t, false}; }
ChartOp value_text(int x, int y, const QString& t, Rgb c) {
  ChartOp op = text(x, y, t, c);
  op.movable = true;
  return op;
}

// Where a text's ink lies: leading blanks are none.
struct TextBox {
  int left, top, right, bottom;
  // Two texts on one line need a blank's width between them, or they read as one word
  // ("LOWLOW"); texts on different lines may touch.
  bool meets(const TextBox& o, int gap) const {
    return left < o.right + gap && o.left < right + gap && top < o.bottom && o.top < bottom;
  }
};
TextBox ink(const ChartOp& op, const ChartTextSize& size) {
  const QString body = op.text.trimmed();
  const int lead = size.width(op.text.left(op.text.indexOf(body.isEmpty() ? QChar(' ') : body[0])));
  const int left = op.x1 + std::max(0, lead);
  return {left, op.y1, left + size.width(body), op.y1 + size.height};
}

// Every text inside the box, and each value text moved clear of the texts placed before it:
// up over the one it meets, or down below it where there is no room above.
void separate_texts(ChartDrawing& d, const ChartTextSize& size, int w, int h) {
  std::vector<TextBox> placed;
  const int gap = std::max(15, size.width(QStringLiteral(" ")));
  auto keep_inside = [&](ChartOp& op) {
    const TextBox b = ink(op, size);
    if (b.right > w) op.x1 -= b.right - w;
    if (op.x1 < 0) op.x1 = 0;
    op.y1 = std::clamp(op.y1, 0, std::max(0, h - size.height));
  };
  for (ChartOp& op : d)
    if (op.kind == ChartOp::Text && !op.movable && !op.text.trimmed().isEmpty()) {
      keep_inside(op);
      placed.push_back(ink(op, size));
    }
  for (ChartOp& op : d) {
    if (op.kind != ChartOp::Text || !op.movable || op.text.trimmed().isEmpty()) continue;
    keep_inside(op);
    const int start = op.y1;
    for (bool up : {true, false}) {
      op.y1 = start;
      for (int tries = 0; tries < 64; ++tries) {
        const TextBox b = ink(op, size);
        auto hit = std::find_if(placed.begin(), placed.end(), [&](const TextBox& o) { return b.meets(o, gap); });
        if (hit == placed.end()) break;
        op.y1 = up ? hit->top - size.height - 15 : hit->bottom + 15;
      }
      const TextBox b = ink(op, size);
      const bool clear = std::none_of(placed.begin(), placed.end(),
                                      [&](const TextBox& o) { return b.meets(o, gap); });
      if (clear && op.y1 >= 0 && op.y1 + size.height <= h) break;
    }
    keep_inside(op);
    placed.push_back(ink(op, size));
  }
}
void frame(ChartDrawing& d, int w, int h) {
  d.push_back(line(500, h - 500, w - 500, h - 500, 2, Rgb{0, 0, 0}));
  d.push_back(line(700, h - 100, 700, 500, 2, Rgb{0, 0, 0}));
}

const char* kMonthAbbrev[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

PlusStatsModel::PlusStatsModel(int model_code) : model_code_(model_code) {
  for (StatGrid* g : {&counts, &imp, &at, &af}) g->resize(2, 2);
  for (StatGrid* g : {&av, &other}) g->resize(1, 2);
}

bool PlusStatsModel::tab_visible(int tab) const {
  if (is_plus_single_family(model_code_))
    return !(tab == AvGrid || tab == AvHist || tab == AtGrid || tab == AfGrid);
  return tab >= 0 && tab <= 8;
}

namespace {
// Characters of today's date text and the time text, which size the date columns.
int date_time_chars(const QDateTime& now) {
  return int(date_dd_mm_yy(now).size() + time_24h(now).size());
}
}  // namespace

QString PlusStatsModel::date_cell(const ProgramState& st, const QDateTime& now) const {
  if (st.is_stat_replay) return trim_blanks(st.replay_date_txt);
  return date_dd_mm_yy(now) + "-" + time_24h(now);
}

void PlusStatsModel::replay(ProgramState& st, const QByteArray& log_file) {
  counts_read_no = av_read_no = imp_read_no = other_read_no = at_row_no = af_row_no = 0;
  for (const PlusStatEntry& e : plus_stat_entries(log_file)) {
    st.is_stat_replay = true;
    st.replay_date_txt = e.date_txt;
    decode_stat_entry(e.data, e.kind, st);
    const QDateTime now = QDateTime::currentDateTime();
    switch (e.kind) {
      case 61:
        ++counts_read_no;
        fill_counts_grid(st, now);
        break;
      case 62:
        ++av_read_no;
        fill_av_grid(st, now);
        break;
      case 63:
        ++imp_read_no;
        for (int j = 0; j < 6; ++j) lead_imp_ohms(st, j);
        fill_imp_grid(st, now);
        break;
      case 64:
        fill_at_grid(st, now);
        break;
      case 65:
        fill_af_grid(st, now);
        break;
      case 66:
        ++other_read_no;
        fill_other_grid(st, now);
        break;
    }
    st.is_stat_replay = false;
  }
  st.is_stat_replay = false;
}

void PlusStatsModel::after_read(ProgramState& st, int tab, const QDateTime& now) {
  switch (tab) {
    case Counts:
    case RateHist:
      counts_read_no = counts.rows() / 4 + 1;
      fill_counts_grid(st, now);
      break;
    case AvGrid:
    case AvHist:
      av_read_no = av.rows();
      fill_av_grid(st, now);
      break;
    case ImpGrid:
    case ImpGraph:
      imp_read_no = imp.rows() / 6 + 1;
      // The read left the trend as raw bytes, as the entry just written holds it.
      for (int j = 0; j < 6; ++j) lead_imp_ohms(st, j);
      fill_imp_grid(st, now);
      break;
    case AtGrid:
      fill_at_grid(st, now);
      break;
    case AfGrid:
      fill_af_grid(st, now);
      break;
    case Others:
      other_read_no = other.rows();
      fill_other_grid(st, now);
      break;
  }
}

void PlusStatsModel::fill_counts_grid(const ProgramState& st, const QDateTime& now) {
  const int n = counts_read_no;
  if (n <= 0) return;
  StatGrid& g = counts;
  g.resize(4 * n + 1, 9);
  g.current_row = 4 * n - 3;
  g.fixed_rows = 1;
  g.fixed_cols = 4;
  const char* heads[] = {"Date/Time", "P/S",      "Total",    "% Counts", "<=80 ppm",
                         "80..100",   "100..120", "120..140", ">140 ppm"};
  g.set_col_width(0, 85 * date_time_chars(now));
  for (int c = 0; c < 9; ++c) g.set(0, c, heads[c]);
  const QString date = date_cell(st, now);
  for (int r = 4 * n - 3; r <= 4 * n; ++r) g.set(r, 0, date);

  const bool single = is_plus_single_family(model_code_);
  // The counts are the implant's, so the rows follow the mode it paces in, never an edit that
  // is still waiting to be programmed.
  const int m = st.pm.mode_idx;
  auto write = [&](int r, const QString& label, const std::array<std::int64_t, 5>& s) {
    g.set(r, 1, label);
    std::int64_t total = 0;
    for (std::size_t k = 0; k < 5; ++k) {
      g.set(r, 4 + int(k), QString::number(s[k]));
      total += s[k];
    }
    g.set(r, 2, " " + QString::number(total));
  };
  auto pair_pct = [&](int r) {
    const double a = val(g.cell(r, 2)), b = val(g.cell(r + 1, 2));
    const double sum = a + b;
    g.set(r, 3, sum == 0 ? "0" : QString::number(num::Round(100 * (a / sum), 2), 'g', 15));
    g.set(r + 1, 3, sum == 0 ? "0" : QString::number(num::Round(100 * (b / sum), 2), 'g', 15));
  };
  const int r0 = 4 * n - 3;
  if (is_plus_dual_family(model_code_) && atrial_mode(m)) {
    write(r0, "A Pace", st.hist_ap);
    write(r0 + 1, "A Sens", st.hist_as);
    pair_pct(r0);
  }
  if (single || ventricular_mode(m)) {
    write(r0 + 2, single ? "Pace" : "V Pace", st.hist_vp);
    write(r0 + 3, single ? "Sens" : "V Sens", st.hist_vs);
    pair_pct(r0 + 2);
  }
  if (dual_mode(m)) {
    write(r0, "A Pace", st.hist_ap);
    write(r0 + 1, "A Sens", st.hist_as);
    write(r0 + 2, "V Pace", st.hist_vp);
    write(r0 + 3, "V Sens", st.hist_vs);
    pair_pct(r0);
    pair_pct(r0 + 2);
  }
  scroll_to_end(g);
}

void PlusStatsModel::click_counts(int row) {
  if (row < 1 || row >= counts.rows()) return;
  counts.current_row = ((row - 1) / 4) * 4 + 1;
}

void PlusStatsModel::click_imp(int row) {
  if (row < 1 || row >= imp.rows()) return;
  imp.current_row = ((row - 1) / 6) * 6 + 1;
}

ChartDrawing PlusStatsModel::draw_rate_histogram(int w, int h, const ChartTextSize& size) const {
  ChartDrawing d;
  if (counts_read_no < 1) return d;
  const int r = counts.current_row;
  std::array<std::array<double, 5>, 4> v{};
  for (int s = 0; s < 4; ++s)
    for (int k = 0; k < 5; ++k) v[std::size_t(s)][std::size_t(k)] = val(counts.cell(r + s, 4 + k));
  double ta = 0, tv = 0;
  for (int k = 0; k < 5; ++k) {
    ta += v[0][std::size_t(k)] + v[1][std::size_t(k)];
    tv += v[2][std::size_t(k)] + v[3][std::size_t(k)];
  }
  frame(d, w, h);
  const char* bins[] = {"<80", "80-100", "100-120", "120-140", ">140"};
  // The rate bins' row under the row of the bar names.
  const int bin_row = h - 500 + size.height + 15;
  for (int k = 0; k < 5; ++k) d.push_back(text(1000 + 1500 * k, bin_row, bins[k], Rgb{0, 0, 0}));
  d.push_back(text(w - 1000, bin_row, "Rate PPM", Rgb{0, 0, 0}));
  d.push_back(text(0, 200, "Counts (%)", Rgb{0, 0, 0}));
  const Rgb colours[] = {Rgb{220, 50, 50}, Rgb{220, 150, 150}, Rgb{10, 10, 10}, Rgb{100, 100, 100}};
  const char* names[] = {"AP", "AS", "VP", "VS"};
  const bool atrial = is_plus_dual_family(model_code_);
  for (int k = 0; k < 5; ++k) {
    const int x0 = 1000 + 1500 * k;
    const int base = round_even(h - 600);
    const double scale = (base - 300) / 100.0;
    for (int s = 0; s < 4; ++s) {
      if (s < 2 && !atrial) continue;
      const double total = s < 2 ? ta : tv;
      QString pct_text = "0";
      double pct = 0;
      if (total != 0) {
        pct_text = q(num::fixed(100 * v[std::size_t(s)][std::size_t(k)] / total, 2));
        pct = val(pct_text);
      }
      const int x = x0 + 300 * s;
      const int top = round_even(base - scale * pct);
      d.push_back(line(x, top, x, base, 10, colours[s]));
      d.push_back(value_text(x - 100, top - 300, pct_text, colours[s]));
      d.push_back(text(x - 100, h - 500, names[s], colours[s]));
    }
  }
  separate_texts(d, size, w, h);
  return d;
}

void PlusStatsModel::fill_av_grid(const ProgramState& st, const QDateTime& now) {
  if (av_read_no <= 0) return;
  av.resize(av_read_no + 1, 5);
  av.current_row = av_read_no;
  av.set_col_width(0, 95 * date_time_chars(now));
  const char* heads[] = {"Date/Time", "AP/VP", "AP/VS", "AS/VS", "AS/VP"};
  for (int c = 0; c < 5; ++c) av.set(0, c, heads[c]);
  av.set(av_read_no, 0, date_cell(st, now));
  for (int c = 1; c <= 4; ++c)
    av.set(av_read_no, c, QString::number(st.av_cnts[std::size_t(4 - c)]));
  scroll_to_end(av);
}

ChartDrawing PlusStatsModel::draw_av_counts(int w, int h, const ChartTextSize& size) const {
  ChartDrawing d;
  if (av_read_no < 1) return d;
  const int r = av.current_row;
  double c[4];
  double total = 0;
  for (int k = 0; k < 4; ++k) total += (c[k] = val(av.cell(r, k + 1)));
  frame(d, w, h);
  const char* labels[] = {"AP-VP", "AP-VS", "AS-VS", "AS-VP"};
  for (int k = 0; k < 4; ++k) d.push_back(text(1000 + 1000 * k, h - 500, labels[k], Rgb{0, 0, 0}));
  d.push_back(text(300, 200, "Counts (%)", Rgb{0, 0, 0}));
  const Rgb red{220, 50, 50};
  for (int k = 0; k < 4; ++k) {
    const QString p =
        total > 0 ? q(num::fixed(100 * c[k] / total, 1)) : QString::number(c[k], 'g', 15);
    const int x = 1200 + 1000 * k;
    const int base = round_even(h - 600);
    const double pct = total > 0 ? val(p) : 0;
    const int top = round_even(base - pct * (base - 300) / 100.0);
    d.push_back(line(x, top, x, base, 10, red));
    d.push_back(value_text(x, top - 300, p, red));
  }
  separate_texts(d, size, w, h);
  return d;
}

void PlusStatsModel::fill_imp_grid(const ProgramState& st, const QDateTime& now) {
  const int n = imp_read_no;
  if (n <= 0) return;
  imp.resize(6 * n + 1, 5);
  imp.current_row = 6 * n - 5;
  imp.set_col_width(0, 95 * date_time_chars(now));
  imp.set(0, 0, "Date/Time");
  imp.set(0, 1, "Month-Year ");
  if (is_plus_dual_family(model_code_)) imp.set(0, 2, "A Impd ");
  imp.set(0, 3, "V Impd ");
  if (is_plus_crt_family(model_code_)) imp.set(0, 4, "LV Impd ");
  // The leads the implant paces through, as it was last known to hold them.
  const int m = st.pm.mode_idx;
  const bool plus_dual = is_plus_dual_family(model_code_);
  for (std::size_t i = 0; i < 6; ++i) {
    const int r = 6 * (n - 1) + 1 + int(i);
    imp.set(r, 0, date_cell(st, now));
    const int month = st.imp_trend_month[i];
    if (month < 1 || month > 12) {
      imp.set(r, 1, "No Rec");
      continue;
    }
    imp.set(r, 1, QLocale::c().monthName(month) + "-" + QString::number(st.imp_trend_year[i]));
    if (plus_dual && paces_atrium(m)) imp.set(r, 2, imp_cell(st.imp_a_trend[i]));
    if (!plus_dual || paces_ventricle(m)) imp.set(r, 3, imp_cell(st.imp_v_trend[i]));
    if (is_plus_crt_family(model_code_) && st.pm.biv_on == -1) imp.set(r, 4, imp_cell(st.imp_lv_trend[i]));
  }
  scroll_to_end(imp);
}

ChartDrawing PlusStatsModel::draw_imp_graph(ProgramState& st, int w, int h,
                                            const ChartTextSize& size) const {
  ChartDrawing d;
  if (imp_read_no <= 0) return d;
  // Only the rows of one whole block are read: the block holding the current row.
  const int r0 = ((std::max(imp.current_row, 1) - 1) / 6) * 6 + 1;
  if (r0 + 5 >= imp.rows()) return d;
  frame(d, w, h);
  std::array<int, 6> month{}, a{}, v{}, lv{};
  // A blank cell is a channel the pacing mode does not use: it gets no bar (-1), not a red
  // "LOW" as if the lead had been measured below 250 ohms.
  auto read = [&](int r, int c) {
    const QString t = trim_blanks(imp.cell(r, c));
    if (t.isEmpty()) return -1;
    if (t == "LOW") return 0;
    if (t == "HIGH") return 1600;
    return int(val(t));
  };
  for (int k = 0; k < 6; ++k) {
    const QString m3 = imp.cell(r0 + k, 1).left(3);
    for (int x = 0; x < 12; ++x)
      if (m3 == kMonthAbbrev[x]) month[std::size_t(k)] = x + 1;
    a[std::size_t(k)] = read(r0 + k, 2);
    v[std::size_t(k)] = read(r0 + k, 3);
    lv[std::size_t(k)] = read(r0 + k, 4);
  }
  // What the graph read goes back as the trend values, a blank channel as 0 as before.
  auto stored = [](std::array<int, 6> z) {
    for (int& x : z) x = std::max(0, x);
    return z;
  };
  st.imp_trend_month = month;
  st.imp_a_trend = stored(a);
  st.imp_v_trend = stored(v);
  st.imp_lv_trend = stored(lv);
  d.push_back(text(w - 1000, h - 300, "Months", Rgb{0, 0, 0}));
  for (int j = 14; j >= 0; j -= 2)
    d.push_back(text(200, h - 950 - 200 * j, " " + QString::number(250 + 100 * j), Rgb{0, 0, 0}));
  d.push_back(text(0, 200, "Impedance (Ohms)", Rgb{0, 0, 0}));
  auto bar = [&](int z, int x, int t, Rgb c) {
    if (z < 0) return;
    if (z >= 250 && z <= 1500) {
      d.push_back(line(x, h - 800 - 2 * (z - 250), x, h - 600, 10, c));
      d.push_back(value_text(t, h - 1100 - 2 * (z - 250), " " + QString::number(z), Rgb{0, 0, 0}));
    } else if (z > 1500) {
      d.push_back(line(x, h - 4300, x, h - 600, 10, c));
      d.push_back(value_text(t, 400, "HIGH", Rgb{255, 0, 0}));
    } else {
      // Over the stub, never down on the channel letters under the axis.
      d.push_back(line(x, h - 500, x, h - 600, 10, c));
      d.push_back(value_text(t, h - 700 - size.height, "LOW", Rgb{255, 0, 0}));
    }
  };
  const bool plus_dual = is_plus_dual_family(model_code_);
  int k = 0;
  for (int m = 5; m >= 0; --m) {
    const int mo = month[std::size_t(m)];
    if (mo < 1 || mo > 12) continue;
    // Every month text in black.
    d.push_back(text(1000 + 1200 * k, h - 300, kMonthAbbrev[mo - 1], Rgb{0, 0, 0}));
    if (plus_dual) {
      const Rgb c{210, 50, 50};
      d.push_back(text(1000 + 1200 * k, h - 500, "A", c));
      bar(a[std::size_t(m)], 1000 + 1200 * k, 700 + 1200 * k, c);
    }
    const Rgb cv{20, 20, 20};
    if (plus_dual) d.push_back(text(1400 + 1200 * k, h - 500, "V", cv));
    bar(v[std::size_t(m)], 1400 + 1200 * k, 1100 + 1200 * k, cv);
    if (st.pm.biv_on == -1) {
      const Rgb cl{120, 100, 120};
      d.push_back(text(1800 + 1200 * k, h - 500, "LV", cl));
      bar(lv[std::size_t(m)], 1800 + 1200 * k, 1500 + 1200 * k, cl);
    }
    ++k;
  }
  separate_texts(d, size, w, h);
  return d;
}

QString episode_duration(const EpisodeArrays& e, int i) {
  const auto s = std::size_t(i);
  if (!e.start_day[s] || !e.start_month[s] || !e.start_year[s] || !e.end_day[s] ||
      !e.end_month[s] || !e.end_year[s])
    return {};
  const QDateTime a(QDate(2000 + e.start_year[s], e.start_month[s], e.start_day[s]),
                    QTime(e.start_hour[s], e.start_min[s]));
  const QDateTime b(QDate(2000 + e.end_year[s], e.end_month[s], e.end_day[s]),
                    QTime(e.end_hour[s], e.end_min[s]));
  // A moment that is no real date or time has no duration.
  if (!a.isValid() || !b.isValid() || b < a) return {};
  const qint64 m = a.secsTo(b) / 60;
  return QString::number(m / 60) + ":" + QString::number(m % 60);
}

void PlusStatsModel::fill_episodes(StatGrid& g, int& row_no, EpisodeArrays e,
                                   const ProgramState& st, const QDateTime& now) {
  int n = 0;
  while (n < 12 && e.start_day[std::size_t(n)] != 0) ++n;
  if (n == 0) return;
  g.resize(g.rows() + n, 4);
  for (int c = 0; c < 3; ++c) g.set_col_width(c, 100 * date_time_chars(now));
  g.set(0, 0, "Date/Time");
  g.set(0, 1, "Start Time\r\n(dd/mm/yy hr:min)");
  g.set(0, 2, "End Time \r\n(dd/mm/yy hr:min)");
  g.set(0, 3, "Duration \r\n(hr:min)");
  const QString date = date_cell(st, now);
  auto moment = [](int d, int mo, int y, int h, int mi) {
    return QString("%1/%2/%3-%4:%5").arg(d).arg(mo).arg(y).arg(h).arg(mi);
  };
  for (int i = 0; i < n; ++i) {
    const auto s = std::size_t(i);
    const int r = ++row_no;
    g.set(r, 0, date);
    g.set(
        r, 1,
        moment(e.start_day[s], e.start_month[s], e.start_year[s], e.start_hour[s], e.start_min[s]));
    g.set(r, 2, moment(e.end_day[s], e.end_month[s], e.end_year[s], e.end_hour[s], e.end_min[s]));
    g.set(r, 3, episode_duration(e, i));
  }
  e.clear();
  scroll_to_end(g);
}

void PlusStatsModel::fill_at_grid(ProgramState& st, const QDateTime& now) {
  fill_episodes(at, at_row_no, at_episodes(st), st, now);
}
void PlusStatsModel::fill_af_grid(ProgramState& st, const QDateTime& now) {
  fill_episodes(af, af_row_no, af_episodes(st), st, now);
}

void PlusStatsModel::fill_other_grid(const ProgramState& st, const QDateTime& now) {
  const int n = other_read_no;
  if (n <= 0) return;
  other.resize(n + 1, 6);
  other.current_row = n;
  other.set_col_width(0, 95 * date_time_chars(now));
  other.set_col_width(2, 1100);
  other.set(0, 0, "Date/Time");
  other.set(0, 1, "Noise Count");
  other.set(0, 2, "Noise pacing");
  if (is_plus_dual_family(model_code_)) {
    other.set(0, 3, "PVC Counts");
    other.set(0, 4, "AT Counts");
    other.set(0, 5, "AF Counts");
  }
  other.set(n, 0, date_cell(st, now));
  for (int c = 1; c <= 5; ++c) other.set(n, c, QString::number(st.other_cnts[std::size_t(c - 1)]));
  scroll_to_end(other);
}

bool PlusStatsModel::holds_read(int tab) const {
  const StatGrid* g = nullptr;
  switch (tab) {
    case Counts:
    case RateHist: g = &counts; break;
    case AvGrid:
    case AvHist: g = &av; break;
    case ImpGrid:
    case ImpGraph: g = &imp; break;
    case AtGrid: g = &at; break;
    case AfGrid: g = &af; break;
    case Others: g = &other; break;
    default: return false;
  }
  const int r = g->current_row;
  if (r < g->fixed_rows || r >= g->rows()) return false;
  // Every row of a read carries its date, the rows a mode leaves without counts included.
  for (int c = 0; c < g->cols(); ++c)
    if (!g->cell(r, c).trimmed().isEmpty()) return true;
  return false;
}

std::optional<PrintDoc> PlusStatsModel::printout(ProgramState& st, int tab,
                                                 const QString& tab_caption, const QString& serial_text,
                                                 const QString& caption,
                                                 const QDateTime& now) const {
  st.prn_to_printer = true;
  if (names_no_implant(serial_text)) return std::nullopt;
  st.prn_to_printer = false;
  // A page of headings only, undated, would look like a read of nothing.
  if (!holds_read(tab)) return std::nullopt;
  PrintDoc d;
  auto add = [&](std::vector<std::pair<int, QString>> t) {
    d.lines.push_back({std::move(t), 11, false});
  };
  add({});
  add({{5, "Korvani Medvolta Ltd, Pacemaker Statistics  " + date_dd_mm_yy(now) + "  " +
               time_hms_unpadded(now)}});
  add({});
  add({{5, caption}});
  add({{5, "Serial No.  - " + serial_text}});
  add({{5, "Statistics   - " + tab_caption}});
  const StatGrid* g = nullptr;
  int rows = 1;
  switch (tab) {
    case Counts:
      g = &counts;
      rows = 4;
      break;
    case AvGrid:
      g = &av;
      break;
    case ImpGrid:
      g = &imp;
      rows = 6;
      break;
    case AtGrid:
      g = &at;
      break;
    case AfGrid:
      g = &af;
      break;
    case Others:
      g = &other;
      break;
    default:
      d.has_picture = true;
      return d;
  }
  const int r = g->current_row;
  add({{5, "Date         - " + g->cell(r, 0)}});
  std::vector<std::pair<int, QString>> head;
  for (int c = 1; c < g->cols(); ++c) head.push_back({5 + 12 * (c - 1), g->cell(0, c)});
  // The heading and the rows share one grid: each value stands under its heading.
  add(head);
  d.lines.back().table = 1;
  // Never past the grid's last row.
  for (int k = 0; k < rows && r + k < g->rows(); ++k) {
    std::vector<std::pair<int, QString>> row;
    for (int c = 1; c < g->cols(); ++c) row.push_back({5 + 12 * (c - 1), g->cell(r + k, c)});
    add(row);
    d.lines.back().table = 1;
  }
  return d;
}
