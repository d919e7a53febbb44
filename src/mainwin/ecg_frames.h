#pragma once
// The frames beside the live strip: the ECG settings frame ecg_frame (gain and sensitivity sliders,
// the gain the interface reports, the freeze button, the marker legend) and the interval frame
// interval_frame with the heart picture and the heart-rate label, and the marker annotation frame marker_frame
// that shares the settings frame's place and brings it back. The widgets only show and forward:
// the main window hands the slider clicks to the ECG settings logic.

#include <QString>
#include <vector>

#include "common/program_state.h"
#include "mainwin/core/panel_model.h"

class FlatButton;
class QFrame;
class QGroupBox;
class QLabel;
class QSlider;
class QWidget;

struct EcgFrames {
  // Creates the widgets as children of `parent`; `gain_text` and `level_text` are the slider
  // labels.
  EcgFrames(QWidget* parent, const QString& gain_text, const QString& level_text);

  // Puts the frames and the heart where the panel model's layout says.
  void place(const PanelModel& pm);
  // The interval frame's caption, and which of the settings and marker frames shows.
  void apply(const PanelModel& pm);

  // A gain reply was handled: Lgnval shows the gain and the level slider is back at 0, without
  // counting as a click.
  void show_gain(int gain);
  // atrial_interval_text, ventricular_interval_text and av_interval_text as the decoders left them.
  void show_intervals(const ProgramState& st);
  // heart_rate_label keeps the last rate; heart_rate_picture shows while the last packet held a beat.
  void show_heart_rate(const QString& rate, bool beat);

  QFrame* settings = nullptr;      // ecg_frame
  QSlider* gain = nullptr;         // ecgGain
  QLabel* gain_value = nullptr;    // Lgnval
  QSlider* level = nullptr;        // ecgSldr
  FlatButton* freeze = nullptr;    // FREZ1
  QLabel* as_legend = nullptr;     // as_legend, the legend's "AS"
  FlatButton* close = nullptr;     // ecgExt, the settings frame's "X"; it stays hidden
  QFrame* markers = nullptr;       // marker_frame
  FlatButton* show_settings = nullptr;  // ecgSet
  QGroupBox* intervals = nullptr;  // interval_frame
  QLabel* a_interval = nullptr;    // atrial_interval_text
  QLabel* v_interval = nullptr;    // ventricular_interval_text
  QLabel* av_interval = nullptr;   // av_interval_text
  QLabel* heart = nullptr;         // heart_rate_picture
  QLabel* heart_rate = nullptr;    // heart_rate_label

 private:
  QLabel* title_ = nullptr;
  std::vector<QLabel*> heads_;  // "A", "V", "AV" over the interval figures
};
