#pragma once
// The billboard (Fbbord): a borderless status window over the main window. A command shows it
// with "Order in Progress >>>>", later puts its result on it and starts the closing timer; the
// billboard then closes itself one second later.

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;

class Billboard : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidthTwips = 3900;
  static constexpr int kHeightTwips = 1230;
  static constexpr int kCloseMs = 1000;
  static constexpr int kEdge = 3;  // width of the raised frame's lines

  explicit Billboard(QWidget* owner = nullptr);

  // The postponed exit of the main window: `take_exit_pending` reports and clears the flag,
  // `close_main` unloads the main window. Either may be left empty.
  void set_exit_handlers(std::function<bool()> take_exit_pending, std::function<void()> close_main);

  QString text() const;
  void set_text(const QString& text);
  // Loads the billboard: placed over the main window (on the screen when the main window is
  // narrower than it) and shown modeless.
  void show_text(const QString& text);
  // Result text, then the closing timer.
  void show_result(const QString& text);
  void start_close_timer();
  bool close_timer_active() const { return timer1_.isActive(); }
  // Closes it at once; the main window is made visible.
  void unload();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void on_timer1();
  void place();

  QWidget* owner_;
  QLabel* bbord_;
  QTimer timer1_;
  std::function<bool()> take_exit_pending_;
  std::function<void()> close_main_;
};
