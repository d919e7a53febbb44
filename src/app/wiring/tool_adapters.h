/*
 * Adapts the main window to the host interfaces that the tool, longevity, statistics and threshold
 * code call. Captions, ticks and flags are read from the window's view or state at the moment of
 * the call rather than cached, while work that belongs to the application goes out through
 * std::function members handed over at construction. ViewedLogStatsHost instead wraps another
 * StatsHost and substitutes the log's own texts. What the adapters hold by reference they do not
 * own, so those objects must outlive them.
 */
#pragma once
// The main window seen by the implant tools and the statistics windows.

#include <QPointer>
#include <functional>

#include "app/wiring/window_adapters.h"
#include "mainwin/core/change_marking.h"
#include "stats/stats_host.h"
#include "tools/tool_effects.h"
#include "tools/ui/longevity_window.h"

class WindowToolEffects : public ToolEffects {
 public:
  // unload_temp_and_threshold and wand_key_read may be left empty, since they are tested before
  // use. The other five are called unchecked and must be set: calling an empty std::function
  // throws std::bad_function_call.
  struct App {
    std::function<void()> toggle_marker;
    std::function<void()> stop_watchdog;
    std::function<void(int)> start_watchdog;
    std::function<void()> link_lost;
    std::function<void(const QString&)> add_log_row;
    std::function<void()> unload_temp_and_threshold;
    std::function<void(const Frame&)> wand_key_read;
  };
  WindowToolEffects(MainWindow& w, Billboard& bb, App app) : w_(w), bb_(bb), app_(std::move(app)) {}
  void but_stat(bool enable, bool enable_interrogate) override {
    w_.set_command_states(enable, enable_interrogate);
  }
  void show_billboard(const QString& text) override { bb_.show_text(text); }
  void start_billboard_close_timer() override { bb_.start_close_timer(); }
  bool billboard_visible() const override { return bb_.isVisible(); }
  bool marker_stream_on() const override { return w_.state().marker_on; }
  // Carries no wanted state, so a caller that needs the stream on or off has to look at
  // marker_stream_on first.
  void toggle_marker_stream() override { app_.toggle_marker(); }
  void set_toolbar_pressed(int button, bool pressed) override;
  bool toolbar_pressed(int button) const override;
  void stop_watchdog() override { app_.stop_watchdog(); }
  void start_watchdog(int ms) override { app_.start_watchdog(ms); }
  void link_lost() override { app_.link_lost(); }
  void interrogate() override;
  QString mode_caption() const override { return w_.view().panel[Ctl::mode_button].caption; }
  void show_main_window() override { w_.show(); }
  bool main_window_visible() const override { return w_.isVisible(); }
  void add_log_grid_row(const QString& text) override { app_.add_log_row(text); }
  void unload_temp_and_threshold_windows() override {
    if (app_.unload_temp_and_threshold) app_.unload_temp_and_threshold();
  }
  void wand_key_read(const Frame& frame) override {
    if (app_.wand_key_read) app_.wand_key_read(frame);
  }

 private:
  MainWindow& w_;
  Billboard& bb_;
  App app_;
};

class WindowLongevityHost : public LongevityHost {
 public:
  WindowLongevityHost(MainWindow& w, const WindowScreenHost& screens,
                      std::function<void(Ctl)> click)
      : w_(w), screens_(screens), click_(std::move(click)) {}
  LifeTexts life_texts() const override;
  QString mode_caption() const override { return w_.view().panel[Ctl::mode_button].caption; }
  QString biv_caption() const override { return w_.view().panel[Ctl::bivent_button].caption; }
  // Any nonzero value counts as ticked, not only 1.
  bool biv_ticked() const override { return w_.view().panel[Ctl::bivent_box].value != 0; }
  void open_picker(Param p) override;
  void update_screen() override { w_.update_screen(); }

 private:
  MainWindow& w_;
  const WindowScreenHost& screens_;
  std::function<void(Ctl)> click_;
};

