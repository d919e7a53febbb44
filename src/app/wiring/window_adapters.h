#pragma once
// The main window seen by the other subsystems: each adapter implements one subsystem's effects
// interface over the window, the billboard and the splash window.

#include <QPointer>
#include <array>
#include <functional>

#include "link/command_log.h"
#include "link/link_effects.h"
#include "link/receive_event.h"
#include "link/ui/billboard.h"
#include "link/ui/message_box_window.h"
#include "link/ui/splash_window.h"
#include "logs/command_log_writer.h"
#include "mainwin/main_window.h"
#include "pickers/implant_in_hand.h"
#include "screens/screen_host.h"
#include "threshold/ui/threshold_window.h"

// Tools entries, longevity texts, layout values and check-box clicks for the family screens.
class WindowScreenHost : public ScreenHost {
 public:
  // `check_box` runs a check box's click handler (the parameter panel's).
  WindowScreenHost(MainWindow& w, std::function<void(Ctl)> check_box)
      : w_(w), check_box_(std::move(check_box)) {}
  void set_menu_visible(MenuEntry entry, bool visible) override;
  void set_menu_checked(MenuEntry entry, bool checked) override;
  void set_longevity_text(LifeText which, const QString& text) override;
  const LayoutValues& layout() const override { return w_.view().lay; }
  void check_box_changed(Ctl box) override;

  const QString& longevity_text(LifeText which) const {
    return life_[static_cast<std::size_t>(which)];
  }

 private:
  MainWindow& w_;
  std::function<void(Ctl)> check_box_;
  std::array<QString, 7> life_{};
};

class WindowLinkEffects : public LinkEffects {
 public:
  WindowLinkEffects(MainWindow& w, Billboard& bb, std::function<SplashWindow*()> splash)
      : w_(w), bb_(bb), splash_(std::move(splash)) {}
  void show_billboard(const QString& text) override { bb_.show_text(text); }
  void start_billboard_close_timer() override { bb_.start_close_timer(); }
  void show_gain(int gain) override { w_.show_gain(gain); }
  void unload_billboard() override { bb_.unload(); }
  bool splash_visible() const override;
  void unload_splash() override;
  void enable_parameter_panel() override;
  void enable_ecg_recording() override;
  void when_no_box(std::function<void()> task) override;
  void release_toolbar_buttons() override;
  bool threshold_window_loaded() const override { return threshold && threshold(); }
  void unload_threshold_window() override;
  void clear_marker_on() override { w_.state().marker_on = false; }
  void commands_off_interrogate_on() override { w_.set_command_states(false, true); }
  void disable_ecg_recording() override;
  void clear_ecg_recording() override {
    w_.state().ecg_rec_on = false;
    w_.state().ecg_rec_implant.reset();
  }
  void end_recordings() override {
    if (end_recording) end_recording();
  }
  void stream_ended() override {
    if (end_stream) end_stream();
  }
  bool main_window_visible() const override { return w_.isVisible(); }
  void show_main_window() override { w_.show(); }
  void release_threshold_button() override;
  void restart_threshold_test() override;
  void end_threshold_test() override;

  // The open threshold window, if any.
  std::function<ThresholdWindow*()> threshold;
  // Ends the marker and threshold logs' recordings (files closed and unlocked, the strip's
  // notice gone).
  std::function<void()> end_recording;
  // Clears the readings the stream left (heart rate, interval captions) and shows them.
  std::function<void()> end_stream;

 private:
  MainWindow& w_;
  Billboard& bb_;
  std::function<SplashWindow*()> splash_;
};

// What the receive event does to the windows. The watchdog and timers belong to the supervisor.
class WindowReceiveEffects : public ReceiveEffects {
 public:
  struct Link {
    std::function<void()> stop_watchdog;
    std::function<void(int)> start_watchdog;
    std::function<void(int)> set_receive_threshold;
    std::function<void()> start_trouble_timer;
    // Draw_ECG and the automatic threshold step.
    std::function<void(const Frame&, const Frame&)> draw_ecg;
    std::function<void()> feed_threshold_test;
    // Shows and logs an error of the receive event (from the event loop, not inside it).
    std::function<void(const QString&)> report_error;
    std::function<void()> stream_gap;
    // The main window shows a viewed log.
    std::function<bool()> log_view_shown;
    // The read the interface's urgent result asks for, owed until the gate frees.
    std::function<void(int)> urgent_result;
    // Temporary pacing runs; its window closed (which ends a running pacing first).
    std::function<bool()> temp_pacing_runs;
    std::function<void()> close_temp_pacing;
  };
  WindowReceiveEffects(MainWindow& w, Billboard& bb, MessageBoxWindow& box, CommandLog& log,
                       LinkEffects& link_fx, Link link)
      : w_(w), bb_(bb), box_(box), log_(log), link_fx_(link_fx), link_(std::move(link)) {}

