/*
 * Keeps the report's parameter grid as named cells with a position, a caption and a visible flag,
 * and fills it from the numbered slot table. The constructor lays out the grid and then sets the
 * state of an empty report, with dashes in the main values and the optional cells hidden. A fill
 * function shows the cells its family and mode use and copies slots into them, so a value no step
 * touches keeps its dashes. Later steps overwrite what the mode branch wrote, so their order
 * matters. Neither fill function resets the grid: each needs a freshly built preview.
 */
#include "reports/report_preview.h"

#include "common/families.h"
#include "common/text_scramble.h"

namespace {

// Left edges of three column pairs, a caption column and its value column each. They also decide
// which cells belong together: pairs() joins a caption to the nearest value on its right, so
// moving an edge can change the pairing.
constexpr int kCapA = 10200, kValA = 11880, kCapB = 12720, kValB = 14040, kCapC = 15360,
              kValC = 16920;

// Row 15 stands a little lower than the pitch; the rate drop's detection counts have row 16
// below it, so that night rate and rate drop can both show.
int row_top(int row) {
  // The pitch is 480 from 3240, which puts row 14 at 9960 and would put row 15 at 10440. It stands
  // at 10560 instead, and row 16 follows 480 below that.
  if (row == 15) return 10560;
  if (row == 16) return 11040;
  return 3240 + 480 * row;
}

const QString kDashes5 = QStringLiteral("-----");

}  // namespace

// Each name may be added only once. A second add would replace the cell but list the name twice in
// order_, and pairs() would then return a caption twice.
void ReportPreview::add(const QString& name, const QString& caption, int row, int left,
                        bool visible, bool is_caption) {
  cells_[name] = PreviewCell{caption, visible, is_caption, left, row_top(row)};
  order_.push_back(name);
}

