/*
 * Lays out the follow-up sheet and fills its measurement grid. The grid's texts are fetched by
 * name through a callback into the sheet, which has to be done before the PDF is made for them to
 * appear. The page is built from top to bottom, and most positions come from where the writer
 * stood after the previous text, so the order of the drawing calls is part of the layout. An
 * exception during the build ends as a false result with its text.
 */
#include "reports/followup_pdf.h"

#include "common/families.h"
#include "reports/report_body.h"
#include "reports/report_doc.h"

namespace {

constexpr long kBlack = 0;
constexpr long kBlue = 16711680;
constexpr long kBanner = 3289800;
constexpr long kImplantBox = 13171455;
constexpr long kWhite = 16777215;

// Draws the whole page in one pass: header box, title, two contact columns, banner, implant boxes,
// then the table. Moving a block moves what follows it, since later blocks read current_y().
void build(ReportDoc& doc, const FollowupSheet& s, const QString& logo_file) {
  PdfWriter& p = doc.pdf();
  const double W = doc.W();
  const double x0 = 15, y0 = 15;
  const double L = place_logo(p, logo_file, x0 + 25, y0 + 5);

  p.set_draw_colour(QVariant(qint64(kBlack)));
  p.set_draw_mode(0);
  p.draw_rectangle(L + 50, 30, W / 1.5, 60);

  p.set_font(0, 18, 2);
  p.set_text_colour(QVariant(qint64(kBlack)));
  p.set_alignment(1);
  // Hospital and unit stay inside their box: one line each, smaller when long.
  const auto one_line = [](QString t) { return t.replace(QStringLiteral("\r\n"), QStringLiteral(" ")); };
  // The text starts 5 inside the box and its width is the box's less 10, which leaves 5 free at
  // the right edge too.
  text_within(p, one_line(s.hospital), L + 55, 55, W / 1.5 - 10);
  // Fitting a long hospital name may have made the font smaller, so the unit starts again from the
  // full size.
  p.set_font(0, 18, 2);
  text_within(p, one_line(s.unit), L + 55, p.current_y() + 5, W / 1.5 - 10);

  p.set_draw_colour(QVariant(qint64(kBlue)));
  p.set_draw_mode(1);
  p.draw_rectangle(x0 + 40, p.current_y() + 30, W / 1.2, 2);

  p.set_alignment(1);
  p.set_font(0, 16, 2);
  p.set_text_colour(QVariant(qint64(kBlack)));
  text_within(p, s.title, x0 + 75, p.current_y() + 20, W - 25 - (x0 + 75));

  // Contact data, two columns from one top.
  p.set_text_colour(QVariant(qint64(kBlack)));
  p.set_font(0, 11, 0);
  const double xl = x0 + 40;
  const int top = p.current_y() + 20;
  p.write_text(QStringLiteral("Patient Name:"), xl, top);
  // The left values line up 20 beyond the point where the first label ended, and the right column
  // is placed from there in turn.
  const int xv = p.current_x() + 20;
  const double xr = xv + 190;
  // Every value stays within its column: the left ones before the right column's labels, the
  // right ones inside the page frame.
  const double left_width = xr - 10 - xv;
  const auto value = [&](const QString& text, double x, double y, double width) {
    text_within(p, text, x, y, width);
    // text_within may shrink the font for a long value; without this the next label would come out
    // in that smaller size.
    p.set_font(0, 11, 0);
  };
  value(s.patient_name, xv, top, left_width);
  int y = p.current_y() + 5;
  p.write_text(QStringLiteral("ID No.:"), xl, y);
  value(s.id_no, xv, y, left_width);
  y = p.current_y() + 5;
  p.write_text(QStringLiteral("Birth Date:"), xl, y);
  value(s.birth_date, xv, y, left_width);
  y = p.current_y() + 5;
  p.write_text(QStringLiteral("Adress:"), xl, y);
  write_wrapped_text(p, s.address, xv, y, left_width);
  // Kept now because the right column starts again at top and moves current_y().
  const int left_end = p.current_y();

  p.write_text(QStringLiteral("Cell Phone:"), xr, top);
  const int xw = p.current_x() + 40;
  const double right_width = W - 25 - xw;
  value(s.cell_phone, xw, top, right_width);
  y = p.current_y() + 5;
  p.write_text(QStringLiteral("Home Phone:"), xr, y);
  value(s.home_phone, xw, y, right_width);
  y = p.current_y() + 5;
  p.write_text(QStringLiteral("EMail:"), xr, y);
  value(s.email, xw, y, right_width);
  y = p.current_y() + 5;
  p.write_text(QStringLiteral("Implant/Replacement"), xr, y);
  y = p.current_y() + 5;
  p.write_text(QStringLiteral(" Date:"), xr, y);
  value(s.implant_date, xw, y, right_width);

  // The banner goes 10 below the right column, or at the end of the left one when a wrapped
  // address runs lower: with the right column ending at 250 and the left at 300, 260 is too high
  // and 300 is taken.
  int banner_y = p.current_y() + 10;
  if (banner_y < left_end) banner_y = left_end;
  // t is the table's left edge and c one of its four columns; 4 * c equals the banner's width W /
  // 1.2. For W = 600 the columns start at 40, 165, 290 and 415 and end at 540.
  const double t = W / 15;
  const double c = W / 4.8;
  draw_text_with_rectangle(p, QStringLiteral("PACEMAKER INTERROGATION"), kBanner, 12, 0, 2, t,
                           banner_y, W / 1.2, 25, true);
  if (!s.notice.isEmpty())
    drawTextWithRectangle(p, s.notice, kWhite, 2, t, p.current_y(), W / 1.2, 15, true);

  const auto box_row = [&](const QString& a, const QString& b) {
    // Read once before either box is drawn: drawing the first moves current_y(), and the second
    // would otherwise land a row lower.
    const int row_y = p.current_y();
    draw_text_with_rectangle(p, a, kImplantBox, 9, 1, 2, t, row_y, 2 * c, 15, true);
    draw_text_with_rectangle(p, b, kImplantBox, 9, 1, 2, t + 2 * c, row_y, 2 * c, 15, true);
  };
  box_row(QStringLiteral("Doctor : ") + s.doctor,
          QStringLiteral("Pacemaker Model : ") + s.pacer_model);
  box_row(QStringLiteral("Interrogation Date : ") + s.interrogation_date,
          QStringLiteral("Leads Model : ") + s.lead_model);

  // Every value cell ends with a stop; an empty value leaves the stop alone in its cell.
  const auto as_shown = [](const QString& v) { return v + QLatin1Char('.'); };
  // col counts from 0 at the left edge. A width of 0 means one column; 3 * c from column 1 reaches
  // the table's right edge.
  const auto cell = [&](const QString& text, int col, int row_y, bool bold, double width = 0,
                        double height = 15) {
    drawTextWithRectangle(p, text, kWhite, 2, t + col * c, row_y, width > 0 ? width : c, height,
                          bold);
  };
  int row_y = p.current_y();
  cell(QStringLiteral(" "), 0, row_y, true);
  cell(QStringLiteral("RA"), 1, row_y, true);
  cell(QStringLiteral("RV"), 2, row_y, true);
  cell(QStringLiteral("Adjustments:"), 3, row_y, true);
  // The rows must stay in the order of row_title and adjustments, which are read by the same
  // index. The last row puts the AV delay under RA and the PV delay under RV.
  const std::array<std::array<QString, 2>, 6> values = {{{s.sti_thr_ra, s.sti_thr_rv},
                                                         {s.sen_thr_ra, s.sen_thr_rv},
                                                         {s.a_imp, s.v_imp},
                                                         {s.a_amp, s.v_amp},
                                                         {s.a_sens, s.v_sens},
                                                         {s.av_delay, s.pv_delay}}};
  for (std::size_t r = 0; r < values.size(); ++r) {
    row_y = p.current_y();
    cell(s.row_title[r], 0, row_y, true);
    cell(as_shown(values[r][0]), 1, row_y, false);
    cell(as_shown(values[r][1]), 2, row_y, false);
    cell(as_shown(s.adjustments[r]), 3, row_y, false);
  }
  row_y = p.current_y();
  cell(s.row_title[6], 0, row_y, true);
  cell(as_shown(s.bat_life), 1, row_y, false, 3 * c);
  row_y = p.current_y();
  // Width 0 keeps the normal column; the height of 35 must match the comment cell beside it.
  cell(s.row_title[7], 0, row_y, true, 0, 35);
  cell(as_shown(s.comments), 1, row_y, false, 3 * c, 35);

  doc.page_end();
}

}  // namespace

