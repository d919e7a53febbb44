#pragma once
// The recording viewer: a marker log (.mex) or threshold log (.thx) as a scrollable strip, with
// two calipers that measure an interval and its rate, and printing of the recording, three
// strips a page. It reads its file with a handle and position of its own and never writes it.

#include <QDialog>
#include <QImage>
#include <functional>

#include "ecg/log_strip_painter.h"
#include "ecg/viewer_logic.h"

class QLabel;
class QPrinter;
class QPushButton;
class QScrollBar;
class QTimer;

class ViewerStrip;

class EcgViewer : public QDialog {
  Q_OBJECT

 public:
  // The input box of the print question; tests replace it.
  using AskText = std::function<QString(const QString& prompt, const QString& title,
                                        const QString& default_text)>;

  EcgViewer(const QString& path, bool threshold_log, QWidget* parent = nullptr);
  ~EcgViewer() override;

  void set_ask_text(AskText ask) { ask_ = std::move(ask); }

  // Redraws the window for the scroll position (HScroll1.Change).
  void redraw();
  // ecgPrint.Click: the range question, the printer dialog, then printing.
  void print_clicked();
  // Escape, the close button and the program's close: not while the print question or the print
  // dialog is open over it (the window is deleted on close and they would return into it).
  void reject() override;
  // Prints the range the answer names on this printer; false when nothing was printed
  // (cancelled, or a range message was shown).
  bool print_to(QPrinter& printer, const QString& answer);

  // Window state, for the main window and tests.
  const ViewerWindow& window_state() const { return win_; }
  long long first_record() const { return first_rec_; }
  long long last_record() const { return last_rec_; }
  QScrollBar* scroll_bar() const { return scroll_; }
  ViewerStrip* strip() const { return strip_; }
  QString ms_text() const;
  QString bpm_text() const;
  const QImage& screen_image() const;

 private:
  void draw_records(QPainter& p, LogStripPainter& painter);
  void print_caption(QPainter& p, const QPoint& at);
  void print_footer(QPainter& p, int page, const QRect& at);

  QString path_;
  bool thx_;
  ViewerWindow win_;
  long long first_rec_ = 1;
  long long last_rec_ = 0;
  ViewerStrip* strip_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  QPushButton* print_ = nullptr;
  QLabel* lblms_ = nullptr;
  QLabel* lblbpm_ = nullptr;
  QTimer* first_draw_ = nullptr;
  AskText ask_;
};

// The strip picture of the viewer with its two calipers.
class ViewerStrip : public QWidget {
  Q_OBJECT

 public:
  explicit ViewerStrip(QWidget* parent = nullptr);

  QImage& image() { return image_; }
  bool calipers_visible() const { return visible_; }
  int caliper_x(int i) const { return i == 0 ? x1_ : x2_; }
  int measured_ms() const { return ms_; }

 signals:
  void measured(int ms);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QImage image_;
  bool visible_ = false;
  int x1_ = 0, x2_ = 0;
  bool drag_ = false, drag1_ = false, drag2_ = false;
  int ms_ = 1000;
};