// Caption and value numbers on one row do not run in step: caption 3 stands beside value 5,
// caption 12 beside value 17. Check a change in the fill functions against the rows given here,
// not against the numbers.
ReportPreview::ReportPreview() {
  const auto cap = [this](int n, const char* text, int row, int left, bool vis = true) {
    add(QStringLiteral("caption_cell(%1)").arg(n), QString::fromLatin1(text), row, left, vis, true);
  };
  const auto val = [this](int n, int row, int left, bool vis = true) {
    add(QStringLiteral("value_cell(%1)").arg(n), QString(), row, left, vis, false);
  };
  const auto named = [this](const char* name, const char* text, int row, int left, bool vis,
                            bool is_caption) {
    add(QString::fromLatin1(name), QString::fromLatin1(text), row, left, vis, is_caption);
  };
  cap(1, "BAT", 0, kCapA);
  val(26, 0, 10920);
  named("lblLife", "Estimated Life", 0, 12120, true, true);
  named("life_value_label", "", 0, 14400, true, false);
  cap(0, "Mode", 1, kCapA);
  val(25, 1, 11040);
  cap(2, "Rate", 1, 12120);
  val(4, 1, 12840);
  cap(25, "Auto Pol SW", 1, kCapC, false);
  val(32, 1, kValC, false);
  named("lblRA", "Right Atrium (RA)", 2, 11115, true, true);
  named("lblRV", "Right Ventricle (RV)", 2, 13080, true, true);
  cap(14, "PVARP", 2, kCapC);
  val(15, 2, kValC, false);
  cap(3, "Amplitude", 3, kCapA);
  val(5, 3, kValA);
  cap(8, "", 3, kCapB, false);  // family 9's extra captions of the second value column
  val(11, 3, 13440, false);
  cap(15, "Blanking", 3, kCapC);
  val(18, 3, kValC);
  cap(4, "Pulse Width", 4, kCapA);
  val(6, 4, kValA);
  cap(9, "", 4, kCapB, false);
  val(12, 4, 13440, false);
  cap(13, "UR Behavior", 4, kCapC);
  val(16, 4, kValC, false);
  cap(5, "Sensitivity", 5, kCapA);
  val(7, 5, kValA);
  cap(10, "", 5, kCapB, false);
  val(13, 5, 13440, false);
  cap(12, "Pace AVI", 5, kCapC);
  val(17, 5, kValC, false);
  cap(17, "Pace Polarity", 6, kCapA);
  val(19, 6, kValA);
  // A second value on the row, for the right ventricle's column. pairs() does not return it,
  // because value 19 lies nearer to the caption; value 28 on the next row is in the same position.
  val(21, 6, 13440);
  cap(19, "Sense AVI", 6, kCapC);
  val(33, 6, kValC);
  cap(18, "Sens Polarity", 7, kCapA);
  val(20, 7, kValA);
  val(28, 7, 13440);
  cap(7, "Hysteresis", 7, kCapC);
  val(9, 7, kValC);
  cap(6, "Refractory", 8, kCapA);
  val(8, 8, kValA);
  cap(11, "", 8, kCapB, false);
  val(14, 8, 13440, false);
  cap(16, "Upper Rate", 8, kCapC);
  val(10, 8, kValC);
  named("lblAM", "AM", 9, kCapA, false, true);
  named("lblAMVal", "", 9, kValA, false, false);
  // Captions 20 to 24 and values 34 to 38 are shared by several features, which write their own
  // captions into them. Here the numbers do run in step: caption 20 + i stands beside value 34 +
  // i, so caption 21 goes with value 35 and caption 24 with value 38.
  cap(21, "Sens AVI", 9, kCapB);
  val(35, 9, kValB);
  cap(22, "Sens AVI", 9, kCapC);
  val(36, 9, kValC);
  cap(20, "SAVI", 10, kCapA);
  val(34, 10, 11160);
  cap(24, "Sens AVI", 10, kCapB);
  val(38, 10, kValB);
  cap(23, "SAVI", 10, kCapC);
  val(37, 10, kValC);
  cap(29, "ATEna", 11, kCapA, false);
  val(39, 11, 11160, false);
  cap(27, "AT Ent Cnt", 11, kCapB, false);
  val(41, 11, kValB, false);
  cap(26, "AT Ext Cnt", 11, kCapC, false);
  val(42, 11, kValC, false);
  cap(28, "AT RT", 12, kCapA, false);
  val(40, 12, 11160, false);
  named("lblNitTM", "Nit TM", 12, kCapB, false, true);
  named("lblNitTMVal", "", 12, kValB, false, false);
  named("lblDTM", "DayTM", 12, kCapC, false, true);
  named("lblDTMVal", "", 12, kValC, false, false);
  named("lblNITRT", "Nit RT", 13, kCapA, false, true);
  named("lblNitRTVal", "", 13, 11160, false, false);
  named("lblLVPW", "LVPW", 13, kCapB, false, true);
  named("lblLVPWVal", "", 13, kValB, false, false);
  named("lblLVVVD", "VVD", 13, kCapC, false, true);
  named("lblLVVVDVal", "", 13, kValC, false, false);
  named("lblLVAM", "LVAM", 14, kCapA, false, true);
  named("lblLVAMVal", "", 14, 11160, false, false);
  named("lblldmon", "Leadmon", 14, kCapB, false, true);
  named("lblldVal", "", 14, kValB, false, false);
  named("lblVSP", "VSP", 14, kCapC, false, true);
  named("lblVSPVal", "", 14, kValC, false, false);
  named("lblncap", "NCAP", 15, kCapA, false, true);
  named("lblNCAPVal", "", 15, 11160, false, false);
  named("lblAF", "AF", 15, kCapB, false, true);
  named("lblAFVal", "", 15, kValB, false, false);
  named("lblPVC", "PVC", 15, kCapC, false, true);
  named("lblPVCVal", "", 15, kValC, false, false);
  named("lblRD1st", "RD 1st", 16, kCapA, false, true);
  named("lblRD1stVal", "", 16, 11160, false, false);
  named("lblRD2nd", "RD 2nd", 16, kCapB, false, true);
  named("lblRD2ndVal", "", 16, kValB, false, false);

  // The state the window's load leaves.
  for (int n = 4; n <= 21; ++n) v(n).caption = kDashes5;
  v(28).caption = kDashes5;
  // The whole cell is replaced, so its position has to be carried over; without the old top,
  // pairs() would no longer find the value on its caption's row.
  for (int n = 33; n <= 38; ++n) v(n) = PreviewCell{kDashes5, false, false, v(n).left, v(n).top};
  // These loops hide cells the layout placed as visible, such as value 18, so they must stay after
  // it.
  for (int n = 11; n <= 18; ++n) v(n).visible = false;
  v(21).visible = false;
  for (int n = 12; n <= 24; ++n) c(n).visible = false;
}

