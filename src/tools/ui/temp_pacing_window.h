#pragma once
// tfrm: temporary fast pacing. The rate button opens the main window's rate list for the
// temporary rate beside the click; Program starts pacing; Cancel ends it, Exit closes the window.

#include <QDialog>
#include <QPointer>
#include <functional>

#include "tools/temp_pacing.h"
#include "tools/ui/tool_context.h"

class FlatButton;
class QPushButton;
class QRadioButton;

// Closing it while pacing runs, or while Program waits for the start's reply, ends pacing first
// with the end exchange; the start's loop then returns to a hidden window, which is deleted
// (when it deletes itself on close) only once that loop has returned.
class TempPacingWindow : public QDialog, private tools::TempPacingView {
  Q_OBJECT

 public:
  explicit TempPacingWindow(ToolContext ctx, QWidget* owner = nullptr);
  ~TempPacingWindow() override;

  tools::TempPacing& model() { return model_; }
  const tools::TempPacing& model() const { return model_; }

  FlatButton* temp_rate_button = nullptr;
  QPushButton* start_pacing_button = nullptr;
  QPushButton* end_pacing_button = nullptr;
  QRadioButton* atrium_option = nullptr;
  QRadioButton* ventricle_option = nullptr;

  // The main window's side of the rate list: where its parameter panel and toolbar stand (they
  // enter the list's place), and the opener of its rate list with the temporary rate's
  // selector, at a screen place in twips, owned by this window. The list's choice comes back
  // through model().rate_picked().
  struct MainPanel {
    double left_px = 0, top_px = 0, toolbar_height_px = 0;
  };
  std::function<MainPanel()> main_panel;
  std::function<QWidget*(double left_twips, double top_twips)> open_rate_picker;

  void on_temp_rate_clicked();
  // The buttons as the main window offers its commands (only the end while the implant's values
  // are not confirmed).
  void show_offered_commands() { refresh(); }
  // The rate list opened from this window, while it is open.
  QWidget* rate_picker() const;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void close_rate_picker() override;
  void flash_caption() override;
  void bring_to_front() override;
  void refresh() override;
  void unload_window() override;

  ToolContext ctx_;
  tools::TempPacing model_;
  QPointer<QWidget> picker_;  // the rate list, owned by whoever opened it last
  bool unloaded_ = false;
};