  void stop_watchdog() override { link_.stop_watchdog(); }
  void start_watchdog(int ms) override { link_.start_watchdog(ms); }
  void stream_gap() override {
    if (link_.stream_gap) link_.stream_gap();
  }
  void set_receive_threshold(int bytes) override { link_.set_receive_threshold(bytes); }
  void start_trouble_timer() override { link_.start_trouble_timer(); }
  void draw_ecg(const Frame& packet, const Frame& marker) override;
  void feed_threshold_test() override {
    if (link_.feed_threshold_test) link_.feed_threshold_test();
  }
  bool message_box_visible() const override { return box_.visible(); }
  void press_message_box_first_button() override { box_.press_first_button(); }
  void close_message_box_unanswered() override { box_.close_unanswered(); }
  bool message_box_retry_changes_implant() const override { return box_.retry_changes_implant(); }
  bool message_box_about_closing() const override { return box_.about_closing(); }
  bool message_box_question() const override { return box_.question_open(); }
  bool interrogate_enabled() const override;
  void run_interrogate() override;
  void run_urgent_read(int entry) override;
  void run_interrogate_after_command() override;
  void run_program_after_command() override;
  void interrogate_key_not_taken() override { key_not_taken(QStringLiteral("Interrogate")); }
  void program_key_not_taken() override { key_not_taken(QStringLiteral("Program")); }
  bool log_view_shown() const override { return link_.log_view_shown && link_.log_view_shown(); }
  void program_key_in_view() override;
  bool temp_pacing_runs() const override { return link_.temp_pacing_runs && link_.temp_pacing_runs(); }
  void end_temp_pacing_and_interrogate() override;
  void program_key_during_pacing() override;
  bool program_enabled() const override;
  void run_program() override;
  // Whether a wand's Program key held back (under a box or dialog, or until a command ended)
  // still stands when its turn comes: no urgent call is owed or has started since the press, and
  // the implant in hand and its values are those it was pressed over.
  bool program_key_stands(const ImplantInHand& pressed_over, int urgent_calls_at_press) const;
  // Whether a wand's Interrogate key held back still stands when its turn comes: no urgent call
  // is owed or has started since the press.
  bool interrogate_key_stands(int urgent_calls_at_press) const;
  void marker_stopped_by_interface() override;
  void show_billboard_result(const QString& text) override { bb_.show_result(text); }
  void show_log_entry(const QString& log_msg, int log_rec_type, bool is_err_entry) override;
  void show_plus_log_entry(const QString& log_msg, int log_rec_type_n, bool is_err_entry) override;
  void report_error(const QString& what) override;
  // A wand key's Interrogate or Program waits to run (a box or dialog was open when it came).
  bool key_command_owed() const { return key_commands_owed_ > 0; }
  // Besides, one waits for the command whose box it closed to end.
  bool key_command_waits() const { return key_command_owed() || interrogation_owed_ || program_owed_; }

 private:
  MainWindow& w_;
  Billboard& bb_;
  MessageBoxWindow& box_;
  CommandLog& log_;
  LinkEffects& link_fx_;
  Link link_;
  // A wand key's interrogation waits for the command whose box it closed.
  bool interrogation_owed_ = false;
  bool program_owed_ = false;
  int key_commands_owed_ = 0;
  // Defers a wand key's command, counted while it waits.
  void defer_key_command(std::function<void()> command);
  // Runs `task` once the command that holds the exchange has ended and no box loop runs.
  void after_command(std::function<void()> task);
  // The box that says a wand key was not taken during a threshold test is open or due.
  void key_not_taken(const QString& key);
  // Tells `text` once the receive event is over; one such notice at a time.
  void key_notice(const QString& text);
  bool key_notice_owed_ = false;
};

// The command-log writer's window side.
class WindowLogEffects : public CommandLogEffects {
 public:
  WindowLogEffects(Billboard*& bb, std::function<void()> init_ecg)
      : bb_(bb), init_ecg_(std::move(init_ecg)) {}
  void raise_billboard() override {
    if (bb_ && bb_->isVisible()) bb_->raise();
  }
  void init_ecg() override {
    if (init_ecg_) init_ecg_();
  }
  QString longevity_text(ProgramState& st) override {
    return longevity ? longevity(st) : CommandLogEffects::longevity_text(st);
  }
  // The longevity estimate of the implant in hand, as a freshly loaded longevity window shows it.
  std::function<QString(ProgramState&)> longevity;

 private:
  Billboard*& bb_;
  std::function<void()> init_ecg_;
};

#include "link/command_effects.h"

// What the implant commands do to the windows.
class WindowCommandEffects : public CommandEffects {
 public:
  struct Link {
    std::function<void()> stop_watchdog;
    std::function<void(int)> start_watchdog;
    std::function<void()> link_lost;
    // A text added to the log list (the recovery timer's impedance time-out).
    std::function<void(const QString&)> add_log_row;
    std::function<void()> toggle_marker;  // tbmark.Click
    std::function<void()> unload_temp_pacing;
    std::function<void()> show_temp_pacing;
  };
  WindowCommandEffects(MainWindow& w, Billboard& bb, Link link);

