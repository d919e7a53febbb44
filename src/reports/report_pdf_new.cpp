#include "reports/report_pdf_new.h"

#include "logs/implant_file.h"
#include "logs/log_paths.h"
#include "reports/report_doc.h"
#include "reports/report_stats_n.h"
#include "reports/report_strips.h"

namespace {

void strips(ReportDoc& doc, ProgramState& st, ImplantFile& file, bool thx) {
  PdfWriter& p = doc.pdf();
  const bool opened = file.open_log_file(st, thx ? kThresholdLogExt : kMarkerLogExt,
                                         thx ? 51 : 45, st.is_log_chosen, FileUse::read);
  const qint64 len = file.length();
  file.close();
  if (!opened || len < 2) return;
  p.new_page();
  p.set_font(0, 10, 32);
  marker_strip_section(p, st, file, thx, 20, 25);
  p.set_text_colour(QVariant(qint64(0)));
  doc.page_end();
}

}  // namespace

bool make_report_pdf_N(const QString& path, const ReportWindowData& win,
                       const MainWindowState& mw, ProgramState& st, ImplantFile& file,
                       ReportStats& stats, const QDateTime& now, const ReportFiles& files,
                       QString* error) {
  try {
    ReportDoc doc(path, files.afm_folder, ReportDocStyle{1, true, true, true});
    PdfWriter& p = doc.pdf();
    report_first_page(doc, win, mw, files, now);
    doc.page_end();

    // The counts and their charts on a page of their own, in millimetres.
    load_stored_stat_counts(st, file, st.is_log_chosen, stats);
    p.new_page();
    p.set_text_colour(QVariant(qint64(0)));
    counts_block_N(p, 10, 20, mw.model_code, st.pm.mode_idx, stats);
    doc.page_end();

    // Every new page starts in black: the frame of the page before left the text white.
    p.new_page();
    p.set_text_colour(QVariant(qint64(0)));
    const auto next_page = [&]() {
      doc.page_end();
      p.new_page();
      p.set_text_colour(QVariant(qint64(0)));
      p.set_unit(1);
      return 20.0;
    };
    statistics_page_N(p, mw.model_code, st.pm.mode_idx, stats, now, next_page);
    doc.page_end();
    strips(doc, st, file, false);
    strips(doc, st, file, true);
    doc.finish();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = QString::fromLocal8Bit(e.what());
    return false;
  }
}
