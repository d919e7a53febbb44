#include "reports/report_pdf_new.h"

#include "logs/implant_file.h"
#include "logs/log_paths.h"
#include "reports/report_doc.h"
#include "reports/report_stats_n.h"
#include "reports/report_strips.h"

namespace {

constexpr double kMmPerTwip = 25.4 / 1440.0;

// The remark: paragraphs at CR LF, cut into 23-character lines, 4 mm apart below the box top.
void remark_lines(kzqPDF& p, const QString& text, double x, double top) {
  QStringList paragraphs;
  QString cur;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('\r')) {
      paragraphs << cur;
      cur.clear();
      ++i;
    } else {
      cur += text[i];
    }
  }
  paragraphs << cur;
  int k = 0;
  for (const QString& para : paragraphs) {
    if (para.size() <= 23) {
      p.PDFTextOut(para, x, top + 4 * ++k);
      continue;
    }
    for (qsizetype at = 0; at < para.size(); at += 23) p.PDFTextOut(para.mid(at, 23), x, top + 4 * ++k);
  }
}

void page_number(kzqPDF& p) {
  p.PDFSetFont(0, 8, 2);
  p.PDFSetUnit(0);
  p.PDFTextOut(QString::number(p.PDFPageNumber()), p.PDFGetPageWidth() / 2,
               p.PDFGetPageHeight() - 10);
  p.PDFEndPage();
}

void strips(kzqPDF& p, ProgramState& st, ImplantFile& file, bool thx) {
  const bool opened = file.OPEN_log_file(st, thx ? kThresholdLogExt : kMarkerLogExt,
                                         thx ? 51 : 45, st.is_log_chosen);
  const qint64 len = file.length();
  file.close();
  if (!opened || len < 2) return;
  p.PDFNewPage();
  p.PDFSetFont(0, 10, 32);
  marker_strip_section(p, st, file, thx, 5, 15);
  p.PDFSetTextColor(QVariant(qint64(0)));
  page_number(p);
}

}  // namespace

bool make_report_pdf_N(const QString& path, const std::vector<WindowControl>& controls,
                       const QString& model_line, const QString& pacerno, ProgramState& st,
                       ImplantFile& file, ReportStats& stats, const QDateTime& now,
                       const ReportFiles& files, QString* error) {
  std::unique_ptr<ReportDoc> doc;
  try {
    doc = std::make_unique<ReportDoc>(path, files.afm_folder,
                                      ReportDocStyle{3, false, true, false});
    kzqPDF& p = doc->pdf();
    p.PDFSetTextColor(QVariant(qint64(0)));
    p.PDFSetFont(0, 12, 2);
    p.PDFSetAlignement(0);
    p.PDFSetBorder(1);
    p.PDFCell(QStringLiteral("Patient Information Summary  ") +
                  now.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
                  now.toString(QStringLiteral("HH:mm:ss")),
              5, 5, doc->W() - 10, 20);
    p.PDFSetAlignement(1);
    p.PDFSetBorder(0);
    p.PDFCell(model_line + QStringLiteral(",  #") + pacerno, 10, 30, 250, 20);
  } catch (const std::exception& e) {
    if (error) *error = QString::fromLocal8Bit(e.what());
    return false;
  }
  // From here on a failing step is skipped and the document is still finished.
  kzqPDF& p = doc->pdf();
  QString first_error;
  const auto step = [&](auto&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      if (first_error.isEmpty()) first_error = QString::fromLocal8Bit(e.what());
    }
  };
  double lowest = 0;
  step([&] {
    p.PDFSetUnit(1);
    p.PDFSetFont(0, 8, 0);
    for (const WindowControl& c : controls) {
      if (!c.visible) continue;
      const double left = c.left_twips * kMmPerTwip, top = c.top_twips * kMmPerTwip;
      if (top > lowest) lowest = top;
      if (c.is_label) {
        if (c.name == QLatin1String("Label1") ||
            (c.name == QLatin1String("Label2") && (c.index == 22 || c.index == 28)))
          continue;
        p.PDFTextOut(c.text, left + 3, top);
      } else if (c.name == QLatin1String("pacerno")) {
        continue;
      } else if (c.name == QLatin1String("txtRemark")) {
        remark_lines(p, c.text, left, top);
      } else {
        p.PDFTextOut(c.text, left + 3, top);
      }
    }
  });
  const bool one_chamber = st.model_code == 16 || st.model_code == 19;
  step([&] {
    Load_Stat_Counts(st, file, st.is_log_chosen, stats);
    counts_block_N(p, 10, lowest + (one_chamber ? 8 : 10), st.model_code, st.par.mode_idx,
                   stats);
  });
  step([&] {
    page_number(p);
    p.PDFNewPage();
  });
  step([&] { statistics_page_N(p, st.model_code, st.par.mode_idx, stats, now); });
  step([&] { page_number(p); });
  step([&] { strips(p, st, file, false); });
  step([&] { strips(p, st, file, true); });
  try {
    doc->finish();
  } catch (const std::exception& e) {
    if (error) *error = QString::fromLocal8Bit(e.what());
    return false;
  }
  if (error) *error = first_error;
  return true;
}
