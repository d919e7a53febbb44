#pragma once
// The main window seen by the marker channel and ECG subsystem: the strip's repaints and the
// marker toggle's and the recording's window effects.

#include <QInputDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "ecg/ecg_effects.h"
#include "ecg/ecg_stream.h"
#include "ecg/ui/live_strip_widget.h"
#include "link/ui/billboard.h"
#include "mainwin/main_window.h"
#include "threshold/ui/threshold_window.h"

class WindowDrawEcgEffects : public DrawEcgEffects {
 public:
  WindowDrawEcgEffects(MainWindow& w, LiveStripWidget& strip, std::function<void()> close_splash)
      : w_(w), strip_(strip), close_splash_(std::move(close_splash)) {}
  ThresholdDecodeInputs threshold_inputs() const override;
  bool chamber_box_visible() const override;
  QString lstt_caption() const override { return w_.view().panel[Ctl::sensitivity_button].caption; }
  QString lstv_caption() const override { return w_.view().panel[Ctl::ventricular_sensitivity_button].caption; }
  void end_threshold_test() override;
  void after_receive(std::function<void()> action) override {
    QTimer::singleShot(0, &w_, std::move(action));
  }
  // The labels follow every packet, frozen or not; the picture only while it scrolls.
  void strip_updated() override {
    w_.show_ecg_readings(strip_.strip().heart_rate_text(), strip_.strip().heart_visible());
    strip_.show_unsaved(unsaved_notice ? unsaved_notice() : QString());
    strip_.refresh(w_.state());
  }
  void close_splash() override { close_splash_(); }
  void report_file_error(const QString& path) override;

  std::function<ThresholdWindow*()> threshold;
  // What the strip says while a running recording saves nothing.
  std::function<QString()> unsaved_notice;

 private:
  MainWindow& w_;
  LiveStripWidget& strip_;
  std::function<void()> close_splash_;
};

class WindowMarkerEffects : public MarkerEffects {
 public:
  struct Link {
    std::function<void()> stop_watchdog;
    std::function<void(int)> start_watchdog;
  };
  WindowMarkerEffects(MainWindow& w, Billboard& bb, Link link)
      : w_(w), bb_(bb), link_(std::move(link)) {}
  void press_recording_button(bool pressed) override;
  QString ask_text(const QString& prompt, const QString& title,
                   const QString& default_text) override;
  QString serial_label() const override { return w_.view().panel[Ctl::serial_label].caption; }
  void show_billboard(const QString& text) override { bb_.show_text(text); }
  void start_billboard_close_timer() override { bb_.start_close_timer(); }
  void report_file_error(const QString& path) override;
  void press_marker_button(bool pressed) override;
  void stop_watchdog() override { link_.stop_watchdog(); }
  void start_watchdog(int interval_ms) override { link_.start_watchdog(interval_ms); }
  void run_interrogate() override;
  // The Record ECG serial box, when open, closes unanswered (another implant is in hand).
  void close_serial_box();

 private:
  MainWindow& w_;
  Billboard& bb_;
  Link link_;
  QPointer<QInputDialog> serial_box_;
};
