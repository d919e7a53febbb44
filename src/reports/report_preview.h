#pragma once
// The headless model of the report window's parameter preview ("PACEMAKER DATA") and of the
// leads grid boxes the fillers write: one entry per named cell with its caption, visibility and
// design place. The fillers write it from the collected parameter texts; the window renders it
// and the report documents print it.

#include <QString>
#include <map>
#include <vector>

#include "reports/report_params.h"

struct PreviewCell {
  QString caption;
  bool visible = true;
  bool is_caption = false;  // caption cell (coloured) or value cell
  int left = 0;             // twips from the window's left edge
  int top = 0;              // twips from the window's top edge
};

class ReportPreview {
 public:
  // The grid at its design state, then the state the window's load leaves (value cells
  // "-----", the optional rows hidden).
  ReportPreview();

  PreviewCell& operator[](const QString& name);
  const PreviewCell* find(const QString& name) const;
  PreviewCell& v(int n) { return (*this)[QStringLiteral("value_cell(%1)").arg(n)]; }
  PreviewCell& c(int n) { return (*this)[QStringLiteral("caption_cell(%1)").arg(n)]; }
  QString text(const QString& name) const;
  bool shown(const QString& name) const;
  // The cells in grid order (row by row, left to right).
  const std::vector<QString>& order() const { return order_; }
  // Every caption cell with the value cell it captions (the next value cell to its right on
  // its row), in grid order; the chamber headings have none.
  std::vector<std::pair<QString, QString>> pairs() const;

 private:
  void add(const QString& name, const QString& caption, int row, int left, bool visible,
           bool is_caption);
  std::map<QString, PreviewCell> cells_;
  std::vector<QString> order_;
};

// What the fillers read live from the main window and the lead measurements.
struct PreviewInputs {
  int model_code = 0;
  QString mode_button;       // mode button caption
  QString hysteresis_frame_caption;     // hysteresis frame caption
  QString dynamic_av_delay_button;    // dynamic AV delay button caption
  QString bivent_button;      // biventricular button caption
  QString rate_drop_button;   // rate drop button caption
  QString imp_a_txt, imp_v_txt, imp_lv_txt;
  QString thr_amp_a_text, thr_sens_a_text, thr_amp_v_text, thr_sens_v_text, thr_amp_lv_text;
};

// The lead grid's text boxes the fillers write.
struct LeadBoxes {
  QString atrial_impedance, ventricular_impedance, lv_impedance, ra_stimulation_threshold, ra_sensing_threshold, rv_stimulation_threshold, rv_sensing_threshold;
  QString lv_stimulation_threshold;  // CRT families
};

// A single-chamber implant paces the atrium in this mode (the mode button's caption).
bool report_atrial_mode(const QString& mode);

// The older families' preview.
void fill_report(ReportPreview& pv, LeadBoxes& leads, const ReportParaTable& tbl,
                 const PreviewInputs& in);
// The plus families' preview.
void fill_plus_report(ReportPreview& pv, LeadBoxes& leads, const ReportParaTable& tbl,
                   const PreviewInputs& in);
