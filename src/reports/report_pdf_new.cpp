#include "reports/report_pdf_new.h"

#include <algorithm>

#include "common/families.h"
#include "logs/implant_file.h"
#include "logs/log_paths.h"
#include "reports/report_doc.h"
#include "reports/report_stats_n.h"
#include "reports/report_strips.h"
#include "reports/report_window_copy.h"

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;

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
    // No page frame and no page layout entry; every page carries its number.
    ReportDoc doc(path, files.afm_folder, ReportDocStyle{3, false, true, false});
    PdfWriter& p = doc.pdf();

    // Head of page 1, in points: the summary framed across the page, then the model line.
    p.set_font(0, 12, 2);
    p.set_text_colour(QVariant(qint64(0)));
    p.set_alignment(0);
    p.set_border(1);
    p.write_cell(QStringLiteral("Patient Information Summary  ") +
                     now.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
                     now.toString(QStringLiteral("HH:mm:ss")),
                 5, 5, doc.W() - 10, 20);
    p.set_alignment(1);
    p.set_border(0);
    p.write_cell(win.no_pacemaker_read
                     ? win.model_line
                     : win.model_line + QStringLiteral(",  #") + win.serial_number_text,
                 10, 30, 250, 20);

    // The report window as it shows this implant, made to fit the page's width.
    const WindowCopyPlace copy =
        write_window_copy(p, report_window_controls(win, mw.model_code, st));

    // The counts block below the copy: its heading stands clear of the copy's last line (a
    // remark of several lines reaches below the top of the lowest control).
    load_stored_stat_counts(st, file, st.is_log_chosen, stats);
    const double below = is_plus_dual_family(mw.model_code) ? 10 : 8;
    const double counts_y =
        std::max(copy.lowest_top + below, copy.lowest_text + 12 * kMmPerPoint + 2);
    counts_block_N(p, 10, counts_y, mw.model_code, st.pm.mode_idx, stats);
    doc.page_end();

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
