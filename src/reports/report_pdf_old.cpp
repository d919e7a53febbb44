#include "reports/report_pdf_old.h"

#include <algorithm>

#include "common/families.h"
#include "common/numbers.h"
#include "logs/implant_file.h"
#include "logs/log_paths.h"
#include "reports/report_doc.h"
#include "reports/report_strips.h"
#include "reports/stat_chart.h"
#include "stats/stat_log_entries.h"

namespace {

void statistics(ReportDoc& doc, int model_code, const ReportStats& s) {
  PdfWriter& p = doc.pdf();
  const double x = doc.W() / 15;
  // The counts and their chart need about 190 points; below that the section starts a page.
  const int y = int(doc.room(p.current_y() + 10, 190));
  p.set_text_colour(QVariant(qint64(0)));
  p.set_font(0, 12, 32);
  p.write_text(QStringLiteral("STATISTICS COUNTS"), x, y + 10);
  p.set_font(0, 10, 0);
  // Never read from this implant: no counts and no chart pass for a reading of zero.
  if (!s.counts_read) {
    // Or cleared by a reset since the latest read: said so, with no counts of before.
    p.write_text(s.missing_text(0, QStringLiteral("Statistics not read")), x + 5, y + 25);
    return;
  }
  using R = ReportStats;
  std::vector<std::pair<const char*, int>> rows;
  if (is_old_two_chamber_family(model_code)) {
    rows = {{"V Pace - ", R::Pace},         {"V Sens - ", R::Lt80},
            {"A Pace - ", R::R80_100},      {"A Sens - ", R::R100_120},
            {"Noise Count - ", R::Noise},   {"Noise Pace Count - ", R::NoisePace}};
    // On these two the extra systoles counter holds the AT count, and on 24 the sensed >140
    // counter the AF count: named as the statistics window heads them.
    if (is_dual_rr_family(model_code)) rows.push_back({"AT Count - ", R::ExtraSys});
    if (is_dual_rr_am_family(model_code)) rows.push_back({"AF Count - ", R::Gt140});
  } else {
    rows = {{"Pace Counts - ", R::Pace},       {"Sens <80 bpm - ", R::Lt80},
            {"Sens <100 bpm - ", R::R80_100},  {"Sens <120 bpm - ", R::R100_120},
            {"Sens <140 bpm - ", R::R120_140}, {"Sens >140 bpm - ", R::Gt140},
            {"Noise Count - ", R::Noise},      {"Noise Pace Count - ", R::NoisePace},
            {"Extra Systole - ", R::ExtraSys}};
  }
  int i = 0;
  for (const auto& [label, k] : rows) {
    const QString value = s.cnt_damaged[std::size_t(k)]
                              ? QStringLiteral(" ") + QString::fromLatin1(kDamagedCountText)
                              : QString::fromStdString(num::str(s.cnt[std::size_t(k)]));
    p.write_text(QString::fromLatin1(label) + value, x + 5, y + 25 + 15 * i++);
  }
  // A share of a count the log does not hold is no share: no chart is drawn of it.
  const std::vector<int> charted = is_old_two_chamber_family(model_code)
                                       ? std::vector<int>{R::Pace, R::Lt80, R::R80_100, R::R100_120}
                                       : std::vector<int>{R::Pace, R::Lt80, R::R80_100, R::R100_120,
                                                          R::R120_140, R::Gt140};
  for (int k : charted)
    if (s.cnt_damaged[std::size_t(k)]) return;
  // The chart hangs from the last row; after a short list its title would rise above the
  // section's heading into the parameter table's last row.
  const double lowest = y + (is_old_two_chamber_family(model_code) ? 105.0 : 125.0);
  statGraph(p, x + 5 + 150, std::max(double(p.current_y() - 20), lowest), model_code, s);
}

void strip_page(ReportDoc& doc, ProgramState& st, ImplantFile& file, bool thx) {
  PdfWriter& p = doc.pdf();
  const bool opened = file.open_log_file(st, thx ? kThresholdLogExt : kMarkerLogExt,
                                         thx ? 51 : 45, st.is_log_chosen, FileUse::read);
  const qint64 len = file.length();
  file.close();
  if (!opened || len <= 1) return;
  p.new_page();
  p.set_font(0, 10, 32);
  marker_strip_section(p, st, file, thx, 20, 25);
  doc.page_end();
}

}  // namespace

bool make_report_pdf(const QString& path, const ReportWindowData& win, const MainWindowState& mw,
                     ProgramState& st, ImplantFile& file, ReportStats& stats,
                     const QDateTime& now, const ReportFiles& files, QString* error) {
  try {
    ReportDoc doc(path, files.afm_folder, ReportDocStyle{1, true, true, true});
    report_first_page(doc, win, mw, files, now);
    load_stored_stat_counts(st, file, st.is_log_chosen, stats);
    statistics(doc, mw.model_code, stats);
    doc.page_end();
    strip_page(doc, st, file, false);
    strip_page(doc, st, file, true);
    doc.finish();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = QString::fromLocal8Bit(e.what());
    return false;
  }
}
