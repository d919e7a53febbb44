/*
 * Prints the statistics tables and charts of a report through a PdfWriter, in two parts: a counts
 * block set at a given height, and a statistics page whose tables follow one another downwards.
 * Both take their figures from one ReportStats and ask read_page for a table's page number before
 * they print its figures; an unread page gets a message in their place. The family and the mode
 * decide which chambers get rows, columns and charts. Positions are in millimetres, so each entry
 * point sets the unit before it writes. Printing the episode tables also empties them, so a second
 * run on the same ReportStats would find no episodes.
 */
#include "reports/report_stats_n.h"

#include <QLocale>
#include <optional>

#include "common/families.h"
#include "common/numbers.h"
#include "reports/charts_n.h"

namespace {

QString sn(double v) { return QString::fromStdString(num::str(v)); }

// In place of the counts of a page the implant's log holds no read of.
const QString kNotRead = QStringLiteral("Statistics not read");

// Leaves the heading font set, so small() has to follow before table text is written.
void heading(PdfWriter& p, const QString& t, double x, double y) {
  p.set_font(0, 10, 2);
  p.write_text(t, x, y);
}

void small(PdfWriter& p) { p.set_font(0, 8, 0); }

template <typename Series>
std::int64_t total(const Series& s) {
  std::int64_t t = 0;
  for (auto v : s) t += v;
  return t;
}

// A paced and a sensed row, 5 mm apart from y.
template <typename Series>
void row_pair(PdfWriter& p, double y, const char* paced_name, const char* sensed_name,
              const Series& paced, const Series& sensed) {
  // The percentages are shares of paced and sensed together: totals of 300 and 100 give 75 and 25.
  // The five bins go to x 105 to 185 in steps of 20, under the rate headings counts_block_N
  // writes.
  const std::int64_t tp = total(paced), ts = total(sensed);
  const double sum = double(tp + ts);
  const auto pct = [&](std::int64_t v) {
    // Both totals 0: no share to show.
    return sum == 0 ? QStringLiteral(" 0") : sn(num::Round(100.0 * double(v) / sum, 2));
  };
  const auto one = [&](double ry, const char* name, std::int64_t t, const Series& bins) {
    p.write_text(QString::fromLatin1(name), 45, ry);
    p.write_text(sn(double(t)), 65, ry);
    p.write_text(pct(t), 85, ry);
    for (int i = 0; i < 5; ++i) p.write_text(sn(double(bins[std::size_t(i)])), 105 + 20 * i, ry);
  };
  one(y, paced_name, tp, paced);
  one(y + 5, sensed_name, ts, sensed);
}

// The rows are filled from the front: the first start day of 0 ends the table, with 12 rows at
// most. Start days 3, 7, 0, 9 count as 2 episodes.
int episode_count(const ReportStats::Episodes& e) {
  int n = 0;
  while (n < 12 && e.start_day[std::size_t(n)] != 0) ++n;
  return n;
}

// Two-digit years turn over at 30: 29 becomes 2029 and 30 becomes 1930.
int full_year(int yy) { return yy < 30 ? 2000 + yy : 1900 + yy; }

// Prints one episode table from yE and empties e, so a caller that needs the row count must take
// it first. y_after receives the height just below the last row: yE + 25 for three episodes, yE +
// 15 when only the message stands there.
void episodes(PdfWriter& p, const char* title, double yE, bool read, const QString& missing,
              ReportStats::Episodes& e, double* y_after) {
  heading(p, QString::fromLatin1(title), 15, yE);
  small(p);
  p.write_text(QStringLiteral("Date/Time"), 15, yE + 5);
  p.write_text(QStringLiteral("Start"), 45, yE + 5);
  p.write_text(QStringLiteral("Stop"), 75, yE + 5);
  p.write_text(QStringLiteral("Duration"), 105, yE + 5);
  if (!read) {
    // A table the log holds no read of (or none since a reset) says so, as the other tables do.
    p.write_text(missing, 45, yE + 10);
    e = ReportStats::Episodes{};
    *y_after = yE + 15;
    return;
  }
  const int n = episode_count(e);
  const auto stamp = [](int d, int m, int y, int h, int mi) {
    return sn(d) + "/" + sn(m) + "/" + sn(y) + "-" + sn(h) + ":" + sn(mi);
  };
  // Each row's own start and stop: a row whose date or time is not a real one gets no
  // duration rather than another row's.
  const auto instant = [](int d, int m, int y, int h, int mi) -> std::optional<QDateTime> {
    // Zero fields are turned away before the date is built, because full_year would make year 0
    // into 2000, which is a valid year.
    if (d == 0 || m == 0 || y == 0) return std::nullopt;
    const QDate date(full_year(y), m, d);
    const QTime time(h, mi);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time);
  };
  for (int i = 0; i < n; ++i) {
    const auto u = std::size_t(i);
    const double y = yE + 10 + 5 * i;
    p.write_text(stamp(e.start_day[u], e.start_month[u], e.start_year[u], e.start_hour[u],
                       e.start_min[u]),
                 45, y);
    p.write_text(stamp(e.end_day[u], e.end_month[u], e.end_year[u], e.end_hour[u], e.end_min[u]),
                 75, y);
    const auto start = instant(e.start_day[u], e.start_month[u], e.start_year[u],
                               e.start_hour[u], e.start_min[u]);
    const auto end =
        instant(e.end_day[u], e.end_month[u], e.end_year[u], e.end_hour[u], e.end_min[u]);
    // An end equal to the start counts as a duration of zero; an end before the start gets dashes.
    if (start && end && *end >= *start) {
      // Whole minutes, split into hours and the rest: 185 minutes become 3 and 5.
      const qint64 minutes = start->secsTo(*end) / 60;
      p.write_text(sn(double(minutes / 60)) + ":" + sn(double(minutes % 60)), 105, y);
    } else {
      p.write_text(QStringLiteral("--"), 105, y);
    }
  }
  e = ReportStats::Episodes{};
  *y_after = yE + 10 + 5 * n;
}

}  // namespace