class WindowStatsHost : public StatsHost {
 public:
  WindowStatsHost(MainWindow& w, PortIo& port, CommandLog& log, CommandEffects& fx,
                  ImplantFile& file)
      : w_(w), port_(port), log_(log), fx_(fx), file_(file) {}
  PortIo& port() override { return port_; }
  CommandLog& command_log() override { return log_; }
  CommandEffects& effects() override { return fx_; }
  void release_stat_button() override;
  std::optional<QByteArray> read_command_log(int record_length, QString& error) override;
  QString serial_label() const override { return w_.view().panel[Ctl::serial_label].caption; }
  // The main window's title without its pending-change mark: a printout is not pending.
  QString main_caption() const override {
    // Works on a copy, so the window keeps its own title. With base "Prog", changes "rate" and
    // title "Prog  * (rate)", the mark goes first, leaving "Prog (rate)", then the bracketed text,
    // leaving "Prog".
    QString t = w_.view().caption;
    const QString base = w_.view().caption_base, mark = QStringLiteral("  *");
    // The mark is looked for only directly behind the base, at position base.size(), so an
    // asterisk elsewhere in the title survives.
    if (t.startsWith(base) && t.mid(base.size(), mark.size()) == mark) t.remove(base.size(), mark.size());
    const QString made = screen_changes_text(w_.state());
    // Without the empty test, a state with no changes would have a literal " ()" cut out of the
    // title.
    if (!made.isEmpty()) t.remove(QStringLiteral(" (") + made + QStringLiteral(")"));
    return t;
  }
  QSize main_window_size() const override { return w_.size(); }

 private:
  MainWindow& w_;
  PortIo& port_;
  CommandLog& log_;
  CommandEffects& fx_;
  // Borrowed from the application, whereas ViewedLogStatsHost holds an ImplantFile of its own.
  ImplantFile& file_;
};

// A viewed log's statistics: the log's own file, read-only, for the log's implant (`log`, its
// base path kept); the log's serial and family caption on the page. It is never asked to send:
// the window offers no command for a viewed log (the link and log are the application's only so
// that the interface is whole).
class ViewedLogStatsHost : public StatsHost {
 public:
  // The log's state and texts are taken by value and moved in, so the caller need not keep them.
  // Only `app` must stay alive for as long as this host.
  ViewedLogStatsHost(StatsHost& app, ProgramState log, QString serial_text, QString caption,
                     QString viewed_log)
      : app_(app),
        log_(std::move(log)),
        serial_text_(std::move(serial_text)),
        caption_(std::move(caption)),
        viewed_log_(std::move(viewed_log)) {}
  PortIo& port() override { return app_.port(); }
  CommandLog& command_log() override { return app_.command_log(); }
  CommandEffects& effects() override { return app_.effects(); }
  // Not passed on to app_, unlike the port and size calls, so a viewed log leaves the main
  // window's button as it stands.
  void release_stat_button() override {}
  std::optional<QByteArray> read_command_log(int record_length, QString& error) override;
  QString serial_label() const override { return serial_text_; }
  QString main_caption() const override { return caption_; }
  QSize main_window_size() const override { return app_.main_window_size(); }
  QString viewed_log() const override { return viewed_log_; }

 private:
  StatsHost& app_;
  ProgramState log_;
  ImplantFile file_;
  QString serial_text_, caption_, viewed_log_;
};

#include "threshold/row_buttons.h"
#include "threshold/threshold_host.h"

// What the threshold test asks of the main window.
class WindowThresholdHost : public ThresholdHost {
 public:
  struct App {
    // Asked for through a function, so this host stores no window pointer that could go stale.
    std::function<ThresholdWindow*()> window;
    // Called without a test, so it must be set.
    std::function<void()> start_threshold_recording;
    // Opens a value picker (owned by the main window or the threshold window); returns it.
    std::function<QWidget*(const pickers::OpenRequest&, double, double, QWidget*)> open_picker;
    std::function<void()> upper_rate;  // upper_rate_button.Click
  };
  WindowThresholdHost(MainWindow& w, App app) : w_(w), app_(std::move(app)) {}
  QString main_caption(std::string_view button) const override;
  void close_window() override;
  void enable_main_window() override { w_.setEnabled(true); }
  bool is_closing() const override { return w_.state().is_closing; }
  // Sets only the flag in the view; this call itself asks for no redraw.
  void enable_ecg_off() override { w_.view().cmds[u"ecgoff"].enabled = true; }
  // Passes no intervals, so the result rests on what show_intervals does without arguments;
  // changing that changes this too.
  void zero_interval_labels() override { w_.show_intervals(); }
  void start_threshold_recording() override { app_.start_threshold_recording(); }
  void open_picker(const PickerRequest& request) override;
  void show_test_window() override;

 private:
  MainWindow& w_;
  App app_;
};
