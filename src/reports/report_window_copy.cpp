#include "reports/report_window_copy.h"

#include <QStringList>
#include <algorithm>

#include "common/families.h"
#include "common/lang_strings.h"

namespace {

constexpr double kMmPerTwip = 25.4 / 1440.0;
constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr int kFontSize = 6;      // the window's text made as much smaller as the window
constexpr int kSmallestSize = 3;  // a text that needs it is set smaller, down to this
constexpr int kAutoHeight = 300;  // an autosize label's height in the window
constexpr double kIndent = 3;     // texts start 3 mm (of the window) inside their control
constexpr double kGap = 1;        // mm kept free before the next control on the same row

QString lines_of(const QString& s) {
  // The window's boxes keep CR LF; a text typed elsewhere may bring a lone LF.
  QString t = s;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

double width_mm(PdfWriter& p, const QString& text, int size) {
  return p.string_width(text, p.font_name(), size) * kMmPerPoint;
}

// The text cut into lines that each fit width (mm) at size: at its own line breaks, then at a
// blank where one is near enough, else within a word.
QStringList wrap(PdfWriter& p, const QString& text, double width, int size) {
  QStringList out;
  for (QString rest : lines_of(text).split(QLatin1Char('\n'))) {
    while (rest.size() > 1 && width_mm(p, rest, size) > width) {
      qsizetype n = rest.size() - 1;
      while (n > 1 && width_mm(p, rest.left(n), size) > width) --n;
      const qsizetype blank = rest.left(n + 1).lastIndexOf(QLatin1Char(' '));
      if (blank > 0) n = blank;
      out << rest.left(n);
      rest = rest.mid(n);
      if (rest.startsWith(QLatin1Char(' '))) rest = rest.mid(1);
    }
    out << rest;
  }
  return out;
}

double pitch_mm(int size) { return (size + 1) * kMmPerPoint; }

// Writes text inside the box (x, top, width, height in mm): the largest size up to kFontSize
// at which all its lines fit the box, the lines centred on the box's height. Returns the lowest
// baseline written.
double text_in_box(PdfWriter& p, const QString& text, double x, double top, double width,
                   double height, bool underlined = false) {
  int size = kFontSize;
  QStringList lines;
  for (;; --size) {
    p.set_font(0, size, 0);
    lines = wrap(p, text, width, size);
    if (size == kSmallestSize || double(lines.size()) * pitch_mm(size) <= height) break;
  }
  const double block = double(lines.size()) * pitch_mm(size);
  double y = top + std::max(0.0, (height - block) / 2) + 0.75 * size * kMmPerPoint +
             0.5 * kMmPerPoint;
  double last = y;
  for (const QString& line : lines) {
    // The writer underlines the one text written after the style is set.
    if (underlined) p.set_font(0, size, 3);
    p.write_text(line, x, y);
    last = y;
    y += pitch_mm(size);
  }
  p.set_font(0, kFontSize, 0);
  return last;
}

bool written(const WindowControl& c) {
  if (c.is_label)
    return c.name != QLatin1String("company_cell");
  return c.name != QLatin1String("pacerno");
}

}  // namespace

double window_copy_scale(double page_width_mm) {
  return (page_width_mm - 2 * kCopyMargin) / (kReportClientWidth * kMmPerTwip);
}

double copy_x(double page_width_mm, int left_twips) {
  return kCopyMargin + window_copy_scale(page_width_mm) * left_twips * kMmPerTwip;
}

double copy_y(double page_width_mm, int top_twips) {
  return kCopyTop + window_copy_scale(page_width_mm) * (top_twips - kReportToolbarHeight) *
                        kMmPerTwip;
}

std::vector<WindowControl> report_window_controls(const ReportWindowData& w, int model_code,
                                                  const LinkState& lang) {
  using F = PatientRecord;
  std::vector<WindowControl> c;
  const auto label = [&](const char* name, const QString& text, int left, int top, int width = 0,
                         int height = 0, bool visible = true) {
    c.push_back({QString::fromLatin1(name), true, visible, left, top, width, height, text});
  };
  const auto box = [&](const char* name, const QString& text, int left, int top, int width,
                       int height, bool visible = true) {
    c.push_back({QString::fromLatin1(name), false, visible, left, top, width, height, text});
  };
  const QString summary = w.summary_caption.isEmpty()
                              ? QStringLiteral("Patient Information Summary:")
                              : w.summary_caption;
  label("model_heading(28)", w.model_line, 1920, 1200, 0, 435);
  // The implant kind as chosen: both options, the chosen one underlined.
  label("implantation_option", QStringLiteral("Implantation"), 9360, 1200, 2535, 555);
  c.back().underlined = w.op_implant;
  label("replacement_option", QStringLiteral("Replacement"), 12480, 1200, 2895, 555);
  c.back().underlined = w.op_replacement;
  label("patient_summary_label", summary, 1920, 1920, 0, 360);
  box("pacerno", w.serial_number_text, 17280, 1320, 1215, 285, false);

  label("value_cell(0)", load_lang_string(lang, 64), 360, 2640);
  box("patient_name_line", w.patient[F::PatientName], 1920, 2640, 3255, 420);
  label("age_label", QStringLiteral("Age"), 360, 3240);
  box("age_box", w.patient[F::Age], 1920, 3240, 1095, 420);
  label("address_label", QStringLiteral("Address"), 360, 3840);
  box("address_box", w.patient[F::Address], 1920, 3840, 3255, 765);
  label("diagnosis_label", QStringLiteral("DX"), 360, 4920);
  box("diagnosis_box", w.patient[F::Diagnosis], 1920, 4800, 3255, 885);
  label("value_cell(30)", load_lang_string(lang, 67), 360, 5880);
  box("implant_date_box", w.patient[F::ImplantDate], 1920, 5880, 1695, 420);
  label("value_cell(31)", load_lang_string(lang, 68), 360, 6480);
  box("replacement_date_box", w.replacement_date_box, 1920, 6480, 1695, 420);
  label("value_cell(1)", load_lang_string(lang, 65), 5400, 2640);
  box("doctor_name_line", w.patient[F::DoctorName], 6840, 2640, 3135, 420);
  label("value_cell(2)", load_lang_string(lang, 66), 5400, 3360);
  box("hospital_box", w.patient[F::Hospital], 6840, 3240, 3135, 765);
  label("unit_label", QStringLiteral("UNIT"), 5400, 4320);
  box("unit_box", w.patient[F::Unit], 6840, 4200, 3135, 735);
  label("city_label", QStringLiteral("City/Country"), 5400, 5160);
  box("city_box", w.patient[F::CityCountry], 6840, 5160, 3135, 420);
  label("technician_label", QStringLiteral("Technician"), 5400, 5760);
  box("technician_box", w.patient[F::Technician], 6840, 5760, 3135, 420);
  label("sponsor_label", QStringLiteral("Sponsor"), 5400, 6360);
  box("sponsor_box", w.patient[F::Sponsor], 6840, 6360, 3135, 420);

  label("leads_heading", QStringLiteral("LEADS DATA"), 1920, 7080, 8040, 375);
  const auto row = [](int r) { return 7560 + 480 * r; };
  const auto cell = [&](const char* name, const QString& text, int left, int r) {
    label(name, text, left, row(r), 2610, 420);
  };
  const auto lead = [&](const char* name, const QString& text, int left, int r) {
    box(name, text, left, row(r), 2610, 420);
  };
  cell("company_cell", QStringLiteral(" Korvani Medvolta Ltd."), 1950, 0);
  cell("ra_heading", QStringLiteral("Right Atrium (RA)"), 4635, 0);
  cell("rv_heading", QStringLiteral("Right Ventricle (RV)"), 7320, 0);
  cell("placement_label", QStringLiteral("Placement:"), 1950, 1);
  lead("ra_placement_box", w.patient[F::RaPlacement], 4680, 1);
  lead("rv_placement_box", w.patient[F::RvPlacement], 7320, 1);
  cell("value_cell(24)", QStringLiteral("Impedance:"), 1950, 2);
  lead("atrial_impedance", w.leads.atrial_impedance, 4680, 2);
  lead("ventricular_impedance", w.leads.ventricular_impedance, 7320, 2);
  cell("wave_label", QStringLiteral("P/R Wave:"), 1950, 3);
  lead("p_wave_box", w.pwave, 4680, 3);
  lead("r_wave_box", w.rwave, 7320, 3);
  cell("value_cell(27)", QStringLiteral("Stimulation ") + load_lang_string(lang, 108), 1950, 4);
  lead("ra_stimulation_threshold", w.leads.ra_stimulation_threshold, 4680, 4);
  lead("rv_stimulation_threshold", w.leads.rv_stimulation_threshold, 7320, 4);
  cell("value_cell(29)",
       load_lang_string(lang, 8) + QStringLiteral(" ") + load_lang_string(lang, 108), 1950, 5);
  lead("ra_sensing_threshold", w.leads.ra_sensing_threshold, 4680, 5);
  lead("rv_sensing_threshold", w.leads.rv_sensing_threshold, 7320, 5);
  cell("value_cell(3)", load_lang_string(lang, 69), 1950, 6);
  lead("ra_lead_serial", w.patient[F::RaLeadSerial], 4680, 6);
  lead("rv_lead_serial", w.patient[F::RvLeadSerial], 7320, 6);
  // The left ventricle's column beside the grid: the CRT family only.
  const bool lv = is_plus_crt_family(model_code);
  label("lv_label", QStringLiteral("LV"), 360, row(0), 1530, 420, lv);
  box("lv_impedance", w.leads.lv_impedance, 360, row(2), 1530, 420, lv);
  box("lv_stimulation_threshold", w.lv_thrimpl, 360, row(4), 1530, 420, lv);
  box("lv_lead_serial", w.patient[F::LvLeadSerial], 360, row(6), 1530, 420, lv);

  label("pacemaker_heading", w.data_heading, 10200, 2640, 7680, 375);
  for (const QString& name : w.preview.order()) {
    const PreviewCell& p = *w.preview.find(name);
    const bool life = name == QLatin1String("life_value_label");
    c.push_back({name, true, p.visible, p.left, p.top, 0, kAutoHeight, life ? w.life : p.caption});
  }
  label("remark_label", w.remark_title, 360, 11040, 1500, 420);
  box("remark_box", w.remark, 1950, 11040, 7980, 780);
  label("implant_values_notice", w.notice, 10200, 1830, 8040, 780, !w.notice.isEmpty());
  return c;
}

WindowCopyPlace write_window_copy(PdfWriter& p, const std::vector<WindowControl>& controls) {
  p.set_unit(1);
  p.set_text_colour(QVariant(qint64(0)));
  p.set_font(0, kFontSize, 0);
  const double W = p.page_width_points() * kMmPerPoint;
  const double s = window_copy_scale(W);
  const double right_edge = W - kCopyMargin;
  const auto height_of = [&](const WindowControl& c) {
    return s * (c.height > 0 ? c.height : kAutoHeight) * kMmPerTwip;
  };
  WindowCopyPlace at;
  for (const WindowControl& c : controls) {
    if (!c.visible) continue;
    const double left = copy_x(W, c.left), top = copy_y(W, c.top);
    at.lowest_top = std::max(at.lowest_top, top);
    if (!written(c)) continue;
    if (c.name == QLatin1String("remark_box")) {
      // The remark: a line at every line break and every 23 characters, 4 mm (of the window)
      // apart from the box's top; no remark says so as the printed tables do.
      const QString text = c.text.trimmed().isEmpty() ? QStringLiteral("--") : c.text;
      int k = 0;
      for (const QString& para : lines_of(text).split(QLatin1Char('\n'))) {
        for (qsizetype from = 0; from == 0 || from < para.size(); from += 23) {
          const double y = top + s * 4 * ++k;
          p.write_text(para.mid(from, 23), left, y);
          at.lowest_text = std::max(at.lowest_text, y);
        }
      }
      continue;
    }
    // A value the window has no text for says so as the rest of the report does.
    const QString text =
        !c.is_label && c.text.trimmed().isEmpty() ? QStringLiteral("--") : c.text;
    if (text.trimmed().isEmpty()) continue;
    const double x = left + s * kIndent;
    // The text's room ends at the control's own right edge and before the next control that
    // stands beside it on the page.
    double room = c.width > 0 ? left + s * c.width * kMmPerTwip : right_edge;
    const double h = height_of(c);
    for (const WindowControl& o : controls) {
      if (&o == &c || !o.visible || o.left <= c.left) continue;
      const double ot = copy_y(W, o.top), oh = height_of(o);
      if (ot >= top + h || ot + oh <= top) continue;
      room = std::min(room, copy_x(W, o.left) - kGap * s);
    }
    room = std::min(room, right_edge);
    const double y = text_in_box(p, text, x, top, room - x, h, c.underlined);
    at.lowest_text = std::max(at.lowest_text, y);
  }
  return at;
}
