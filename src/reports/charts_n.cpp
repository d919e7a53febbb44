/*
 * Draws grey bar charts from the stored statistics into a PDF at the place the caller gives. The
 * event charts turn counts into percentages and hand them to one shared routine for axes, bars,
 * figures and names; the impedance chart lays out its own monthly columns. Heights are subtracted
 * from the base line because y grows down the page. A model outside the plus families returns
 * before anything is drawn or any font is changed.
 */
#include "reports/charts_n.h"

#include <QLocale>
#include <vector>

#include "common/families.h"
#include "common/numbers.h"
#include "models/model_family.h"
#include "reports/report_stats_n.h"

namespace {

constexpr long kBarGrey = 9868950;

QString sn(double v) { return QString::fromStdString(num::str(v)); }

// X, Y is the foot of the vertical axis and A its height. names is read by the index of pct, so it
// needs at least as many entries.
struct Group {
  double X, Y, A;
  double scale;  // bar height per per cent
  std::vector<double> pct;
  std::vector<const char*> names;
  const char* title;  // nullptr: none
  bool reset_font;
};

void draw_group(PdfWriter& p, const Group& g) {
  p.draw_line(g.X, g.Y, g.X, g.Y - g.A);
  p.write_text(QStringLiteral("%"), g.X - 3, g.Y - g.A - 2);
  p.draw_line(g.X, g.Y, g.X + 35, g.Y);
  p.set_draw_colour(QVariant(qint64(kBarGrey)));
  p.set_draw_mode(1);
  const int n = int(g.pct.size());
  for (int i = 0; i < n; ++i) {
    const double h = g.pct[std::size_t(i)] * g.scale;
    // Bars are 3 wide and start every 6 from X + 5: the fifth runs from X + 29 to X + 32, inside
    // the 35 long base line. More bars need a longer line.
    p.draw_rectangle(g.X + 5 + 6 * i, g.Y - h, 3, h);
  }
  if (g.reset_font) p.set_font(0, 5, 0);
  p.set_text_colour(QVariant(qint64(0)));
  for (int i = 0; i < n; ++i) {
    const double h = g.pct[std::size_t(i)] * g.scale;
    p.write_text(sn(g.pct[std::size_t(i)]), g.X + 3 + 6 * i, g.Y - h - 1);
  }
  for (int i = 0; i < n; ++i)
    p.write_text(QString::fromLatin1(g.names[std::size_t(i)]), g.X + 3 + 6 * i, g.Y + 3);
  if (g.title) p.write_text(QString::fromLatin1(g.title), g.X + 5, g.Y + 6);
}

const std::vector<const char*> kRateNames = {"<80", "<100", "<120", "<140", ">140"};

// Paced and sensed events share one total, so both groups together make about 100 per cent: 30
// paced and 70 sensed events give 30 and 70, not 100 twice. With no events it returns before
// drawing, which also keeps the division from a zero total.
void rate_chart(PdfWriter& p, double x, double y, const std::array<std::int64_t, 5>& paced,
                const std::array<std::int64_t, 5>& sensed, const char* left_title,
                const char* right_title) {
  std::int64_t T = 0;
  for (auto v : paced) T += v;
  for (auto v : sensed) T += v;
  if (T == 0) return;
  const auto pct = [&](const std::array<std::int64_t, 5>& s) {
    std::vector<double> out;
    for (auto v : s) out.push_back(num::Round(double(v) / double(T) * 100, 2));
    return out;
  };
  const std::vector<double> pp = pct(paced), ps = pct(sensed);
  p.set_line_width(0.1);
  p.set_font(0, 5, 0);
  // At 0.5 per per cent a full 100 is 50 high, exactly the axis height.
  draw_group(p, Group{x, y + 20, 50, 0.5, pp, kRateNames, left_title, false});
  p.set_line_width(0.1);
  draw_group(p, Group{x + 40, y + 20, 50, 0.5, ps, kRateNames, right_title, true});
  p.set_font(0, 10, 2);
  p.write_text(QStringLiteral("Rate Histogram"), 15, y - 45);
}

}  // namespace

void A_Rate_Histogram_N(PdfWriter& pdf, double x, double y, int model_code, const ReportStats& s) {
  if (!is_plus_family(model_code)) return;
  rate_chart(pdf, x, y, s.hist_ap, s.hist_as, "A Pace (ppm)", "A Sense (ppm)");
}

