/*
 * Draws the opening page of a patient report from texts that are already formatted: heading,
 * patient data, leads table, pacemaker table, remark. The parts share one piece of state, the
 * writer's current position. Most rows start where the previous one left it, so the drawing order
 * is also the layout and calls cannot be swapped freely. The pacemaker table places a fixed set of
 * preview cells first, noting their names, then prints whatever else the preview shows. It is also
 * the one part here that asks ReportDoc::room for a new page.
 */
#include "reports/report_body.h"

#include <set>

#include "common/families.h"
#include "models/model_family.h"
#include "reports/stat_chart.h"

namespace {

// Three bytes packed into one number, red lowest: kRed is 20 * 65536 + 30 * 256 + 255 = 1318655,
// and kWhite has 255 in each byte.
constexpr long kRed = 20 * 65536 + 30 * 256 + 255;
constexpr long kGrey = 190 * 65536 + 190 * 256 + 190;
constexpr long kLabel = 200 * 65536 + 250 * 256 + 255;
constexpr long kWhite = 16777215;
constexpr double kRightEdge = 25;  // text stays this far inside the page's right edge

void black(PdfWriter& p) { p.set_text_colour(QVariant(qint64(0))); }

// A text of the report window, or "--" for an empty one: the printed table never has a blank
// where a value belongs, and the window keeps what the user typed.
QString or_dashes(const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral("--") : s; }

// Box styles of the two tables, drawn on a writer it refers to but does not own. Each box also
// changes the writer's font, colours and alignment, so plain text written after one must set its
// own.
struct Table {
  PdfWriter& p;
  void label(const QString& t, double x, double y, double w, double h = 15) {
    drawTextWithRectangle(p, t, kLabel, 2, x, y, w, h, true);
  }
  void value(const QString& t, double x, double y, double w, double h = 15) {
    drawTextWithRectangle(p, t, kWhite, 2, x, y, w, h, false);
  }
  void grey(const QString& t, double x, double y, double w) {
    drawTextWithRectangle(p, t, kGrey, 2, x, y, w, 15, true);
  }
  void red(const QString& t, double x, double y, double w) {
    drawTextWithRectangle(p, t, kRed, 2, x, y, w, 15, true);
  }
};

// The patient block: two columns of label and value from one top, every value kept within its
// column. Returns the y where the leads table starts: below the longer column.
int patient_block(ReportDoc& doc, const ReportWindowData& w) {
  PdfWriter& p = doc.pdf();
  using F = PatientRecord;
  const PatientRecord& r = w.patient;
  black(p);
  // Size and style for both columns; the value lambda sets them again after each value.
  p.set_font(0, 11, 0);
  const double xl = 55;
  const int top = p.current_y() + 20;
  // The first label is written ahead of the loop because its printed width decides where the value
  // column begins; the loop therefore skips the label of its first row.
  p.write_text(QStringLiteral("Patient Name:"), xl, top);
  const int xv = p.current_x() + 20;
  const double xr = xv + 190;
  // lines picks the way a long value is fitted: true cuts it into lines of at most 23 characters,
  // false keeps it on one line and shrinks the type, breaking it only when 5 points is still too
  // wide.
  struct Row { const char* label; QString value; bool lines; };
  const Row left[] = {{"Patient Name:", r[F::PatientName], false},
                      {"Age:", r[F::Age], false},
                      {"Address:", r[F::Address], true},
                      {"Dx:", r[F::Diagnosis], true},
                      {"Implant Date:", r[F::ImplantDate], false},
                      {"Follow-up Date:", w.replacement_date_box, false}};
  const auto value = [&](const Row& row, double x, double y, double width) {
    if (row.lines) write_wrapped_text(p, or_dashes(row.value), x, y, width);
    else text_within(p, or_dashes(row.value), x, y, width);
    p.set_font(0, 11, 0);
  };
  int y = top;
  bool first = true;
  for (const Row& row : left) {
    if (!first) {
      // Measured from where the value left the writer, so a value that took several lines pushes
      // the rows below it down.
      y = p.current_y() + 5;
      p.write_text(QString::fromLatin1(row.label), xl, y);
    }
    first = false;
    // The width is 180 points, since xr is xv + 190 and 10 stay free before the right column.
    value(row, xv, y, xr - 10 - xv);
  }
  // Must be read before the right column is written, which moves the position back up to top.
  const int left_end = p.current_y();
  p.write_text(QStringLiteral("Doctor Name:"), xr, top);
  const int xw = p.current_x() + 20;
  const double right_width = doc.W() - kRightEdge - xw;
  const Row right[] = {{"Doctor Name:", r[F::DoctorName], false},
                       {"Hospital:", r[F::Hospital], true},
                       {"Unit:", r[F::Unit], true},
                       {"City/Country:", r[F::CityCountry], false},
                       {"Technician:", r[F::Technician], false},
                       {"Sponsor:", r[F::Sponsor], true}};
  first = true;
  for (const Row& row : right) {
    if (!first) {
      y = p.current_y() + 5;
      p.write_text(QString::fromLatin1(row.label), xr, y);
    } else {
      y = top;
    }
    first = false;
    value(row, xw, y, right_width);
  }
  // The gap of 20 is counted from the right column; the left end takes over only when it lies
  // lower still. With the right column ending at 290, a left end of 300 gives 310 and one of 330
  // gives 330.
  int next = p.current_y() + 20;
  if (left_end > next) next = left_end;
  return next;
}

void leads_table(ReportDoc& doc, int y, const ReportWindowData& w, int model_code) {
  PdfWriter& p = doc.pdf();
  Table t{p};
  const double W = doc.W();
  // On a page 600 wide x is 150 and c is 100: label plus two chambers span 150 to 450, and the
  // third chamber extends the table to 550. The title's width follows the same sum.
  const double x = W / 4, c = W / 6;
  const bool lv = is_plus_crt_family(model_code);
  const int columns = lv ? 3 : 2;
  t.red(QStringLiteral("LEADS DATA"), x, y, W / 2 + (lv ? c : 0));
  int ry = p.current_y();
  t.grey(QStringLiteral("Brand: ZEL"), x, ry, c);
  t.grey(QStringLiteral("Right Atrium (RA)"), x + c, ry, c);
  t.grey(QStringLiteral("Right Ventricle (RV)"), x + 2 * c, ry, c);
  if (lv) t.grey(QStringLiteral("Left Ventricle (LV)"), x + 3 * c, ry, c);
  using F = PatientRecord;
  struct Row { const char* label; QString a, b, l; };
  // An empty QString() in the last place is a row without a left ventricle value; with three
  // columns it prints as "--", with two it is not drawn.
  const Row rows[] = {
      {"Placement:", w.patient[F::RaPlacement], w.patient[F::RvPlacement], QString()},
      {"Impedance:", w.leads.atrial_impedance, w.leads.ventricular_impedance, w.leads.lv_impedance},
      {"P/R Wave:", w.pwave, w.rwave, QString()},
      {"Stimulation Threshold:", w.leads.ra_stimulation_threshold, w.leads.rv_stimulation_threshold, w.lv_thrimpl},
      {"Sensitivity Threshold:", w.leads.ra_sensing_threshold, w.leads.rv_sensing_threshold, QString()},
      {"Serial Number:", w.patient[F::RaLeadSerial], w.patient[F::RvLeadSerial],
       w.patient[F::LvLeadSerial]}};
  for (const Row& row : rows) {
    // Read once per row, before its first box, so the label and its values share one y.
    ry = p.current_y();
    t.label(QString::fromLatin1(row.label), x, ry, c);
    const QString vals[] = {row.a, row.b, row.l};
    for (int i = 0; i < columns; ++i) t.value(or_dashes(vals[i]), x + (i + 1) * c, ry, c);
  }
}

void pacer_table(ReportDoc& doc, const ReportWindowData& w, const MainWindowState& mw) {
  PdfWriter& p = doc.pdf();
  Table t{p};
  const double W = doc.W();
  const ReportPreview& pv = w.preview;
  // Names of the value cells that already have a place in the table. The closing loop skips them,
  // so a cell drawn by other means has to be entered here or it may appear twice.
  std::set<QString> printed;
  // Fetches a cell's text and marks it as placed in one step, whether or not the preview shows
  // that cell.
  const auto val = [&](int n) {
    const QString name = QStringLiteral("value_cell(%1)").arg(n);
    printed.insert(name);
    return pv.text(name);
  };
  const auto cap_name = [](int n) { return QStringLiteral("caption_cell(%1)").arg(n); };
  // Four columns of c make the full width W / 1.2, and half splits one column between two
  // chambers. With W at 480, x is 32, c is 100, half is 50 and the table ends at 432.
  const double x = W / 15, c = W / 4.8, half = W / 9.6;
  const double row_h = 15;
  // Call it once per row and reuse the result: it may close the page and open another, and cells
  // drawn at an older y would then land on the wrong page.
  const auto next_row = [&]() {
    const double y = doc.room(p.current_y(), row_h);
    return y;
  };
  t.red(w.no_pacemaker_read ? w.data_heading
                            : w.data_heading + QStringLiteral(" #") + mw.serial_text.trimmed(),
        x, next_row() + 10, W / 1.2);
  // Values that may not be all the implant holds say so, above them.
  if (!w.notice.isEmpty()) drawTextWithRectangle(p, w.notice, kWhite, 2, x, next_row(), W / 1.2, 15, true);
  // The life estimate is printed from w.life below, so its preview cell is marked by hand.
  printed.insert(QStringLiteral("life_value_label"));
  const auto pair_at = [&](const QString& cap, const QString& value, double cx, double y) {
    t.label(cap, cx, y, c);
    t.value(value, cx + c, y, c);
  };
  double y = next_row();
  pair_at(QStringLiteral("Battery:"), val(26), x, y);
  pair_at(QStringLiteral("Estimated Life:"), w.life, x + 2 * c, y);
  y = next_row();
  pair_at(QStringLiteral("Rate:"), val(4), x, y);
  pair_at(QStringLiteral("Mode:"), val(25), x + 2 * c, y);

  // The right-hand pair of a chamber row, drawn when the preview shows it.
  const auto right_pair = [&](std::pair<int, int> cv, double ry) {
    // The pair holds a caption number and a value number, which differ. When either is hidden the
    // right half of the row stays blank and nothing is marked.
    const QString cap = cap_name(cv.first);
    const QString value = QStringLiteral("value_cell(%1)").arg(cv.second);
    if (!pv.shown(cap) || !pv.shown(value)) return;
    printed.insert(value);
    pair_at(pv.text(cap) + ":", pv.text(value), x + 2 * c, ry);
  };
  const bool two = is_two_chamber_family(mw.model_code);
  struct ChamberRow { const char* label; int ra, rv; };
  // ra and rv are value cell numbers. A single-chamber model reads its values from ra whatever its
  // heading says; its rv cells stay unmarked, so those the preview shows are left to the closing
  // loop.
  const ChamberRow rows[] = {{"Amplitude:", 5, 11},     {"Pulse Width:", 6, 12},
                             {"Sensitivity:", 7, 13},   {"Pace Polarity:", 19, 21},
                             {"Sense Polarity:", 20, 28}, {"Refractory:", 8, 14}};
  y = next_row();
  t.label(QStringLiteral("---"), x, y, c);
  if (two) {
    t.grey(QStringLiteral("RA"), x + c, y, half);
    t.grey(QStringLiteral("RV"), x + c + half, y, half);
    right_pair({14, 15}, y);
    // Matched to rows by index, so both lists must keep six entries in step with the loop bound.
    const std::pair<int, int> right[] = {{7, 9}, {16, 10}, {12, 17}, {19, 33}, {15, 18}, {13, 16}};
    for (std::size_t i = 0; i < 6; ++i) {
      y = next_row();
      t.label(QString::fromLatin1(rows[i].label), x, y, c);
      t.value(val(rows[i].ra), x + c, y, half);
      // One sensing polarity serves both chambers.
      const QString rv = rows[i].rv == 28 ? val(20) : val(rows[i].rv);
      // The RV column repeats cell 20, so cell 28 is marked without being read; otherwise the
      // closing loop could print it again.
      if (rows[i].rv == 28) printed.insert(QStringLiteral("value_cell(28)"));
      t.value(rv, x + c + half, y, half);
      right_pair(right[i], y);
    }
  } else {
    // The mode text decides which chamber the single column is headed with.
    t.grey(report_atrial_mode(pv.text(QStringLiteral("value_cell(25)"))) ? QStringLiteral("RA")
                                                              : QStringLiteral("RV"),
           x + c, y, c);
    const std::pair<int, int> right[] = {{7, 9}, {16, 10}, {21, 35}, {23, 37}, {24, 38}, {22, 36}};
    for (std::size_t i = 0; i < 6; ++i) {
      y = next_row();
      t.label(QString::fromLatin1(rows[i].label), x, y, c);
      t.value(val(rows[i].ra), x + c, y, c);
      right_pair(right[i], y);
    }
  }
  // Every other pair the preview shows, two to a row, in the preview's order.
  std::vector<std::pair<QString, QString>> rest;
  for (const auto& [cap, value] : pv.pairs()) {
    if (printed.count(value) || !pv.shown(cap) || !pv.shown(value)) continue;
    // Marking here as well keeps a value listed under two captions from being printed twice.
    printed.insert(value);
    rest.emplace_back(cap, value);
  }
  // k - i is 0 or 1 and selects the left or right half. Five leftover pairs give three rows, the
  // last with its right half empty.
  for (std::size_t i = 0; i < rest.size(); i += 2) {
    y = next_row();
    for (std::size_t k = i; k < std::min(i + 2, rest.size()); ++k)
      pair_at(pv.text(rest[k].first) + ":", pv.text(rest[k].second), x + 2 * c * double(k - i), y);
  }
  // This row is 25 high, so it asks for its own room instead of using next_row, which checks for
  // 15.
  y = doc.room(p.current_y(), 25);
  t.label(w.remark_title + ":", x, y, c, 25);
  // One line in its box: the remark's line breaks become blanks. The cell starts with a stop, so
  // no remark prints a lone ".".
  QString remark = w.remark;
  // CR LF goes first so that it becomes one blank: "a\r\nb" gives "a b". Replacing the bare LF
  // first would leave the CR behind.
  remark.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
  t.value(QLatin1Char('.') + remark, x + c, y, 3 * c, 25);
}

}  // namespace