// An unknown name does not fail: it gets a default cell at the end of order_, so a misspelt name
// goes unnoticed. Name and cell are entered together because pairs() looks up each name of order_
// with at(), which throws when the cell is absent.
PreviewCell& ReportPreview::operator[](const QString& name) {
  auto it = cells_.find(name);
  if (it == cells_.end()) {
    order_.push_back(name);
    it = cells_.emplace(name, PreviewCell{}).first;
  }
  return it->second;
}

const PreviewCell* ReportPreview::find(const QString& name) const {
  const auto it = cells_.find(name);
  return it == cells_.end() ? nullptr : &it->second;
}

// A hidden cell's caption is returned as well, so visibility has to be asked of shown(). An
// unknown name gives an empty text.
QString ReportPreview::text(const QString& name) const {
  const PreviewCell* c = find(name);
  return c ? c->caption : QString();
}

// For each caption, looks through all cells for values with the same top and a greater left, and
// keeps the leftmost. Amplitude at 10200 has values at 11880, 13440 and 16920 on its row and gets
// the one at 11880. Hidden cells are paired too, and a caption without a value to its right is
// left out.
std::vector<std::pair<QString, QString>> ReportPreview::pairs() const {
  std::vector<std::pair<QString, QString>> out;
  for (const QString& name : order_) {
    const PreviewCell& cap = cells_.at(name);
    // The two chamber headings share row 2 with the PVARP value and would otherwise both be paired
    // with it.
    if (!cap.is_caption || name == QLatin1String("lblRA") || name == QLatin1String("lblRV"))
      continue;
    const QString* best = nullptr;
    int best_left = 0;
    for (const QString& other : order_) {
      const PreviewCell& v = cells_.at(other);
      if (v.is_caption || v.top != cap.top || v.left <= cap.left) continue;
      if (!best || v.left < best_left) {
        best = &other;
        best_left = v.left;
      }
    }
    if (best) out.emplace_back(name, *best);
  }
  return out;
}

bool ReportPreview::shown(const QString& name) const {
  const PreviewCell* c = find(name);
  return c && c->visible;
}

namespace {

// Holds references only, so the preview and the table must outlive it.
struct Filler {
  ReportPreview& pv;
  const ReportParaTable& tbl;
  QString slot(int k) const { return trim_blanks(tbl[std::size_t(k)]); }
  void set(int n, int k) { pv.v(n).caption = slot(k); }
  // Both ends are included, and consecutive values take consecutive slots: range(4, 8, 3) puts
  // slots 3 to 7, rate to refractory, into values 4 to 8.
  void range(int n0, int n1, int k0) {
    for (int n = n0; n <= n1; ++n) set(n, k0 + (n - n0));
  }
  // The show helpers only turn cells on. Hiding one is left to the fill function, which has to do
  // it after the call that showed it.
  void show_v(std::initializer_list<int> ns) {
    for (int n : ns) pv.v(n).visible = true;
  }
  void show_c(std::initializer_list<int> ns) {
    for (int n : ns) pv.c(n).visible = true;
  }
  void show_v_range(int a, int b) {
    for (int n = a; n <= b; ++n) pv.v(n).visible = true;
  }
  void show_c_range(int a, int b) {
    for (int n = a; n <= b; ++n) pv.c(n).visible = true;
  }
  // Rows of rate response: captions 20..24, values 34..38 from slots k0..k0+4.
  void rate_response_rows(int k0) {
    const char* caps[] = {"ARC", "R Rate", "Slope", "Up Time", "Down Time"};
    for (int i = 0; i < 5; ++i) {
      pv.c(20 + i).caption = QString::fromLatin1(caps[i]);
      pv.c(20 + i).visible = true;
      set(34 + i, k0 + i);
      pv.v(34 + i).visible = true;
    }
  }
};

// Whole texts are compared, case included, so "DDDR" does not match "DDD".
bool one_of(const QString& s, std::initializer_list<const char*> list) {
  for (const char* x : list)
    if (s == QLatin1String(x)) return true;
  return false;
}

}  // namespace