void V_Rate_Histogram_N(PdfWriter& pdf, double x, double y, int model_code, const ReportStats& s) {
  if (!is_plus_family(model_code)) return;
  const bool one = is_plus_single_family(model_code);
  rate_chart(pdf, x, y, s.hist_vp, s.hist_vs, one ? "Pace (ppm)" : "V Pace (ppm)",
             one ? "Sense (ppm)" : "V Sense (ppm)");
}

void AV_Histogram_N(PdfWriter& pdf, double x, double y, int model_code, const ReportStats& s) {
  if (!is_plus_family(model_code)) return;
  std::int64_t T = 0;
  for (auto v : s.av_cnts) T += v;
  std::vector<double> pct(4, 0.0);
  // Without events the shares stay 0 and the chart is still drawn, unlike the rate charts.
  if (T > 0)
    for (int i = 0; i < 4; ++i)
      pct[std::size_t(i)] = num::Round(double(s.av_cnts[std::size_t(i)]) / double(T) * 100, 2);
  pdf.set_line_width(0.1);
  pdf.set_font(0, 5, 0);
  draw_group(pdf, Group{x, y + 15, 30, 0.25, pct, {"ASVP", "ASVS", "APVS", "APVP"}, nullptr,
                        false});
}

void Impd_Histogram_N(PdfWriter& pdf, double x, double y, int model_code, int mode_idx,
                      const ReportStats& s) {
  if (!is_plus_family(model_code)) return;
  pdf.set_line_width(0.1);
  pdf.set_font(0, 5, 0);
  const double Y = y;
  pdf.draw_line(x, Y, x, Y - 45);
  pdf.write_text(QStringLiteral("Ohms"), x - 5, Y - 47);
  pdf.draw_line(x, Y, x + 75, Y);
  pdf.write_text(QStringLiteral("Months"), x + 78, Y + 3);
  pdf.set_draw_colour(QVariant(qint64(kBarGrey)));
  pdf.set_draw_mode(1);
  const bool one = is_plus_single_family(model_code);
  // lo, bar, hi and text are offsets from the month's left edge for the LO mark, the bar, the HI
  // mark and the figure. A null letter leaves the chamber unmarked.
  struct Column {
    const std::array<int, 6>* values;
    double lo, bar, hi, text;
    const char* letter;
  };
  std::vector<Column> cols;
  if (one) {
    cols.push_back({&s.imp_v_trend, 4, 6, 5, 4, nullptr});
  } else {
    if (is_atrial_mode(mode_idx)) cols.push_back({&s.imp_a_trend, 1, 2, 1, 0, "A"});
    if (is_ventricular_mode(mode_idx)) cols.push_back({&s.imp_v_trend, 4, 6, 5, 4, "V"});
    if (is_plus_crt_family(model_code)) cols.push_back({&s.imp_lv_trend, 7, 10, 7, 8, "LV"});
  }
  const QLocale english(QLocale::English);
  double X = x;
  // The highest index is drawn leftmost. An unusable month is skipped before X moves on, so the
  // next one closes the gap. Six months take 72 of the 75 long axis.
  for (int e = 5; e >= 0; --e) {
    const int month = s.imp_trend_month[std::size_t(e)];
    if (month < 1 || month > 12) continue;
    const QString name = english.monthName(month, QLocale::LongFormat);
    if (one) pdf.write_text(name, X + 4, Y + 2);
    else pdf.write_text(name, X + 1, Y + 5);
    for (const Column& c : cols) {
      const int Z = (*c.values)[std::size_t(e)];
      if (Z < 250) {
        pdf.write_text(QStringLiteral("LO"), X + c.lo, Y);
      } else if (Z > 1500) {
        pdf.draw_rectangle(X + c.bar, Y - 43, 2, 43);
        pdf.set_text_colour(QVariant(qint64(0)));
        pdf.write_text(QStringLiteral("HI"), X + c.hi, Y - 44);
      } else {
        // 700 gives a bar 20 high; 1500, the largest value drawn to scale, gives 42.9, just under
        // the fixed 43 of a HI bar. 250 and 1500 themselves still count as in range.
        const double h = Z / 35.0;
        pdf.draw_rectangle(X + c.bar, Y - h, 2, h);
        pdf.set_text_colour(QVariant(qint64(0)));
        pdf.write_text(sn(Z), X + c.text, Y - h - 1);
      }
      if (c.letter) pdf.write_text(QString::fromLatin1(c.letter), X + c.bar, Y + 2);
    }
    X += 12;
  }
}