// Sets only the grid values and the notice; contact data, adjustments and comments stay as the
// caller left them.
void fill_followup_grid(FollowupSheet& s, int model_code,
                        const std::function<QString(const QString&)>& text) {
  s.sti_thr_ra = text(QStringLiteral("ra_stimulation_threshold"));
  s.sti_thr_rv = text(QStringLiteral("rv_stimulation_threshold"));
  s.sen_thr_ra = text(QStringLiteral("ra_sensing_threshold"));
  s.sen_thr_rv = text(QStringLiteral("rv_sensing_threshold"));
  s.a_imp = text(QStringLiteral("atrial_impedance"));
  s.v_imp = text(QStringLiteral("ventricular_impedance"));
  // Cleared first because a single-chamber implant fills just one side below; the other must not
  // keep values from an earlier fill and prints as a lone stop.
  s.a_amp = s.v_amp = s.a_sens = s.v_sens = QString();
  if (is_two_chamber_family(model_code)) {
    s.a_amp = text(QStringLiteral("value_cell(5)"));
    s.a_sens = text(QStringLiteral("value_cell(7)"));
    s.v_amp = text(QStringLiteral("value_cell(11)"));
    s.v_sens = text(QStringLiteral("value_cell(13)"));
  } else {
    // With one chamber, cells 5 and 7 hold its amplitude and sensitivity, and the mode text in
    // cell 25 decides which column gets them.
    const bool atrial = report_atrial_mode(text(QStringLiteral("value_cell(25)")));
    (atrial ? s.a_amp : s.v_amp) = text(QStringLiteral("value_cell(5)"));
    (atrial ? s.a_sens : s.v_sens) = text(QStringLiteral("value_cell(7)"));
  }
  s.av_delay = text(QStringLiteral("value_cell(17)"));
  s.pv_delay = text(QStringLiteral("value_cell(33)"));
  s.bat_life = text(QStringLiteral("life_value_label"));
  s.notice = text(QStringLiteral("implant_values_notice"));
}

bool make_followup_pdf(const FollowupSheet& s, const QString& path, const QString& afm_folder,
                       const QString& logo_file, QString* error) {
  // finish() is inside the try as well, so a failure while completing the document is reported
  // like one while drawing.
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
