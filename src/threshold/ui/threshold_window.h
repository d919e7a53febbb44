#pragma once
// The threshold window Fthr: a fixed tool window with the parameter row, the test options, the
// chamber selector and Start/Next, End and Automatic. It renders the run's window model and
// hands every click to the run; the run's host opens pickers and closes this window.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <array>
#include <memory>

#include "mainwin/flat_button.h"
#include "threshold/row_buttons.h"
#include "threshold/threshold_run.h"

class ThresholdWindow : public QWidget {
  Q_OBJECT

 public:
  // Owned by `owner` (the main window). The run is made here, on this window's model.
  ThresholdWindow(ProgramState& st, PortIo& port, CommandEffects& fx, CommandLog& log,
                  ThresholdHost& host, QWidget* owner = nullptr);
  ~ThresholdWindow() override;

  ThresholdRun& run() { return *run_; }
  ThresholdWindowModel& model() { return model_; }

  // Fthr.Load and the first layout; then shown by the caller.
  void load();
  // Puts the window 50 twips right of and 2000 twips below the parameter panel's corner.
  void place_below_panel(const QPoint& panel_top_left);
  // Draws the model again.
  void refresh();
  // Start as the main window offers its commands.
  void show_offered_commands();
  // A picker opened from the row has closed: the row is rebuilt and drawn. `screen_current`: the
  // main window has just shown (and checked) the working set.
  void refresh_row(bool screen_current = false);
  // The unload asked for by the test itself (End, End of Limit, found, Cancel after trouble).
  void close_by_test();
  // False once the window has unloaded (its test ended), also while it waits to be deleted.
  bool loaded() const { return !unloaded_; }

  // For the pickers' placement: the row button's left and top in this window.
  QPoint button_pos(ThrCtl c) const;
  // The parts of the window, for tests.
  FlatButton* flat(ThrCtl c) const;
  QPushButton* push(ThrCtl c) const;
  QRadioButton* option(ThrOption o) const;
  QComboBox* chamber() const { return chamber_; }
  QCheckBox* automatic() const { return auto_; }
  QLabel* label(int n) const { return labels_[std::size_t(n - 1)]; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void row_click(ThrCtl c);
  // Start or Next may be offered: the implant's values are confirmed and no rule refuses the set.
  bool step_offered() const;
  void after(const std::function<void()>& action);

  ProgramState& st_;
  ThresholdHost& host_;
  ThresholdWindowModel model_;
  std::unique_ptr<ThresholdRun> run_;
  std::array<FlatButton*, 5> flats_{};    // rate_row, mode_row, pulse_width_row, amplitude_row, sensitivity_row
  std::array<QPushButton*, 5> pushes_{};  // paced_av_delay_row, sensed_av_delay_row, upper_rate_row, start_button, end_button
  std::array<QRadioButton*, 3> options_{};
  std::array<QLabel*, 8> labels_{};
  QComboBox* chamber_ = nullptr;
  QCheckBox* auto_ = nullptr;
  bool rendering_ = false;
  bool closing_by_test_ = false;
  bool unloaded_ = false;
};
