#pragma once
// The main window: menus, toolbar, status bar, the parameter panel, the command buttons and the
// log grid, rendered from the headless MainView. Its load, first activation, display update and
// exit run the headless routines; the commands and the other subsystems are handed in as
// handlers and services, so the window holds no rule of its own.

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/program_state.h"
#include "link/port_io.h"
#include "mainwin/core/active_control.h"
#include "mainwin/core/display_update.h"
#include "mainwin/core/exit_flow.h"
#include "mainwin/core/main_lifecycle.h"
#include "mainwin/ecg_frames.h"
#include "models/model_select.h"

class FlatButton;
class OnePress;
class ParamPanel;
class QAction;
class QLabel;
class QMenu;
class QTableView;
class QToolBar;
class QFrame;

class MainWindow : public QMainWindow,
                   public DisplayServices,
                   public StartupEffects,
                   public ExitEffects,
                   public ModelSelectHooks {
  Q_OBJECT

 public:
  // What the menus, the toolbar and the command buttons start (empty: nothing happens).
  struct Handlers {
    std::function<void()> interrogate, program, cancel, urgent, marker, statistics, impedance,
        temporary, threshold, life, ecg_record, patient_info, open_patient_info, reset, activity,
        interface_version, set_date_time, implant_data, open_command_log, print_command_log,
        open_ecg_log, open_threshold_log;
    // Toolbar button 17: the patient report, modal, centred on the main window.
    std::function<void()> patient_report;
  };
  // The other subsystems' parts of the display update, the start-up and the exit.
  struct Services {
    std::function<void(std::string_view)> family_screen;
    std::function<void()> rule_check;  // empty: the command states follow the serial label
    std::function<std::optional<QString>()> patient_name;
    std::function<void()> init_ecg;
    std::function<void()> list_command_log;
    std::function<void()> start_interface_search;
    std::function<void()> enable_watchdog;
    std::function<QStringList()> create_folders;
    std::function<bool()> marker_running;
    std::function<bool()> stop_marker_stream;
    std::function<void(const QString&)> billboard_closing;  // empty: a 1 s timer stands in
    std::function<void()> unload_windows;
    std::function<bool()> close_report;  // empty: no report to close
    std::function<bool()> report_holds_typed_data;  // empty: none does
    std::function<bool()> offer_kept_typed_data;  // empty: nothing is kept
    // Ends a running threshold test and temporary pacing through their windows (closing them),
    // and tries an end the implant in hand still owes; false: not taken, the program stays open.
    std::function<bool()> end_running_tests;
    std::function<bool()> threshold_test_running;
    std::function<void()> close_port;
    std::function<void()> clear_log_grid;  // empty: the plain grid is cleared
    // The Models menu choice's own command log (serial 65535), listed.
    std::function<void()> load_offline_log;
    // Program (button, toolbar button 3, Tools entry) is offered only while this holds.
    std::function<bool()> program_allowed;
    // A check box of the panel was clicked (its value already set); true when handled.
    std::function<bool(Ctl)> check_box_clicked;
    // A parameter button was clicked (after the highlight moved to it), or the mouse went down
    // in it at x, y (twips of the button).
    std::function<void(Ctl)> panel_clicked;
    // True for a parameter button whose click leaves the highlight where it is (the openers of
    // the options dialog).
    std::function<bool(Ctl)> keeps_highlight;
    std::function<void(Ctl, double, double)> panel_mouse_down;
    // The longevity window reloads when it is open and a family is chosen from the menu.
    std::function<void()> reload_longevity;
    // A change of family from the Models menu: the marker stream or ECG recording of the implant
    // before goes off, and the windows that belonged to it close.
    std::function<void()> end_stream_and_recording;
    std::function<void()> close_implant_windows;
    // ecg_size_button.Click: the strip over the lower half of the panel or below it.
    std::function<void()> toggle_strip_size;
    // ecgGain.Click and ecgSldr.Click with the slider's new position.
    std::function<void(int)> gain_slider, level_slider;
    // The commands just shown: the other open windows offer their implant commands alike.
    std::function<void()> commands_shown;
    // The end of every display update: the open windows derived from the panel follow it.
    std::function<void()> set_up_open_windows;
    // A viewed log is shown: Cancel closes it, whatever state the implant in hand is in.
    std::function<bool()> view_shown;
  };

  explicit MainWindow(ProgramState& st, QWidget* parent = nullptr);
  ~MainWindow() override;

  ProgramState& state() { return st_; }
  MainView& view() { return view_; }
  ActiveState& active() { return active_; }
  Handlers& handlers() { return handlers_; }
  Services& services() { return services_; }
  void set_port(PortIo* port) { port_ = port; }

  // load: start values, layout, folders, the start-up timer.
  void load();
  // activate_main: the set-up of the first activation.
  void activate_main();
  // The display update, then the window brought in line with the view.
  void update_screen();
  void refresh();
  // but_stat on the view, then the window refreshed.
  void set_command_states(bool enable, bool enable_interrogate);
  // A command moves the highlight to its own button (Interrogate, Program, Cancel), then clears
  // the button's selected and highlighted states.
  void highlight_command(Ctl button);
  void clear_command_button_states(Ctl button);
  // A click into the log grid: the highlight leaves the last parameter button.
  void grid_clicked();
  // A click on the live strip: the highlight leaves the last parameter button, nothing else.
  void strip_clicked();
  // A secondary window was just shown modeless (a value picker): it is remembered, and the one
  // remembered before is closed when it is another one.
  void set_active_window(QWidget* window);
  // A program box was just answered: the main window's next activation is the box handing the
  // focus back, not the user coming back, so the secondary window stays open.
  void box_answered() { box_answered_at_press_ = presses_; }
  // Screen position of the top of the area below the toolbar, pixels (pickers open from it).
  double client_top_px() const;
  // Height of the area between the toolbar and the status bar, pixels.
  int client_height_px() const;
  // Puts every area where the view's geometry says (after the strip moved).
  void place_widgets();
  FlatButton* freeze_button() const { return ecg_->freeze; }
  // The ECG settings and interval frames beside the strip.
  const EcgFrames& ecg_frames() const { return *ecg_; }
  // A gain reply was handled: the gain figure shows it, the level slider is back at 0.
  void show_gain(int gain);
  // After a packet: the interval labels and the heart rate.
  void show_ecg_readings(const QString& heart_rate, bool beat);
  // atrial_interval_text, ventricular_interval_text and av_interval_text show their captions.
  void show_intervals();
  FlatButton* size_button() const { return size_button_; }
  // FREZ1.Click: the live strip stops or resumes scrolling.
  void freeze_clicked();
  void chk_model_menu();
  // The Models menu entry chosen (mod0.Click); refused while an implant command runs, whose
  // exchange belongs to the family in hand.
  void choose_model(int index);
  // The billboard's timer found the exit pending: close again.
  void close_pending_exit();

  // For tests and the application.
  QAction* action(const QString& name) const { return actions_.value(name); }
  ParamPanel* panel() const { return panel_; }
  QTableView* log_grid() const { return list1_; }
  // The log subsystem's grid takes the place of the plain one (the window owns it).
  void set_log_grid(QTableView* grid);
  // The live strip's widget takes the place of the blank picture (the window owns it).
  void set_strip_widget(QWidget* strip);
  QWidget* strip_widget() const { return strip_; }
  // The pacemaker information panel's text.
  void set_pacer_info(const QString& text);
  QLabel* status_panel(int n) const { return status_[n - 1]; }
  FlatButton* command_button(Ctl c) const;
  QMenu* tools_menu() const { return tools_; }
  QMenu* log_menu() const { return slog_; }
  QMenu* models_menu() const { return models_; }

  // DisplayServices
  void run_family_screen(std::string_view screen) override;
  void check_rules() override;
  std::optional<QString> patient_name() override;
  bool main_visible() const override { return isVisible(); }
  void show_main() override;
  void set_up_open_windows() override;
  // StartupEffects
  void init_ecg() override;
  void list_command_log() override;
  void start_interface_search() override;
  void focus_main() override;
  void enable_watchdog() override;
  // ExitEffects
  bool marker_running() const override;
  bool switch_marker_off() override;
  bool write_port(const std::vector<std::uint8_t>& bytes) override;
  bool port_open() const override;
  void close_port() override;
  void show_billboard_closing(const QString& text) override;
  void open_report() override;
  void unload_all() override;
  bool close_report() override;
  bool report_holds_typed_data() const override;
  bool offer_kept_typed_data() override;
  bool end_running_tests() override;
  // ModelSelectHooks
  void stop_marker_stream() override;
  void close_implant_windows() override;
  void clear_panel_and_log_grid() override;
  void show_no_implant() override;
  void move_menu_tick(int from, int to) override;
  void cancel(ProgramState& st) override;
  void reset_pacer_info() override;
  void load_offline_log(int model_code, int record_length) override;
  void reload_longevity() override;

 protected:
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void watch_strip_clicks(QWidget* strip);

 signals:
  // The exit has completed: the application ends.
  void closed();

 private:
  TextLookup text() const;
  // A click on a parameter button or a check box of the panel: the clinician's choice.
  void panel_choice(Ctl c);
  void check_box_choice(Ctl c, int value);
  void build_menus();
  void build_toolbar();
  void fit_toolbar(int width);
  int toolbar_width() const;
  void build_status_bar();
  void show_lock_keys();
  void build_central();
  void toolbar_clicked(int index);
  void gain_slider_moved(int position);
  // Runs a command's handler. One press, one command: a press that arrives while the same
  // handler still runs (its exchange waits, or its first box is open) is dropped.
  void run(const std::function<void()>& handler);
  // Urgent's handler sorts its own presses (a press while its call waits on its own box asks for
  // the set again): every press reaches it.
  void run_urgent();
  // One press, one command on `button`: a press while a command runs, or as the next click of a
  // double or triple click, starts nothing, however fast the first click's command was.
  OnePress* one_press(QObject* button);
  // The same rule on the toolbar's buttons that start a command (nullptr: none for this one).
  OnePress* toolbar_press(int index, QWidget* button);
  void status_bar_clicked();
  // as_legend and ecgExt: the settings frame hides until the next layout pass.
  void hide_ecg_settings();
  void clear_log_grid();
  WinId window_id(QWidget* window);

  ProgramState& st_;
  MainView view_;
  ActiveState active_;
  Handlers handlers_;
  Services services_;
  PortIo* port_ = nullptr;

  QWidget* central_ = nullptr;
  ParamPanel* panel_ = nullptr;
  QTableView* list1_ = nullptr;
  QWidget* strip_ = nullptr;
  QFrame* pacer_frame_ = nullptr;
  QLabel* pacer_info_ = nullptr;
  // Over the parameter panel while no implant is in hand after another was named and not read.
  QLabel* unread_notice_ = nullptr;
  std::array<FlatButton*, 3> command_buttons_{};
  std::unique_ptr<EcgFrames> ecg_;
  FlatButton* size_button_ = nullptr;  // ecg_size_button
  std::array<QLabel*, 6> status_{};
  QToolBar* tb1_ = nullptr;
  QMenu* tools_ = nullptr;
  QMenu* slog_ = nullptr;
  QMenu* models_ = nullptr;
  QHash<QString, QAction*> actions_;
  std::vector<QPointer<QWidget>> windows_;  // secondary windows by WinId

  QTimer timer1_;  // first command states, 100 ms after load
  QTimer clock_;   // status bar clock
  int presses_ = 0;          // mouse presses inside the window so far
  int screens_running_ = 0;  // family screens under way (a box they tick updates inside them)
  int opened_at_press_ = -1;  // presses_ when the remembered secondary window was shown
  int box_answered_at_press_ = -1;  // presses_ when a program box was last answered
  bool loaded_ = false;
  bool closed_ = false;
  // The handlers running now (a press arrives in the nested loop of the one before).
  std::vector<const std::function<void()>*> running_handlers_;
};
