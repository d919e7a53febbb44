#include "reports/report_pdf_old.h"

#include "common/numbers.h"
#include "logs/implant_file.h"
#include "logs/log_paths.h"
#include "reports/report_doc.h"
#include "reports/report_strips.h"
#include "reports/stat_chart.h"

namespace {

constexpr long kRed = 20 * 65536 + 30 * 256 + 255;
constexpr long kGrey = 190 * 65536 + 190 * 256 + 190;
constexpr long kLabel = 200 * 65536 + 250 * 256 + 255;
constexpr long kWhite = 16777215;

void black(kzqPDF& p) { p.PDFSetTextColor(QVariant(qint64(0))); }

struct Table {
  kzqPDF& p;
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

// The patient block: two columns of label and value from one top. Returns the y where the
// leads table starts: below the longer column.
int patient_block(kzqPDF& p, const ReportWindowData& w) {
  using F = PatientRecord;
  const PatientRecord& r = w.patient;
  black(p);
  p.PDFSetFont(0, 11, 0);
  const double xl = 55;
  const int top = p.PDFGetY() + 20;
  p.PDFTextOut(QStringLiteral("Patient Name:"), xl, top);
  const int xv = p.PDFGetX() + 20;
  struct Row { const char* label; QString value; bool lines; };
  const Row left[] = {{"Patient Name:", r[F::PatientName], false},
                      {"Age:", r[F::Age], false},
                      {"Address:", r[F::Address], true},
                      {"Dx:", r[F::Diagnosis], true},
                      {"Implant Date:", r[F::ImplantDate], false},
                      {"Follow-up Date:", w.repldt, false}};
  int y = top;
  bool first = true;
  for (const Row& row : left) {
    if (!first) {
      y = p.PDFGetY() + 5;
      p.PDFTextOut(QString::fromLatin1(row.label), xl, y);
    }
    first = false;
    if (row.lines) xLineTxtPDF(p, row.value, xv, y);
    else p.PDFTextOut(row.value, xv, y);
  }
  const int left_end = p.PDFGetY();
  const double xr = xv + 190;
  p.PDFTextOut(QStringLiteral("Doctor Name:"), xr, top);
  const int xw = p.PDFGetX() + 20;
  const Row right[] = {{"Doctor Name:", r[F::DoctorName], false},
                       {"Hospital:", r[F::Hospital], true},
                       {"Unit:", r[F::Unit], true},
                       {"City/Country:", r[F::CityCountry], false},
                       {"Technician:", r[F::Technician], false},
                       {"Sponsor:", r[F::Sponsor], true}};
  first = true;
  for (const Row& row : right) {
    if (!first) {
      y = p.PDFGetY() + 5;
      p.PDFTextOut(QString::fromLatin1(row.label), xr, y);
    } else {
      y = top;
    }
    first = false;
    if (row.lines) xLineTxtPDF(p, row.value, xw, y);
    else p.PDFTextOut(row.value, xw, y);
  }
  int next = p.PDFGetY() + 20;
  if (left_end > next) next = left_end;
  return next;
}

}  // namespace

namespace {

void leads_table(kzqPDF& p, double W, int y, ReportWindowData& w) {
  Table t{p};
  const double x = W / 4, c = W / 6;
  t.red(QStringLiteral("LEADS DATA"), x, y, W / 2);
  int ry = p.PDFGetY();
  t.grey(QStringLiteral("Brand: ZEL"), x, ry, c);
  t.grey(QStringLiteral("Right Atrium (RA)"), x + c, ry, c);
  t.grey(QStringLiteral("Right Ventricle (RV)"), x + 2 * c, ry, c);
  ry = p.PDFGetY();
  t.label(QStringLiteral("Placement:"), x, ry, c);
  t.value(QStringLiteral("---"), x + c, ry, c);
  t.value(QStringLiteral("---"), x + 2 * c, ry, c);
  struct Row { const char* label; QString* a; QString* b; };
  const Row rows[] = {{"Impedance:", &w.leads.aimp, &w.leads.vimp},
                      {"P/R Wave:", &w.pwave, &w.rwave},
                      {"Stimulation Threshold:", &w.leads.thrimpl, &w.leads.Vthrimpl},
                      {"Sensitivity Threshold:", &w.leads.thr3mnth, &w.leads.Vthr3mnth},
                      {"Serial Number:", &w.patient[PatientRecord::RaLeadSerial],
                       &w.patient[PatientRecord::RvLeadSerial]}};
  for (const Row& row : rows) {
    ry = p.PDFGetY();
    t.label(QString::fromLatin1(row.label), x, ry, c);
    if (row.a->isEmpty()) *row.a = QStringLiteral("--");
    t.value(*row.a, x + c, ry, c);
    if (row.b->isEmpty()) *row.b = QStringLiteral("--");
    t.value(*row.b, x + 2 * c, ry, c);
  }
}

void pacer_table(kzqPDF& p, double W, const ReportWindowData& w, const MainWindowState& mw) {
  Table t{p};
  const ReportPreview& pv = w.preview;
  const auto val = [&](int n) { return pv.text(QStringLiteral("Label2(%1)").arg(n)); };
  const auto cap = [&](int n) { return pv.text(QStringLiteral("Label3(%1)").arg(n)) + ":"; };
  const double x = W / 15, c = W / 4.8;
  const bool f24 = mw.model_code == 24;
  const bool rr = mw.frm_rr_visible;
  t.red(QStringLiteral("PACEMAKER DATA #") + mw.sno, x, p.PDFGetY() + 10, W / 1.2);
  const auto row = [&](const QString& a, const QString& b, const QString& cc, const QString& d,
                       bool right) {
    const int y = p.PDFGetY();
    t.label(a, x, y, c);
    t.value(b, x + c, y, c);
    if (right) {
      t.label(cc, x + 2 * c, y, c);
      t.value(d, x + 3 * c, y, c);
    }
  };
  const auto split_row = [&](const QString& a, const QString& ra, const QString& rv,
                             const QString& cc, const QString& d) {
    const int y = p.PDFGetY();
    t.label(a, x, y, c);
    t.value(ra, x + c, y, W / 9.6);
    t.value(rv, x + 1.5 * c, y, W / 9.6);
    t.label(cc, x + 2 * c, y, c);
    t.value(d, x + 3 * c, y, c);
  };
  row("Battery:", val(26), "Estimated Life:", w.life, true);
  row("Rate:", val(4), "Mode:", val(25), true);
  if (f24) {
    const int y = p.PDFGetY();
    t.label(QStringLiteral("---"), x, y, c);
    t.grey(QStringLiteral("RA"), x + c, y, W / 9.6);
    t.grey(QStringLiteral("RV"), x + 1.5 * c, y, W / 9.6);
    t.label(cap(14), x + 2 * c, y, c);
    t.value(val(15), x + 3 * c, y, c);
    split_row("Amplitude:", val(5), val(11), cap(7), val(9));
    split_row("Pulse Width:", val(6), val(12), cap(16), val(10));
    split_row("Sensitivity:", val(7), val(13), cap(12), val(17));
    split_row("Pace Polarity:", val(19), val(21), cap(19), val(33));
    split_row("Sense Polarity:", val(20), val(20), cap(15), val(18));
    split_row("Refractory:", val(8), val(14), cap(13), val(16));
  } else {
    row("Amplitude:", val(5), cap(7), val(9), true);
    row("Pulse Width:", val(6), cap(16), val(10), true);
    row("Sensitivity:", val(7), cap(21), val(35), rr);
    row("Pace Polarity:", val(19), cap(23), val(37), rr);
    row("Sense Polarity:", val(20), cap(24), val(38), rr);
    row("Refractory:", val(8), cap(22), val(36), rr);
  }
  // Row 10: automatic measurement or polarity switch, with a rate-response pair.
  const int y10 = p.PDFGetY();
  if (pv.shown(QStringLiteral("lblAM"))) {
    t.label(pv.text(QStringLiteral("lblAM")) + ":", x, y10, c);
    t.value(pv.text(QStringLiteral("lblAMVal")), x + c, y10, c);
  }
  if (!f24 && rr) {
    t.label(cap(20), x + 2 * c, y10, c);
    t.value(val(34), x + 3 * c, y10, c);
  }
  if (pv.shown(QStringLiteral("Label3(25)"))) {
    t.label(cap(25), x, y10, c);
    t.value(val(32), x + c, y10, c);
  }
  if (f24 && rr) {
    t.label(cap(21), x + 2 * c, y10, c);
    t.value(val(35), x + 3 * c, y10, c);
  }
  if (f24 && rr) {
    row(cap(23), val(37), cap(24), val(38), true);
    row(cap(22), val(36), cap(20), val(34), true);
  }
  if (f24 && mw.enatachy_ticked) {
    row(cap(29), val(39), cap(28), val(40), true);
    row(cap(27), val(41), cap(26), val(42), true);
  }
  const int yr = p.PDFGetY();
  t.label(w.remark_title + ":", x, yr, c, 25);
  t.value(QStringLiteral(".") + w.remark, x + c, yr, 3 * c, 25);
}

void statistics(kzqPDF& p, double W, int model_code, const ReportStats& s) {
  const double x = W / 15;
  const int y = p.PDFGetY() + 10;
  black(p);
  p.PDFSetFont(0, 12, 32);
  p.PDFTextOut(QStringLiteral("STATISTICS COUNTS"), x, y + 10);
  p.PDFSetFont(0, 10, 0);
  using R = ReportStats;
  std::vector<std::pair<const char*, int>> rows;
  if (is_two_chamber_old(model_code)) {
    rows = {{"V Pace - ", R::Pace},         {"V Sens - ", R::Lt80},
            {"A Pace - ", R::R80_100},      {"A Sens - ", R::R100_120},
            {"Noise Count - ", R::Noise},   {"Noise Pace Count - ", R::NoisePace}};
    if (model_code == 12 || model_code == 24) rows.push_back({"Extra Systole - ", R::ExtraSys});
  } else {
    rows = {{"Pace Counts - ", R::Pace},       {"Sens <80 bpm - ", R::Lt80},
            {"Sens <100 bpm - ", R::R80_100},  {"Sens <120 bpm - ", R::R100_120},
            {"Sens <140 bpm - ", R::R120_140}, {"Sens >140 bpm - ", R::Gt140},
            {"Noise Count - ", R::Noise},      {"Noise Pace Count - ", R::NoisePace},
            {"Extra Systole - ", R::ExtraSys}};
  }
  int i = 0;
  for (const auto& [label, k] : rows) {
    p.PDFTextOut(QString::fromLatin1(label) +
                     QString::fromStdString(num::str(s.cnt[std::size_t(k)])),
                 x + 5, y + 25 + 15 * i++);
  }
  statGraph(p, x + 5 + 150, p.PDFGetY() - 20, model_code, s);
}

void strip_page(ReportDoc& doc, ProgramState& st, ImplantFile& file, bool thx) {
  kzqPDF& p = doc.pdf();
  const bool opened = file.OPEN_log_file(st, thx ? kThresholdLogExt : kMarkerLogExt,
                                         thx ? 51 : 45, st.is_log_chosen);
  const qint64 len = file.length();
  file.close();
  if (!opened || len <= 1) return;
  p.PDFNewPage();
  p.PDFSetFont(0, 10, 32);
  marker_strip_section(p, st, file, thx, 20, 25);
  doc.page_end();
}

}  // namespace

bool make_report_pdf(const QString& path, ReportWindowData& win, const MainWindowState& mw,
                     ProgramState& st, ImplantFile& file, ReportStats& stats,
                     const QDateTime& now, const ReportFiles& files, QString* error) {
  try {
    ReportDoc doc(path, files.afm_folder, ReportDocStyle{1, true, true, true});
    kzqPDF& p = doc.pdf();
    const double W = doc.W();
    double lw = 0, lh = 0;
    p.PDFImage(files.logo_file, 40, 20, lw, lh);
    p.PDFSetFont(0, 20, 0);
    black(p);
    p.PDFSetAlignement(1);
    const double L = p.PDFImageWidth(files.logo_file);
    p.PDFTextOut(win.model_line, L + 55, 35);
    const int ky = p.PDFGetY() + 10;
    p.PDFSetFont(0, 20, win.op_implant ? 3 : 0);
    p.PDFTextOut(QStringLiteral("Implantation"), L + 55, ky);
    p.PDFSetFont(0, 20, 0);
    p.PDFTextOut(QStringLiteral("/"), p.PDFGetX() + 10, ky);
    const int rx = p.PDFGetX() + 10;
    p.PDFSetFont(0, 20, win.op_replacement ? 3 : 0);
    p.PDFTextOut(QStringLiteral("Replacement"), rx, ky);
    p.PDFSetFont(0, 12, 2);
    black(p);
    p.PDFTextOut(QStringLiteral("Patient Information Summary  ") +
                     now.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
                     now.toString(QStringLiteral("HH:mm:ss")),
                 L + 55, p.PDFGetY() + 10);

    const int leads_y = patient_block(p, win);
    leads_table(p, W, leads_y, win);
    pacer_table(p, W, win, mw);
    Load_Stat_Counts(st, file, st.is_log_chosen, stats);
    statistics(p, W, mw.model_code, stats);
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