void report_first_page(ReportDoc& doc, const ReportWindowData& w, const MainWindowState& mw,
                       const ReportFiles& files, const QDateTime& now) {
  PdfWriter& p = doc.pdf();
  const double W = doc.W();
  // The logo's width, or 0 without a usable one. A logo 100 wide ends at 140 and the heading
  // starts at 155; with none the heading moves left to 55.
  const double L = place_logo(p, files.logo_file, 40, 20);
  p.set_font(0, 20, 0);
  black(p);
  p.set_alignment(1);
  const double text_width = W - kRightEdge - (L + 55);
  QString model_line = w.model_line;
  if (is_plus_family(mw.model_code) && !w.no_pacemaker_read)
    model_line += QStringLiteral(",  #") + w.serial_number_text;
  text_within(p, model_line, L + 55, 35, text_width);
  p.set_font(0, 20, 0);
  const int ky = p.current_y() + 10;
  // Both words are always printed and style 3 marks the chosen one. What follows is placed from
  // current_x, so a change in the word's width shifts it along.
  p.set_font(0, 20, w.op_implant ? 3 : 0);
  p.write_text(QStringLiteral("Implantation"), L + 55, ky);
  p.set_font(0, 20, 0);
  p.write_text(QStringLiteral("/"), p.current_x() + 10, ky);
  const int rx = p.current_x() + 10;
  p.set_font(0, 20, w.op_replacement ? 3 : 0);
  p.write_text(QStringLiteral("Replacement"), rx, ky);
  p.set_font(0, 12, 2);
  black(p);
  p.write_text(QStringLiteral("Patient Information Summary  ") +
                   now.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
                   now.toString(QStringLiteral("HH:mm:ss")),
               L + 55, p.current_y() + 10);
  // The leads table is given its start because the two patient columns may end at different
  // heights; the pacemaker table simply goes on from where the leads table stops.
  const int leads_y = patient_block(doc, w);
  leads_table(doc, leads_y, w, mw.model_code);
  pacer_table(doc, w, mw);
}