  void show_billboard(const QString& text) override { bb_.show_text(text); }
  void start_billboard_close_timer() override { bb_.start_close_timer(); }
  bool billboard_visible() const override { return bb_.isVisible(); }
  void but_stat(bool general, bool interrogate) override {
    w_.set_command_states(general, interrogate);
  }
  void highlight_command_button(CommandButton button) override;
  void clear_button_states(CommandButton button) override;
  void unload_threshold_window() override {
    if (ThresholdWindow* t = threshold ? threshold() : nullptr) t->close();
  }
  std::optional<SetAsideEdits> unload_threshold_window_edits_aside() override;
  std::function<ThresholdWindow*()> threshold;
  std::function<void()> end_temp_pacing;
  void end_owed_temp_pacing() override {
    if (end_temp_pacing) end_temp_pacing();
  }
  void unload_temp_pacing_window() override {
    if (link_.unload_temp_pacing) link_.unload_temp_pacing();
  }
  bool temporary_button_pressed() const override;
  void show_temp_pacing_window() override {
    if (link_.show_temp_pacing) link_.show_temp_pacing();
  }
  void unload_active_form() override {}
  bool marker_stream_on() const override { return w_.state().marker_on; }
  void toggle_marker_stream() override {
    if (link_.toggle_marker) link_.toggle_marker();
  }
  void update_screen() override { w_.update_screen(); }
  void chk_model_menu() override { w_.chk_model_menu(); }
  void set_mri_menu_checked(bool checked) override;
  void show_activity_entry() override;
  void blank_para() override;
  void show_unknown_model() override;
  void show_wuno_label() override;
  bool main_window_visible() const override { return w_.isVisible(); }
  void set_main_window_visible(bool visible) override { w_.setVisible(visible); }
  void maximise_main_window() override;
  QString serial_label() const override { return w_.view().panel[Ctl::serial_label].caption; }
  void start_recovery_timer(int interval_ms) override;
  void stop_recovery_timer() override { timer2_.stop(); }
  QString field_value_caption(int field, double value) override;
  void stop_watchdog() override { link_.stop_watchdog(); }
  void start_watchdog(int interval_ms) override { link_.start_watchdog(interval_ms); }
  void link_lost() override { link_.link_lost(); }

 private:
  void timer2_fired();

  MainWindow& w_;
  Billboard& bb_;
  Link link_;
  QTimer timer2_;
};

#include "panel/panel_actions.h"
#include "panel/panel_picker_host.h"
#include "pickers/ui/picker_windows.h"

// What the parameter panel's handlers ask of the main window and the picker windows.
class WindowPanelActions : public panel::PanelActions {
 public:
  WindowPanelActions(MainWindow& w, std::function<pickers::PickerWindows&()> pickers)
      : w_(w), pickers_(std::move(pickers)) {}
  // The window moved the highlight before it handed the click on.
  void chk_active_ctrl() override {}
  void open_picker(const pickers::OpenRequest& req, double left, double top) override;
  void unload_picker(pickers::PickerKind kind) override { pickers_().close(kind); }
  void open_options(double left, double top) override;
  void update_screen() override { w_.update_screen(); }
  double toolbar_height_px() const override { return w_.client_top_px(); }
  std::string text(int n) const override;
  void adjust_at_nit() override;

 private:
  MainWindow& w_;
  std::function<pickers::PickerWindows&()> pickers_;
};

// The pickers' effects on the main window: the panel's opener marks, then a repaint.
class WindowPickerHost : public panel::PanelPickerHost {
 public:
  explicit WindowPickerHost(MainWindow& w) : PanelPickerHost(w.view().panel, &w.state()), w_(w) {}
  void update_screen() override {
    w_.update_screen();
    // A value picked in either window shows in the threshold window's row, which is what the
    // test sends.
    refresh_threshold_grid();
  }
  std::string text(int n) const override;
  void clear_opener(std::string_view name) override;
  void set_opener_highlighted(std::string_view name) override;
  void set_opener_caption(std::string_view name, const std::string& caption) override;
  void set_opener_blue(std::string_view name) override;
  bool is_closing() const override { return w_.state().is_closing; }
  bool threshold_visible() const override {
    ThresholdWindow* t = threshold ? threshold() : nullptr;
    return t && t->isVisible();
  }
  void refresh_threshold_grid() override {
    // The picker has shown its choice (and its rule box) in the main window already.
    if (ThresholdWindow* t = threshold ? threshold() : nullptr) t->refresh_row(true);
  }
  void clear_threshold_button(std::string_view name) override;
  void recalc_longevity() override {
    if (longevity) longevity();
  }
  void set_temp_rate_caption(const std::string& caption) override {
    if (temp_rate_caption) temp_rate_caption(QString::fromStdString(caption));
  }
  std::function<ThresholdWindow*()> threshold;
  // The open longevity window's estimate; the open temporary pacing window's rate caption.
  std::function<void()> longevity;
  std::function<void(const QString&)> temp_rate_caption;

 private:
  MainWindow& w_;
};
