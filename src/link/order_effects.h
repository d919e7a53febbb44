#pragma once
// What every exchange with the implant does to the windows around it, whoever starts it: the
// billboard, the command states, the marker stream and the link watchdog. The implant commands
// and the tools' commands each extend it with their own effects.

#include <QString>

class OrderEffects {
 public:
  virtual ~OrderEffects() = default;

  // ---- billboard Fbbord ----
  // Puts the text into bbord and shows the billboard without modality, owned by the main window.
  virtual void show_billboard(const QString& text) = 0;
  // Starts the billboard's 1 s closing timer.
  virtual void start_billboard_close_timer() = 0;
  virtual bool billboard_visible() const = 0;

  // ---- command states ----
  // but_stat(enable general commands, enable Interrogate).
  virtual void but_stat(bool general, bool interrogate) = 0;

  // ---- marker stream ----
  virtual bool marker_stream_on() const = 0;  // marker_on = -1
  // tbmark.Click: switches the stream off (or on) with its own exchange; the result goes to the
  // billboard with its closing timer running.
  virtual void toggle_marker_stream() = 0;

  // ---- link ----
  virtual void stop_watchdog() = 0;
  virtual void start_watchdog(int interval_ms) = 0;
  // The link-lost exit link_lost_exit: the link is gone; the interface search starts again.
  virtual void link_lost() = 0;
};
