#include "reports/followup_pdf.h"

#include "reports/report_doc.h"

namespace {

constexpr long kBlack = 0;
constexpr long kBlue = 16711680;
constexpr long kBanner = 3289800;
constexpr long kImplantBox = 13171455;
constexpr long kWhite = 16777215;

void build(ReportDoc& doc, const FollowupSheet& s, const QString& logo_file) {
  kzqPDF& p = doc.pdf();
  const double W = doc.W();
  const double x0 = 15, y0 = 15;
  double lw = 0, lh = 0;
  p.PDFImage(logo_file, x0 + 25, y0 + 5, lw, lh);
  const double L = p.PDFImageWidth(logo_file);

  p.PDFSetDrawColor(QVariant(qint64(kBlack)));
  p.PDFSetDrawMode(0);
  p.PDFDrawRectangle(L + 50, 30, W / 1.5, 60);

  p.PDFSetFont(0, 18, 2);
  p.PDFSetTextColor(QVariant(qint64(kBlack)));
  p.PDFSetAlignement(1);
  p.PDFTextOut(s.hospital, L + 55, 55);
  p.PDFTextOut(s.unit, L + 55, p.PDFGetY() + 5);

  p.PDFSetDrawColor(QVariant(qint64(kBlue)));
  p.PDFSetDrawMode(1);
  p.PDFDrawRectangle(x0 + 40, p.PDFGetY() + 30, W / 1.2, 2);

  p.PDFSetAlignement(1);
  p.PDFSetFont(0, 16, 2);
  p.PDFSetTextColor(QVariant(qint64(kBlack)));
  p.PDFTextOut(s.title, x0 + 75, p.PDFGetY() + 20);

  // Contact data, two columns from one top.
  p.PDFSetTextColor(QVariant(qint64(kBlack)));
  p.PDFSetFont(0, 11, 0);
  const double xl = x0 + 40;
  const int top = p.PDFGetY() + 20;
  p.PDFTextOut(QStringLiteral("Patient Name:"), xl, top);
  const int xv = p.PDFGetX() + 20;
  p.PDFTextOut(s.patient_name, xv, top);
  int y = p.PDFGetY() + 5;
  p.PDFTextOut(QStringLiteral("ID No.:"), xl, y);
  p.PDFTextOut(s.id_no, xv, y);
  y = p.PDFGetY() + 5;
  p.PDFTextOut(QStringLiteral("Birth Date:"), xl, y);
  p.PDFTextOut(s.birth_date, xv, y);
  y = p.PDFGetY() + 5;
  p.PDFTextOut(QStringLiteral("Adress:"), xl, y);
  xLineTxtPDF(p, s.address, xv, y);
  const int left_end = p.PDFGetY();

  const double xr = xv + 190;
  p.PDFTextOut(QStringLiteral("Cell Phone:"), xr, top);
  const int xw = p.PDFGetX() + 40;
  p.PDFTextOut(s.cell_phone, xw, top);
  y = p.PDFGetY() + 5;
  p.PDFTextOut(QStringLiteral("Home Phone:"), xr, y);
  p.PDFTextOut(s.home_phone, xw, y);
  y = p.PDFGetY() + 5;
  p.PDFTextOut(QStringLiteral("EMail:"), xr, y);
  p.PDFTextOut(s.email, xw, y);
  y = p.PDFGetY() + 5;
  p.PDFTextOut(QStringLiteral("Implant/Replacement"), xr, y);
  y = p.PDFGetY() + 5;
  p.PDFTextOut(QStringLiteral(" Date:"), xr, y);
  p.PDFTextOut(s.implant_date, xw, y);

  int banner_y = p.PDFGetY() + 10;
  if (banner_y < left_end) banner_y = left_end;
  const double t = W / 15;
  const double c = W / 4.8;
  draw_text_with_rectangle(p, QStringLiteral("PACEMAKER INTERROGATION"), kBanner, 12, 0, 2, t,
                           banner_y, W / 1.2, 25, true);

  const auto box_row = [&](const QString& a, const QString& b) {
    const int row_y = p.PDFGetY();
    draw_text_with_rectangle(p, a, kImplantBox, 9, 1, 2, t, row_y, 2 * c, 15, true);
    draw_text_with_rectangle(p, b, kImplantBox, 9, 1, 2, t + 2 * c, row_y, 2 * c, 15, true);
  };
  box_row(QStringLiteral("Doctor : ") + s.doctor,
          QStringLiteral("Pacemaker Model : ") + s.pacer_model);
  box_row(QStringLiteral("Interrogation Date : ") + s.interrogation_date,
          QStringLiteral("Leads Model : ") + s.lead_model);

  const auto dot = [](const QString& v) { return v + QLatin1Char('.'); };
  const auto cell = [&](const QString& text, int col, int row_y, bool bold, double width = 0,
                        double height = 15) {
    drawTextWithRectangle(p, text, kWhite, 2, t + col * c, row_y, width > 0 ? width : c, height,
                          bold);
  };
  int row_y = p.PDFGetY();
  cell(QStringLiteral(" "), 0, row_y, true);
  cell(QStringLiteral("RA"), 1, row_y, true);
  cell(QStringLiteral("RV"), 2, row_y, true);
  cell(QStringLiteral("Adjustments:"), 3, row_y, true);
  const std::array<std::array<QString, 2>, 6> values = {{{s.sti_thr_ra, s.sti_thr_rv},
                                                         {s.sen_thr_ra, s.sen_thr_rv},
                                                         {s.a_imp, s.v_imp},
                                                         {s.a_amp, s.v_amp},
                                                         {s.a_sens, s.v_sens},
                                                         {s.av_delay, s.pv_delay}}};
  for (std::size_t r = 0; r < values.size(); ++r) {
    row_y = p.PDFGetY();
    cell(s.row_title[r], 0, row_y, true);
    cell(dot(values[r][0]), 1, row_y, false);
    cell(dot(values[r][1]), 2, row_y, false);
    cell(dot(s.adjustments[r]), 3, row_y, false);
  }
  row_y = p.PDFGetY();
  cell(s.row_title[6], 0, row_y, true);
  cell(dot(s.bat_life), 1, row_y, false, 3 * c);
  row_y = p.PDFGetY();
  cell(s.row_title[7], 0, row_y, true, 0, 35);
  cell(dot(s.comments), 1, row_y, false, 3 * c, 35);

  doc.page_end();
}

}  // namespace

bool make_followup_pdf(const FollowupSheet& s, const QString& path, const QString& afm_folder,
                       const QString& logo_file, QString* error) {
  try {
    ReportDoc doc(path, afm_folder, ReportDocStyle{1, true, false, true});
    build(doc, s, logo_file);
    doc.finish();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = QString::fromLocal8Bit(e.what());
    return false;
  }
}
