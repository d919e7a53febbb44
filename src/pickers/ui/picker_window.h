#pragma once
// A value picker window: a fixed tool window with one grid of flat value buttons, laid out as
// the picker kind was drawn. It renders the PickerModel's view and reports clicks to it; it
// holds no rule of its own.

#include <QCheckBox>
#include <QWidget>
#include <vector>

#include "mainwin/flat_button.h"
#include "pickers/picker_model.h"
#include "pickers/ui/second_click_guard.h"

namespace pickers {

class PickerWindow : public QWidget {
  Q_OBJECT

 public:
  PickerWindow(PickerKind kind, PickerModel& model, QWidget* owner = nullptr);

  PickerKind kind() const { return kind_; }
  PickerModel& model() { return model_; }

  // Draws the model's current view: window caption, size, button captions, colours, marks.
  void render();
  // Shows the window modeless at `left`, `top` (screen twips) and brings it to the front.
  void show_at(double left_twips, double top_twips);

  FlatButton* button(int i) const;
  int button_count() const { return static_cast<int>(buttons_.size()); }
  QCheckBox* lv_first_box() const { return lv_first_; }
  QCheckBox* lv_only_box() const { return lv_only_; }

  // Client size the current view asks for, in pixels.
  QSize client_size() const;
  // The size with the window system's frame (assumed until the window has been shown).
  QSize outer_size() const;

 signals:
  // A value was stored and the picker unloaded itself.
  void chosen(int button);
  // The picker closed without a choice.
  void closed();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void on_click(int i);
  void sync_lv_boxes();
  void paint_lv_boxes();

  PickerKind kind_;
  PickerModel& model_;
  std::vector<FlatButton*> buttons_;
  QCheckBox* lv_first_ = nullptr;
  QCheckBox* lv_only_ = nullptr;
  bool in_choice_ = false;
  // The release of the last click on a value button: where a choice's double click ends.
  quint64 released_at_ = 0;
  QPointF released_where_;
  SecondClickGuard second_click_;
};

PanelColour panel_colour(Ink ink);

// Frame border assumed on each side before the window system has told it, pixels.
inline constexpr int kAssumedBorderPx = 4;

// The top-left corner for a window of outer size `outer` (frame included) asked at `at`, moved
// back inside `room`: from the right and bottom edges first, then the left and top edges win.
QPoint place_on_screen(QPoint at, QSize outer, const QRect& room);

}  // namespace pickers