// OAO is tested by name because it starts with O although the chamber it senses is the atrium.
// "AAIR" and "OAO" give true; "VVI", "ODO" and "DDD" give false.
bool report_atrial_mode(const QString& mode) {
  const QString m = mode.trimmed();
  return m.startsWith(QLatin1Char('A')) || m == QLatin1String("OAO");
}

// Needs the table of older_family_header_cells, since slots from 19 on are read by that numbering.
// It shows the cells for one or two chambers, lets the mode pick the slots, then lets the optional
// features overwrite shared cells. A family code outside the two-chamber list, an empty one
// included, is laid out as one chamber.
void fill_report(ReportPreview& pv, LeadBoxes& leads, const ReportParaTable& tbl,
                 const PreviewInputs& in) {
  Filler f{pv, tbl};
  const QString mode = trim_blanks(in.mode_button);
  // The first three letters choose the slots, so DDDR is filled like DDD. The full mode is kept
  // for the tests where the trailing R counts.
  const QString key = mode.left(3);
  const int family = tbl[46].toInt();

  pv[QStringLiteral("lblRA")].visible = false;
  pv[QStringLiteral("lblRV")].visible = false;
  pv.c(7).caption = in.hysteresis_frame_caption;
  // Hysteresis is filled here for every mode; no branch below writes value 9.
  f.set(9, 17);

  const bool two_chamber = one_of(tbl[46], {"5", "6", "7", "8", "10", "12", "24"});
  const bool rr_mode = one_of(mode, {"VOOR", "VVIR", "VVTR", "AAIR", "AOOR", "AATR"});
  if (two_chamber) {
    pv[QStringLiteral("lblRA")].visible = true;
    pv[QStringLiteral("lblRV")].visible = true;
    // Brings back cells the constructor hid: values 11 to 14 are the second chamber's column, 15
    // to 18 the timing values at the right.
    f.show_v_range(11, 18);
    f.show_v({21, 33});
    f.show_c_range(12, 19);
    // When this is true, slot 1 feeds every polarity cell a branch fills. Otherwise slot 0 is the
    // atrial pacing polarity, slot 1 the ventricular one and slot 2 the sensing polarity.
    const bool f6 = is_dual_crt_family(family);
    // Copies value 20 as it stands at the call, so slot 2 must already have been put there.
    const auto sense_to_28 = [&] { pv.v(28).caption = pv.v(20).caption; };
    if (key == "AAT" || key == "AAI") {
      if (f6) { f.set(19, 1); f.set(20, 1); } else { f.set(19, 0); f.set(20, 2); }
      f.range(4, 8, 3);
      if (mode == "AAT") f.set(10, 8);
    } else if (key == "AOO") {
      f.set(19, f6 ? 1 : 0);
      f.range(4, 6, 3);
    } else if (key == "VVT" || key == "VVI") {
      if (f6) {
        f.set(21, 1);
        f.set(20, 1);
      } else {
        f.set(21, 1);
        f.set(20, 2);
        sense_to_28();
        // In a ventricular mode the sensing polarity belongs in the right column, so value 20 is
        // hidden once it has been copied to value 28.
        pv.v(20).visible = false;
      }
      f.set(4, 3);
      f.range(11, 14, 9);
      if (mode == "VVT") f.set(10, 8);
    } else if (key == "VOO") {
      f.set(21, 1);
      f.set(4, 3);
      f.set(11, 9);
      f.set(12, 10);
    } else if (key == "DDD") {
      if (f6) { f.set(19, 1); f.set(20, 1); f.set(21, 1); }
      else { f.set(19, 0); f.set(20, 2); f.set(21, 1); sense_to_28(); }
      f.range(4, 8, 3);
      // Values 10 to 18 take slots 8 to 16: upper rate, the four ventricular settings, PVARP,
      // upper rate behavior, paced AV delay and blanking.
      f.range(10, 18, 8);
      f.set(33, 18);
    } else if (key == "DVI" || key == "DDI") {
      if (f6) { f.set(19, 1); f.set(20, 1); f.set(21, 1); }
      else { f.set(19, 0); f.set(20, 2); f.set(21, 1); sense_to_28(); }
      f.range(4, 8, 3);
      f.range(11, 15, 9);
      // Value 16 is passed over, as value 10 was, so upper rate behavior and upper rate stay in
      // dashes in these modes.
      f.set(17, 15);
      f.set(18, 16);
      if (key == "DVI") {
        // DVI does not sense the atrium, so the atrial sensitivity, refractory and PVARP texts
        // written just above are covered with dashes again.
        for (int n : {7, 8, 15}) pv.v(n).caption = QStringLiteral("----");
      }
    } else if (key == "VDD") {
      if (f6) { f.set(20, 1); f.set(21, 1); }
      else { f.set(20, 2); f.set(21, 1); sense_to_28(); }
      f.set(4, 3);
      // VDD does not pace the atrium: values 5 and 6, its amplitude and pulse width, are skipped
      // and keep their dashes.
      f.set(7, 6);
      f.set(8, 7);
      f.set(10, 8);
      f.range(11, 16, 9);
      f.set(33, 18);
    } else if (key == "DOO") {
      if (f6) { f.set(19, 1); f.set(21, 1); } else { f.set(19, 0); f.set(21, 1); }
      f.range(4, 6, 3);
      f.set(11, 9);
      f.set(12, 10);
    } else if (one_of(mode, {"OAO", "ODO", "OVO"})) {
      if (f6) f.set(20, 1);
      else { f.set(20, 2); sense_to_28(); }
      // ODO passes both tests and shows both chambers, OAO only the atrial sensitivity and
      // refractory, OVO only the ventricular ones. Rate and output values stay in dashes, as these
      // modes do not pace.
      if (mode == "ODO" || mode == "OAO") { f.set(7, 6); f.set(8, 7); }
      if (mode == "ODO" || mode == "OVO") { f.set(13, 11); f.set(14, 12); }
    }
    // Has to follow the mode branches, which may just have put slot 8 into value 10: with the
    // upper rate behavior off, that rate gives way to dashes.
    if (f.slot(14) == "OFF") pv.v(10).caption = QStringLiteral("---");
    if (in.dynamic_av_delay_button == "ON" && one_of(tbl[46], {"5", "7", "8", "10"})) {
      const char* caps[] = {"Dynamic AVD", "Rate1", "Rate2", "AV1", "AV2", "AV3"};
      for (int i = 0; i < 6; ++i) {
        pv.c(19 + i).caption = QString::fromLatin1(caps[i]);
        pv.c(19 + i).visible = true;
      }
      // Replaces the sensed AV delay that DDD and VDD put into value 33, just as caption 19 was
      // renamed above. Run before the mode branches, it would be overwritten by them.
      f.set(33, 19);
      f.range(34, 38, 20);
      f.show_v_range(34, 38);
    }
    if (in.bivent_button == "ON" && is_dual_crt_family(family)) {
      const char* caps[] = {"Bi Vent", "LV PW", "LV AMP", "A-LV"};
      for (int i = 0; i < 4; ++i) {
        pv.c(20 + i).caption = QString::fromLatin1(caps[i]);
        pv.c(20 + i).visible = true;
      }
      f.show_v_range(34, 37);
      pv.v(34).caption = QStringLiteral("ON");
      f.set(35, 26);
      // The older families' table has no slot for the left ventricle's amplitude, so this text is
      // fixed.
      pv.v(36).caption = QStringLiteral("5.0 V");
      f.set(37, 27);
    }
    if (is_dual_rr_family(family)) {
      if (!mode.startsWith(QLatin1Char('O'))) {
        f.show_c({25});
        f.show_v({32});
        pv.v(32).caption = tbl[45];
      }
      if (one_of(mode, {"DDIR", "DDDR", "DVIR", "VDDR", "DDD", "VDD", "DDI", "DVI"})) {
        if (mode != "DVI" && mode != "DVIR") {
          f.show_c_range(26, 29);
          f.show_v_range(39, 42);
          f.set(39, 41);
          f.set(40, 42);
          f.set(41, 43);
          f.set(42, 44);
        }
        if (mode.endsWith(QLatin1Char('R'))) f.rate_response_rows(36);
      }
      // rr_mode names single-chamber modes and the list above dual-chamber ones, so the rate
      // response rows are written at most once.
      if (rr_mode) f.rate_response_rows(36);
    }
  } else {
    // Captions 12 to 15 stay hidden as the constructor left them, which frees their places for the
    // rate drop settings below.
    f.show_c({16, 17, 18});
    pv.v(28).visible = false;
    if (one_of(key, {"AAT", "VVT", "AAI", "VVI"})) {
      f.set(19, 1);
      f.set(20, 2);
      f.range(4, 8, 3);
      if (key == "AAT" || key == "VVT") f.set(10, 8);
    } else if (key == "AOO" || key == "VOO") {
      f.set(19, 1);
      f.range(4, 6, 3);
    } else if (key == "OAO" || key == "OVO") {
      f.set(20, 2);
      f.set(7, 6);
      f.set(8, 7);
    }
    if (is_single_am_family(family)) {
      pv.c(8).caption = QStringLiteral("AM");
      pv.c(9).caption = QStringLiteral("RT Drop");
      f.set(11, 35);
      f.set(12, 28);
      f.show_c({8, 9});
      f.show_v({11, 12});
      if (in.rate_drop_button == "ON") {
        f.show_c_range(10, 15);
        f.show_v_range(13, 18);
        // Listed by caption number, while the slots below go by value number. Caption 12 stands
        // beside value 17, so "RD Up Lmt" belongs to slot 31; caption 13 stands beside value 16,
        // so "2nd Detection" belongs to slot 34.
        const char* caps[] = {"RD Rate", "RD Prd", "RD Up Lmt", "2nd Detection", "RD Lo Lmt",
                              "1st detection"};
        for (int i = 0; i < 6; ++i) pv.c(10 + i).caption = QString::fromLatin1(caps[i]);
        f.set(13, 29);
        f.set(14, 30);
        f.set(15, 32);
        f.set(16, 34);
        f.set(17, 31);
        f.set(18, 33);
      }
    }
    if (rr_mode) f.rate_response_rows(36);
  }
  if (one_of(tbl[46], {"13", "25", "27", "29", "30"})) {
    pv[QStringLiteral("lblAM")].visible = true;
    pv[QStringLiteral("lblAMVal")].visible = true;
    pv[QStringLiteral("lblAMVal")].caption = f.slot(35);
  }
  leads.atrial_impedance = in.imp_a_txt;
  leads.ventricular_impedance = in.imp_v_txt;
  leads.lv_impedance = in.imp_lv_txt;
  // For other families the right atrium's threshold boxes are not written and keep what the caller
  // had in them.
  if (is_dual_rr_family(in.model_code)) {
    leads.ra_stimulation_threshold = in.thr_amp_a_text;
    leads.ra_sensing_threshold = in.thr_sens_a_text;
  }
  leads.rv_stimulation_threshold = in.thr_amp_v_text;
  leads.rv_sensing_threshold = in.thr_sens_v_text;
}