// The two tests overlap: modes 8 to 18 count as both atrial and ventricular, 4 to 7 and 22 to 24
// as atrial only, 0 to 3 and 19 to 21 as ventricular only. An index outside 0 to 24 is neither, so
// a dual family then gets no rows for either chamber.
bool is_atrial_mode(int m) { return (m >= 4 && m <= 18) || (m >= 22 && m <= 24); }
bool is_ventricular_mode(int m) { return (m >= 0 && m <= 3) || (m >= 8 && m <= 21); }

void counts_block_N(PdfWriter& p, double, double yS, int model_code, int mode_idx,
                    const ReportStats& s) {
  p.set_unit(1);
  p.set_font(0, 10, 32);
  p.write_text(QStringLiteral("STATISTICS COUNTS"), 10, yS);
  heading(p, QStringLiteral("Pace/Sens COUNTS"), 15, yS + 5);
  small(p);
  const char* heads[] = {"Date/Time", "P/S",     "Total",    "% Counts", "<=80 ppm",
                         "80..100",   "100..120", "120..140", ">140 ppm"};
  const double xs[] = {15, 45, 65, 85, 105, 125, 145, 165, 185};
  for (int i = 0; i < 9; ++i) p.write_text(QString::fromLatin1(heads[i]), xs[i], yS + 10);
  p.write_text(s.rate_stat_time_text, 15, yS + 15);
  // The stored time is printed either way; without the page the message takes the place of the
  // first row and no chart is drawn.
  if (!s.read_page(61)) {
    p.write_text(s.missing_text(61, kNotRead), 45, yS + 15);
    return;
  }
  if (is_plus_dual_family(model_code)) {
    double y = yS + 15;
    // The height of the last row written, from which the next rows and the charts are placed. With
    // both chambers the atrial rows stand at yS + 15 and yS + 20, the ventricular ones at yS + 25
    // and yS + 30, and both charts are placed at yS + 80, side by side.
    double last = yS + 15;
    if (is_atrial_mode(mode_idx)) {
      row_pair(p, y, "A Pace", "A Sens", s.hist_ap, s.hist_as);
      last = y + 5;
      A_Rate_Histogram_N(p, 20, last + 60, model_code, s);
    }
    if (is_ventricular_mode(mode_idx)) {
      // Set again because the atrial chart was drawn in between and may have left another font.
      small(p);
      y = last + 5;
      row_pair(p, y, "V Pace", "V Sens", s.hist_vp, s.hist_vs);
      V_Rate_Histogram_N(p, 100, y + 5 + 50, model_code, s);
    }
  } else {
    // Outside the dual families the single chamber's counts come from the ventricular fields
    // whatever the mode, so the labels name no chamber.
    row_pair(p, yS + 20, "Pace", "Sens", s.hist_vp, s.hist_vs);
    V_Rate_Histogram_N(p, 100, yS + 25 + 50, model_code, s);
  }
}

