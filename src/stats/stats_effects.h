#pragma once
// What the statistics commands ask of the main window and its billboard. The main window
// implements it; tests record the calls. The commands hold no window.

#include <QString>

class StatsEffects {
 public:
  virtual ~StatsEffects() = default;

  // Billboard Fbbord: shows the text; its 1 s closing timer; whether it still shows.
  virtual void show_billboard(const QString& text) = 0;
  virtual void start_billboard_close_timer() = 0;
  virtual bool billboard_visible() const = 0;

  // but_stat(enable general commands, enable Interrogate).
  virtual void but_stat(bool general, bool interrogate) = 0;

  // Marker stream: marker_on, and tbmark.Click, which switches it off with its own exchange
  // and shows its result on the billboard with the closing timer running.
  virtual bool marker_stream_on() const = 0;
  virtual void toggle_marker_stream() = 0;

  // tbLvint.Click: a complete interrogation with its own messages and log entry.
  virtual void interrogate() = 0;

  // The link watchdog Timer6, and the link-lost exit Timer6.Timer.
  virtual void stop_watchdog() = 0;
  virtual void start_watchdog(int interval_ms) = 0;
  virtual void link_lost() = 0;

  // Toolbar button 6 (Statistics) shown released.
  virtual void release_stat_button() = 0;
};
