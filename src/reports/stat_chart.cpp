/*
 * Turns stored counters into percentage bars and draws them on a PDF page. The model family picks
 * the layout: two shares per chamber, or the paced and sensed shares followed by five rate bins.
 * Either branch only fills the lists of bars and captions, and the drawing after it is common to
 * both. One percent is one unit of height, so the vertical axes, 100 units tall, mark the full
 * scale.
 */
#include "reports/stat_chart.h"

#include <vector>

#include "common/families.h"
#include "common/numbers.h"

namespace {

struct Bar {
  double x;
  double h;
  QString text;
};

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void statGraph(PdfWriter& pdf, double x, double y, int model_code, const ReportStats& s) {
  const bool dual = is_old_two_chamber_family(model_code);
  const double X = x + 50;
  const double Y = dual ? y + 25 : y + 5;
  std::vector<Bar> bars;
  std::vector<std::pair<const char*, double>> names;
  if (dual) {
    const double vp = s.cnt[ReportStats::Pace], vs = s.cnt[ReportStats::Lt80];
    const double ap = s.cnt[ReportStats::R80_100], as = s.cnt[ReportStats::R100_120];
    double at = as + ap, vt = vs + vp;
    // A chamber without events divides by 1, so its two bars come out as 0 % rather than as 0 / 0.
    // With 30 paced and 10 sensed the total is 40 and the bars read 75 and 25.
    if (at == 0) at = 1;
    if (vt == 0) vt = 1;
    const auto pct = [](double v, double t) { return num::Round(100 * v / t, 2); };
    const double hs[4] = {pct(ap, at), pct(as, at), pct(vp, vt), pct(vs, vt)};
    const double xs[4] = {X + 5, X + 30, X + 65, X + 95};
    for (int i = 0; i < 4; ++i) bars.push_back({xs[i], hs[i], q(num::str(hs[i])) + " %"});
    names = {{"A Pace", X + 4}, {"A Sens", X + 29}, {"V Pace", X + 64}, {"V Sens", X + 94}};
  } else {
    const double paced = s.cnt[ReportStats::Pace];
    const double bins[5] = {s.cnt[ReportStats::Lt80], s.cnt[ReportStats::R80_100],
                            s.cnt[ReportStats::R100_120], s.cnt[ReportStats::R120_140],
                            s.cnt[ReportStats::Gt140]};
    double sensed = 0;
    for (double b : bins) sensed += b;
    double total = sensed + paced;
    if (total == 0) total = 1;
    const auto bar = [&](double bx, double v) {
      const double h = 100 * v / total;
      bars.push_back({bx, h, q(num::fixed(h, 2)) + " %"});
    };
    bar(X + 5, paced);
    bar(X + 30, sensed);
    for (int i = 0; i < 5; ++i) bar(X + 65 + 30 * i, bins[i]);
    names = {{"Pace", X + 4},  {"Sens", X + 29},  {"Sensing", X + 210}, {"<80", X + 64},
             {"<100", X + 94}, {"<120", X + 124}, {"<140", X + 154},    {">140", X + 184}};
  }
  pdf.set_line_width(dual ? 0.1 : 1.3);
  pdf.draw_line(X, Y, X, Y - 100);
  pdf.write_text(QStringLiteral("%"), X - 8, Y - 102);
  pdf.draw_line(X + 60, Y, X + 60, Y - 100);
  pdf.draw_line(X, Y, X + (dual ? 150 : 200), Y);
  pdf.set_draw_colour(QVariant(qint64(9868950)));
  pdf.set_draw_mode(1);
  // y grows downwards here: a bar starts at its top edge and ends on the base line, so 75 % starts
  // at Y - 75.
  for (const Bar& b : bars) pdf.draw_rectangle(b.x, Y - b.h, 5, b.h);
  pdf.set_font(0, 7, 0);
  pdf.set_text_colour(QVariant(qint64(0)));
  for (const Bar& b : bars) pdf.write_text(b.text, b.x - 1, Y - b.h - 1);
  for (const auto& [name, nx] : names) pdf.write_text(QString::fromLatin1(name), nx, Y + 8);
  pdf.set_font(0, 10, 2);
  pdf.write_text(QStringLiteral("Rate Histogram"), X + 10, Y - 120);
}