// Follows the same course as fill_report, but by the slot numbering of plus_family_header_cells
// and with its on/off switches read from the table. It may run only once on a preview: a second
// run would turn "A Amplitude" into "A A Amplitude".
void fill_plus_report(ReportPreview& pv, LeadBoxes& leads, const ReportParaTable& tbl,
                   const PreviewInputs& in) {
  Filler f{pv, tbl};
  const QString mode = trim_blanks(in.mode_button);
  const QString key = mode.left(3);
  pv.c(7).caption = in.hysteresis_frame_caption.left(7);
  f.set(9, 17);
  // For any other family code only the hysteresis cells have been written by now; the lead boxes
  // stay untouched too.
  if (!one_of(tbl[46], {"16", "19", "21", "28"})) return;
  const bool two = tbl[46] == "21" || tbl[46] == "28";
  if (two) {
    f.show_v_range(11, 18);
    f.show_c_range(12, 19);
    for (int n = 3; n <= 6; ++n) pv.c(n).caption = QStringLiteral("A ") + pv.c(n).caption;
    f.show_v({21});
  } else {
    f.show_c({16, 17, 18});
    // One chamber: its values stand in the first column, headed by the chamber the mode paces
    // as every other report of the implant heads it; the second column has nothing to show.
    pv[QStringLiteral("lblRA")].caption = report_atrial_mode(mode)
                                              ? QStringLiteral("Right Atrium (RA)")
                                              : QStringLiteral("Right Ventricle (RV)");
    pv[QStringLiteral("lblRV")].visible = false;
    pv.v(28).visible = false;
  }
  f.show_v({33});

  if (key == "AAT" || key == "AAI") {
    f.set(19, 0);
    f.set(20, 2);
    f.range(4, 8, 3);
    if (mode == "AAT") f.set(10, 8);
  } else if (key == "AOO") {
    f.set(19, 0);
    f.range(4, 6, 3);
  } else if (key == "VVT" || key == "VVI") {
    // With one chamber the ventricular settings move to the first column: slots 9 to 12 go to
    // values 5 to 8 and the pacing polarity to value 19. With two chambers the same slots go to
    // values 11 to 14 and 21.
    f.set(two ? 21 : 19, 1);
    f.set(20, 2);
    f.set(4, 3);
    if (two) f.range(11, 14, 9);
    else f.range(5, 8, 9);
    if (mode == "VVT") f.set(10, 8);
  } else if (key == "VOO") {
    f.set(two ? 21 : 19, 1);
    f.set(4, 3);
    f.set(two ? 11 : 5, 9);
    f.set(two ? 12 : 6, 10);
  } else if (key == "DDD") {
    f.set(19, 0);
    f.set(20, 2);
    f.set(21, 1);
    f.range(4, 8, 3);
    f.range(10, 18, 8);
    f.set(33, 18);
  } else if (key == "DVI" || key == "DDI") {
    f.set(19, 0);
    f.set(20, 2);
    f.set(21, 1);
    f.range(4, 8, 3);
    f.range(11, 15, 9);
    f.set(17, 15);
    f.set(18, 16);
    if (key == "DVI")
      for (int n : {7, 8, 15}) pv.v(n).caption = QStringLiteral("----");
  } else if (key == "VDD") {
    f.set(20, 2);
    f.set(21, 1);
    f.set(4, 3);
    f.set(7, 6);
    f.set(8, 7);
    f.set(10, 8);
    f.range(11, 16, 9);
    f.set(33, 18);
  } else if (key == "DOO") {
    f.set(19, 0);
    f.set(21, 1);
    f.range(4, 6, 3);
    f.set(11, 9);
    f.set(12, 10);
  } else if (one_of(mode, {"OAO", "ODO", "OVO"})) {
    f.set(20, 2);
    if (mode == "ODO" || mode == "OAO") { f.set(7, 6); f.set(8, 7); }
    if (mode == "ODO" || mode == "OVO") { f.set(13, 11); f.set(14, 12); }
  }
  if (f.slot(14) == "OFF") pv.v(10).caption = QStringLiteral("---");
  // One sensing polarity serves both chambers of these families: the RV cell shows it too, as
  // the printed report does.
  if (two) pv.v(28).caption = pv.v(20).caption;
  // Leaves out OAO, ODO and OVO, which do not pace.
  if (!mode.startsWith(QLatin1Char('O'))) {
    f.show_c({25});
    f.show_v({32});
    pv.v(32).caption = tbl[49];
  }
  // The switches are recognized by the text "ON" that on_off writes. A slot filled through enabled
  // would read "Enabled" and never match.
  if (f.slot(44) == "ON") {
    f.show_c_range(26, 29);
    f.show_v_range(39, 42);
    f.set(39, 44);
    f.set(40, 45);
    // Slot 46 between these is the family code, so the entry and exit counts come from 47 and 48.
    f.set(41, 47);
    f.set(42, 48);
  }
  // Rate response takes slots 39 to 43 here, against 36 to 40 in the older families' table.
  if (mode.endsWith(QLatin1Char('R'))) f.rate_response_rows(39);
  if (f.slot(31) == "ON") {
    const std::pair<int, const char*> rows[] = {
        {0, "RD Rate"}, {1, "RD Prd"}, {3, "RD UP"}, {4, "RD LO"}};
    // Read in step with rows by a counter of its own, because the offsets skip 2: "RD UP" has
    // offset 3 but is the third entry, so value 37 gets slot 34.
    const int rd_slot[] = {32, 33, 34, 35};
    int i = 0;
    for (const auto& [off, text] : rows) {
      pv.c(20 + off).caption = QString::fromLatin1(text);
      pv.c(20 + off).visible = true;
      pv.v(34 + off).visible = true;
      f.set(34 + off, rd_slot[i++]);
    }
  }
  // The rate drop's first and second detection counts in cells of their own.
  const bool rate_drop = f.slot(31) == "ON";
  pv[QStringLiteral("lblRD1stVal")].caption = f.slot(36);
  pv[QStringLiteral("lblRD2ndVal")].caption = f.slot(37);
  for (const char* cell : {"lblRD1st", "lblRD1stVal", "lblRD2nd", "lblRD2ndVal"})
    pv[QString::fromLatin1(cell)].visible = rate_drop;
  leads.atrial_impedance = in.imp_a_txt;
  leads.ventricular_impedance = in.imp_v_txt;
  leads.lv_impedance = in.imp_lv_txt;
  // The newest accepted threshold results of the implant's log, each in its chamber's cells.
  leads.ra_stimulation_threshold = in.thr_amp_a_text;
  leads.ra_sensing_threshold = in.thr_sens_a_text;
  leads.rv_stimulation_threshold = in.thr_amp_v_text;
  leads.rv_sensing_threshold = in.thr_sens_v_text;
  leads.lv_stimulation_threshold = in.thr_amp_lv_text;

  // Sets caption and value together and in both directions, so a switch that is off also hides its
  // pair.
  const auto show_pair = [&](const char* a, const char* b, bool on) {
    pv[QString::fromLatin1(a)].visible = on;
    pv[QString::fromLatin1(b)].visible = on;
  };
  const bool night = f.slot(19) == "ON";
  if (night) {
    pv[QStringLiteral("lblNitRTVal")].caption = caption_with_unit(tbl[20], QStringLiteral("bpm"));
    // Hour and minute are joined as the window shows them: "22" and "30" give "22:30", and a
    // single digit is not padded.
    pv[QStringLiteral("lblNitTMVal")].caption = tbl[21] + QLatin1Char(':') + tbl[22];
    pv[QStringLiteral("lblDTMVal")].caption = tbl[23] + QLatin1Char(':') + tbl[24];
  }
  show_pair("lblNITRT", "lblNitRTVal", night);
  show_pair("lblNitTM", "lblNitTMVal", night);
  show_pair("lblDTM", "lblDTMVal", night);
  const bool lv = f.slot(26) == "ON";
  // The texts are copied only when the switch is on. Otherwise the cells keep the empty text of
  // the constructor, and the calls below hide them.
  if (lv) {
    pv[QStringLiteral("lblLVAMVal")].caption = tbl[29];
    pv[QStringLiteral("lblLVPWVal")].caption = tbl[27];
    pv[QStringLiteral("lblLVVVDVal")].caption = tbl[28];
  }
  show_pair("lblLVAM", "lblLVAMVal", lv);
  show_pair("lblLVPW", "lblLVPWVal", lv);
  show_pair("lblLVVVD", "lblLVVVDVal", lv);
  // These texts are copied whatever the switches say, so text() can return "OFF" for a cell that
  // is hidden; the show_pair calls decide what is seen.
  pv[QStringLiteral("lblVSPVal")].caption = tbl[50];
  pv[QStringLiteral("lblNCAPVal")].caption = tbl[52];
  pv[QStringLiteral("lblAFVal")].caption = tbl[53];
  pv[QStringLiteral("lblldVal")].caption = tbl[54];
  pv[QStringLiteral("lblPVCVal")].caption = tbl[51];
  pv[QStringLiteral("lblAMVal")].caption = tbl[38];
  show_pair("lblVSP", "lblVSPVal", f.slot(50) == "ON");
  show_pair("lblPVC", "lblPVCVal", f.slot(51) == "ON");
  show_pair("lblncap", "lblNCAPVal", f.slot(52) == "ON");
  show_pair("lblAF", "lblAFVal", f.slot(53) == "ON");
  show_pair("lblldmon", "lblldVal", f.slot(54) == "ON");
  // Slot 38 holds the joined chamber texts and never "OFF", so here an empty text is what hides
  // the pair.
  show_pair("lblAM", "lblAMVal", !tbl[38].isEmpty());
}