void statistics_page_N(PdfWriter& p, int model_code, int mode_idx, ReportStats& s,
                       const QDateTime& now, const std::function<double()>& next_page) {
  // The tables go on a further page rather than below the page number.
  const auto place = [&](double y, double height) {
    // y is in millimetres (the unit set below), the page height in points.
    const double foot = p.page_height_points() * 25.4 / 72.0 - 15;
    // On a page 842 points high the foot lies at about 282 mm, so a 12 mm table at 275 moves to
    // the next page. Without a next_page callback the table stays where it is.
    return (y + height <= foot || !next_page) ? y : next_page();
  };
  p.set_unit(1);
  const bool two = is_plus_dual_family(model_code);
  double y = 25;
  if (two) {
    heading(p, QStringLiteral("AV Conduction Counts"), 15, 25);
    small(p);
    const char* heads[] = {"Date/Time", "ASVP", "ASVS", "APVS", "APVP"};
    const double xs[] = {15, 45, 60, 75, 90};
    for (int i = 0; i < 5; ++i) p.write_text(QString::fromLatin1(heads[i]), xs[i], 30);
    p.write_text(s.av_stat_time_text, 15, 35);
    if (s.read_page(62)) {
      for (int i = 0; i < 4; ++i) p.write_text(sn(double(s.av_cnts[std::size_t(i)])), xs[i + 1], 35);
      AV_Histogram_N(p, 115, 37, model_code, s);
    } else {
      p.write_text(s.missing_text(62, kNotRead), 45, 35);
    }
    y = 35;
  }
  // The impedance table starts at 65 below the conduction table, or at 55 when there is none.
  const double yL = y + 30;
  heading(p, QStringLiteral("Lead Impedance Values (Ohms)"), 15, yL);
  small(p);
  p.write_text(QStringLiteral("Date/Time"), 15, yL + 5);
  p.write_text(QStringLiteral("Month"), 35, yL + 5);
  enum Lead { A, V, LV };
  // cols and names are filled in step: the same index picks the trend, its heading and its column,
  // 15 mm apart from x 50.
  std::vector<Lead> cols;
  std::vector<const char*> names;
  if (!two) {
    cols = {V};
    names = {"IMP"};
  } else {
    if (is_atrial_mode(mode_idx)) { cols.push_back(A); names.push_back("A IMP"); }
    if (is_ventricular_mode(mode_idx)) { cols.push_back(V); names.push_back("V IMP"); }
    if (is_plus_crt_family(model_code)) { cols.push_back(LV); names.push_back("LV IMP"); }
  }
  for (std::size_t c = 0; c < cols.size(); ++c)
    p.write_text(QString::fromLatin1(names[c]), 50 + 15 * double(c), yL + 5);
  // An impedance trend the log holds no read of has no date and no rows: it says so, as the
  // other tables do, rather than dating six empty rows today.
  const bool trend_read = s.read_page(63);
  if (trend_read) {
    // This is the build's own date and time, unlike the other tables, which print a time text held
    // in the statistics.
    p.write_text(now.date().toString(QStringLiteral("dd/MM/yyyy")), 15, yL + 10);
    p.write_text(now.time().toString(QStringLiteral("HH:mm:ss")), 15, yL + 13);
  } else {
    p.write_text(kNotRead, 35, yL + 10);
  }
  // Month names stay English whatever the system's locale is.
  const QLocale english(QLocale::English);
  for (int i = 0; i < 6 && trend_read; ++i) {
    const auto u = std::size_t(i);
    const double ry = yL + 10 + 5 * i;
    const int month = s.imp_trend_month[u];
    // Also keeps an impossible month number away from monthName. The row still takes its place, so
    // the later months do not move up.
    if (month < 1 || month > 12) {
      p.write_text(QStringLiteral("No Rec"), 35, ry);
      continue;
    }
    p.write_text(english.monthName(month, QLocale::ShortFormat).left(3) + "-" +
                     sn(s.imp_trend_year[u]),
                 35, ry);
    for (std::size_t c = 0; c < cols.size(); ++c) {
      const int v = cols[c] == A ? s.imp_a_trend[u] : cols[c] == V ? s.imp_v_trend[u]
                                                                   : s.imp_lv_trend[u];
      // The limits themselves print as numbers: 249 gives "<250", while 250 and 1500 stand as they
      // are.
      const QString t = v < 250 ? QStringLiteral("<250")
                                : v > 1500 ? QStringLiteral(">1500") : sn(v);
      p.write_text(t, 50 + 15 * double(c), ry);
    }
  }
  Impd_Histogram_N(p, 105, yL + 50, model_code, mode_idx, s);
  y = yL + 75;
  if (two) {
    double after = 0;
    const bool at_read = s.read_page(64), af_read = s.read_page(65);
    // The height is the heading and column line plus 5 mm a row, with one row for the message of
    // an unread table. It is worked out before episodes() runs and empties the table.
    episodes(p, "AT Events", place(y, 10 + 5 * (at_read ? episode_count(s.at) : 1)),
             at_read, s.missing_text(64, kNotRead), s.at, &after);
    episodes(p, "AF Events", place(after + 15, 10 + 5 * (af_read ? episode_count(s.af) : 1)),
             af_read, s.missing_text(65, kNotRead), s.af, &after);
    y = after;
  }
  // 12 mm covers the heading, the column line at 5 and the values at 10, so the three lines stay
  // together on one page.
  const double yO = place(y + 15, 12);
  heading(p, QStringLiteral("Other Counts"), 15, yO);
  small(p);
  p.write_text(QStringLiteral("Date/Time"), 15, yO + 5);
  p.write_text(QStringLiteral("Noise Count"), 45, yO + 5);
  p.write_text(QStringLiteral("Noise pacing"), 70, yO + 5);
  if (two) {
    p.write_text(QStringLiteral("PVC Counts"), 95, yO + 5);
    p.write_text(QStringLiteral("AT Counts"), 120, yO + 5);
    p.write_text(QStringLiteral("AF Counts"), 145, yO + 5);
  }
  p.write_text(s.other_stat_time_text, 15, yO + 10);
  if (!s.read_page(66)) {
    p.write_text(s.missing_text(66, kNotRead), 45, yO + 10);
    return;
  }
  for (int i = 0; i < 5; ++i)
    p.write_text(sn(double(s.other_cnts[std::size_t(i)])), 45 + 25 * i, yO + 10);
}
