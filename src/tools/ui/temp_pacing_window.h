#pragma once
// tfrm: temporary fast pacing. The rate button opens the list of temporary rates; Program starts
// pacing; Cancel ends it, Exit closes the window.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

#include "tools/temp_pacing.h"
#include "tools/ui/tool_context.h"

class QPushButton;
class QRadioButton;

// The temporary rate list: one button per rate, the chosen one marked.
class TempRatePicker : public QDialog {
  Q_OBJECT

 public:
  TempRatePicker(int model_code, int selected, QWidget* owner);
  std::vector<QPushButton*> sp;

 signals:
  void chosen(int index);
};

// Closing it while pacing runs, or while Program waits for the start's reply, ends pacing first
// with the end exchange; the start's loop then returns to a hidden window, which is deleted
// (when it deletes itself on close) only once that loop has returned.
class TempPacingWindow : public QDialog, private tools::TempPacingView {
  Q_OBJECT

 public:
  explicit TempPacingWindow(ToolContext ctx, QWidget* owner = nullptr);
  ~TempPacingWindow() override;

  tools::TempPacing& model() { return model_; }

  QPushButton* temp_rate_button = nullptr;
  QPushButton* start_pacing_button = nullptr;
  QPushButton* end_pacing_button = nullptr;
  QRadioButton* atrium_option = nullptr;
  QRadioButton* ventricle_option = nullptr;
  TempRatePicker* picker() const { return picker_.data(); }

  void on_temp_rate_clicked();
  // The buttons as the main window offers its commands (only the end while the implant's values
  // are not confirmed).
  void show_offered_commands() { refresh(); }

  // The main window's own rate picker (sel_param 3), opened beside the rate button with this
  // window as owner; its choice comes back through model().set_rate_caption. Without it the
  // window shows its own list of rates.
  std::function<void(TempPacingWindow&)> open_rate_picker;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void close_rate_picker() override;
  void flash_caption() override;
  void bring_to_front() override;
  void refresh() override;
  void unload_window() override;

  ToolContext ctx_;
  tools::TempPacing model_;
  // Guarded: the picker is a child, destroyed with this window.
  QPointer<TempRatePicker> picker_;
  bool unloaded_ = false;
};
