#pragma once
// The strip picture at the foot of the main window: shows the live strip's view surface,
// stretched to the picture's height, with the sweep cursor at the next column to be written.
//
// Hosting: the main window owns a LiveStrip, an EcgStream and this widget; it calls setup()
// where init_ecg runs (first activation, Models menu, after every command-log entry), feeds
// EcgStream::draw_ecg from ReceiveEffects::draw_ecg, and calls refresh() from
// DrawEcgEffects::strip_updated().

#include <QWidget>

class QLabel;

#include "common/program_state.h"
#include "ecg/live_strip.h"

class LiveStripWidget : public QWidget {
  Q_OBJECT

 public:
  explicit LiveStripWidget(LiveStrip& strip, QWidget* parent = nullptr);

  // init_ecg at the widget's present size; nothing while a threshold test runs.
  void setup(ProgramState& st);
  // After a packet: repaint unless the strip is frozen.
  void refresh(const ProgramState& st);

  // The running recording saves nothing: `why` shows in a band along the strip's top until it
  // is "" again; the strip is drawn whole below the band, so the notice hides no reading.
  void show_unsaved(const QString& why);
  const LiveStrip& strip() const { return strip_; }
  // Where the strip's view is drawn: the whole picture, or below the notice's band.
  QRect view_rect() const;

  QSize sizeHint() const override { return {818, 161}; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  LiveStrip& strip_;
  QLabel* unsaved_ = nullptr;  // recording_unsaved
};
