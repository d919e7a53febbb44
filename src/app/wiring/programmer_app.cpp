#include "app/wiring/programmer_app.h"

#include <QCoreApplication>
#include <QTimer>
#include <QDebug>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolBar>
#include <QTimer>

#include "app/wiring/chosen_file.h"
#include "app/wiring/ecg_adapters.h"
#include "app/wiring/implant_panel.h"
#include "app/wiring/tool_adapters.h"
#include "app/wiring/waiting_boxes.h"
#include "app/wiring/window_adapters.h"
#include "common/box_origin.h"
#include "common/diagnostics.h"
#include "common/families.h"
#include "common/lang_strings.h"
#include "ecg/ecg_recording.h"
#include "ecg/ecg_settings.h"
#include "ecg/marker_toggle.h"
#include "ecg/ui/recording_opener.h"
#include "logs/file_access.h"
#include "link/exchange_gate.h"
#include "link/interrogation.h"
#include "link/link_timeouts.h"
#include "link/programming.h"
#include "link/reset_activity.h"
#include "common/ui/blocking_windows.h"
#include "common/ui/fit_screen.h"
#include "link/owed_changes.h"
#include "link/owed_end_read.h"
#include "link/owed_pacing_end.h"
#include "link/owed_urgent_entries.h"
#include "link/urgent_first.h"
#include "link/urgent_marker_off.h"
#include "link/urgent_programming.h"
#include "logs/command_log_format.h"
#include "logs/family_log.h"
#include "logs/log_list_events.h"
#include "logs/log_loader.h"
#include "logs/log_paths.h"
#include "logs/log_print.h"
#include "logs/pacer_info.h"
#include "logs/ui/log_list_view.h"
#include "logs/ui/log_ui_services.h"
#include "mainwin/core/display_update.h"
#include "mainwin/core/main_lifecycle.h"
#include "common/numbers.h"
#include "mainwin/param_panel.h"
#include "models/identification.h"
#include "models/model_family.h"
#include "panel/panel_controls.h"
#include "panel/picker_rules.h"
#include "pickers/ui/picker_windows.h"
#include "rules/rule_check.h"
#include "screens/family_screen.h"
#include "screens/group_toggles.h"
#include "threshold/ui/show_thr_form.h"
#include "common/owed_store.h"
#include "common/owed_temp_pacing.h"
#include "common/owed_threshold_end.h"
#include "common/message_box.h"
#include "threshold/threshold_run.h"
#include "tools/impedance_command.h"

namespace {

// While a rule check runs, the text of its report box (the first box it asks) is kept, as the
// box shows it, until the box is closed: a later check knows the box as the report of a set
// gone.
class RuleReportNoted : public MessageBoxService {
 public:
  explicit RuleReportNoted(QStringList& up) : inner_(&message_box()), up_(up) { set_message_box(this); }
  ~RuleReportNoted() override { set_message_box(inner_); }
  RuleReportNoted(const RuleReportNoted&) = delete;
  RuleReportNoted& operator=(const RuleReportNoted&) = delete;

  int ask(const MessageRequest& request) override {
    if (asked_) return inner_->ask(request);
    asked_ = true;
    QString shown = QString::fromStdString(request.text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    up_.append(shown);
    const int answer = inner_->ask(request);
    up_.removeOne(shown);
    return answer;
  }

 private:
  MessageBoxService* inner_;
  QStringList& up_;
  bool asked_ = false;
};

constexpr int kPatientRecordLen = 572;
constexpr int kPatientNameLen = 20;
constexpr int kTextError = 130;

// An open window comes to the front; false when none is open.
bool bring_to_front(QWidget* window) {
  if (!window || !window->isVisible()) return false;
  window->raise();
  window->activateWindow();
  return true;
}

// A message box is a nested event loop: while an exchange asks it, the exchange waits. Once
// answered, the box hands the focus back to the main window, which is told so.
// A box asked from an event inside an exchange's wait never opens there (its loop would hold the
// wait, and the reply, until answered): a choice's box is put off with its choice, a display
// update's report is held; so is a display update's report while an urgent call runs, which no
// box may hold (common/box_origin.h, waiting_boxes.h).
class GatedMessageBox : public MessageBoxService {
 public:
  GatedMessageBox(MessageBoxService& box, CommandState& gate, MainWindow& w, WaitingBoxes& waiting,
                  std::function<bool()> urgent_running, std::function<bool()> checking_rules)
      : box_(box),
        gate_(gate),
        w_(w),
        waiting_(waiting),
        urgent_running_(std::move(urgent_running)),
        checking_rules_(std::move(checking_rules)) {}
  int ask(const MessageRequest& request) override {
    if (puts_off(request)) return 0;  // as a box closed unanswered
    const ExchangeWait waiting(&gate_);
    const int answer = box_.ask(request);
    w_.box_answered();
    return answer;
  }

 private:
  bool puts_off(const MessageRequest& r) {
    const bool in_wait = exchange_waiting(gate_);
    const bool report = r.button2.empty() && !r.about_closing;
    if (box_origin::in_display_update() && report && (in_wait || urgent_running_())) {
      waiting_.hold(r, checking_rules_());
      return true;
    }
    if (!in_wait || !box_origin::in_choice()) return false;
    // The choice goes as a box closed without its OK takes it, whole, and is made again later;
    // a second box of the same choice goes with it.
    if (auto again = box_origin::put_off_choice()) waiting_.put_off(std::move(again));
    return true;
  }

  MessageBoxService& box_;
  CommandState& gate_;
  MainWindow& w_;
  WaitingBoxes& waiting_;
  std::function<bool()> urgent_running_;
  std::function<bool()> checking_rules_;
};

const char* end_name(CommandEnd e) {
  switch (e) {
    case CommandEnd::Done: return "done";
    case CommandEnd::Failed: return "failed";
    case CommandEnd::Busy: return "refused, another exchange waits";
    case CommandEnd::NotAllowed: return "not allowed for this implant";
    case CommandEnd::LocalError: return "local error";
    case CommandEnd::LinkLost: return "link lost";
  }
  return "?";
}

}  // namespace

std::optional<QString> read_patient_name(ProgramState& st, ImplantFile& file) {
  // Another implant is under the wand and was not read: the implant before is out of hand, and
  // its patient is not the one there.
  if (st.in_hand_ended_by) return std::nullopt;
  if (!file.open_log_file(st, kPatientDataExt, kPatientRecordLen, st.is_log_chosen,
                          FileUse::read))
    return std::nullopt;
  std::optional<QString> name;
  // The name is the record's first field: a record cut short still has it.
  const QByteArray field = file.read_bytes(0, kPatientNameLen);
  if (field.size() == kPatientNameLen) name = read_text_field(field, 0);
  file.close();
  // A record without a name (a report saved with the name box empty) names nobody.
  if (name && name->trimmed().isEmpty()) return std::nullopt;
  return name;
}

// The log list's events, on the main window.
class AppListHooks : public LogListHooks {
 public:
  AppListHooks(MainWindow& w, std::function<void()> statistics)
      : w_(w), statistics_(std::move(statistics)) {}
  // The statistics window of the implant's family; it replays the log's statistics entries.
  void show_statistics(bool /*plus*/) override { statistics_(); }
  void close_recording_viewer() override {
    if (close_viewer) close_viewer();
  }
  std::function<void()> close_viewer;
  void chk_active_ctrl() override { w_.grid_clicked(); }

 private:
  MainWindow& w_;
  std::function<void()> statistics_;
};

// The rule check's command states, applied to the main window.
class WindowRuleSink : public rules::CommandStateSink {
 public:
  explicit WindowRuleSink(MainWindow& w) : w_(w) {}
  void but_stat(bool enable, bool enable_interrogate) override {
    ::but_stat(w_.view().panel, w_.view().cmds, enable, enable_interrogate);
  }

 private:
  MainWindow& w_;
};

// The log loader's window side.
class AppLogHooks : public LogLoaderHooks {
 public:
  void leave_implant() override {
    if (leave) leave();
  }
  void show_view(LogView&) override {
    if (show) show();
  }
  void show_statistics(const LogView& view) override {
    if (statistics) statistics(view);
  }
  std::function<void()> leave;
  std::function<void()> show;
  std::function<void(const LogView&)> statistics;
};

ProgrammerApp::ProgrammerApp(PortLister lister, QString splash_picture) {
  // A full disk or a file-size limit fails the write, which is reported; it never ends the
  // program.
  file_access::ignore_file_size_signal();
  window_ = std::make_unique<MainWindow>(st_);
  billboard_ = new Billboard(window_.get());
  box_.set_owner(window_.get());
  box_.set_billboard(billboard_);
  box_.set_before_show([this] {
    // What a question is about is on screen before it is asked: the main window shows the view
    // as it stands now (new values, red marks), not as the last finished update left it.
    window_->refresh();
    // While a box is open the receive event runs, so the wand's keys can answer it.
    if (link_.is_open()) link_.set_receive_threshold(kReceiveThreshold);
  });
  waiting_boxes_ = std::make_unique<WaitingBoxes>(WaitingBoxes::Now{
      [this] {
        return !st_.command_running && !st_.urgent_waits && !(urgent_ && urgent_->call_running()) &&
               blocking::loops_running() == 0;
      },
      [this] { return st_.implant_session; },
      [this] { return st_.urgent_calls; },
      [this] { return urgent_ && urgent_->call_running(); },
      [this] { return rule_checks_; },
  });
  gated_box_ = std::make_unique<GatedMessageBox>(
      box_, st_, *window_, *waiting_boxes_, [this] { return urgent_ && urgent_->call_running(); },
      [this] { return checking_rules_; });
  set_message_box(gated_box_.get());
  // Nothing opens inside an urgent call, owed or running: a dialog asked for meanwhile waits for
  // its end (or, where nothing can wait, is told once it has ended).
  blocking::set_dialog_hold(blocking::DialogHold{
      [this] { return st_.urgent_waits || (urgent_ && urgent_->call_running()); },
      [this](QObject* context, std::function<void()> again) {
        waiting_boxes_->put_off_dialog(context, std::move(again));
      },
      [this](const QString& text) {
        MessageRequest r;
        r.text = text.toStdString();
        r.icon = "info";
        waiting_boxes_->hold(r, false);
      }});
  link_.set_gate(&st_);
  // What implants were owed when the program last ended, closed or not, comes back with them.
  set_owed_folder(data_owed_folder());
  load_owed(st_);
  note_urgent_sets(st_);
  // A set an implant may hold whose taker no read confirmed (the program ended before the read
  // after it): told once, in a box of its own; the title says it while it stays owed.
  if (unconfirmed_sets_owed(st_))
    tell_when_idle([this] { return unconfirmed_sets_owed(st_) ? unconfirmed_sets_at_start_text(st_) : QString(); },
                   true);
  // What cannot be kept there is told once, in a box of its own.
  set_owed_write_failure_handler([this](const QString& text) { tell_when_idle([text] { return text; }, false); });

  MainWindow* w = window_.get();
  splash_ = std::make_unique<SplashWindow>(
      [w] {
        if (!w->isVisible()) w->showMaximized();
      },
      [this, w] {
        // The start-up states (commands off, Interrogate on), unless an exchange runs or an
        // interrogation has already offered the implant's commands.
        if (st_.command_running || w->view().panel[Ctl::program_button].enabled) return;
        w->set_command_states(false, true);
      },
      splash_picture.isEmpty() ? SplashWindow::picture_path() : splash_picture);
  billboard_->set_exit_handlers(
      [this] {
        const bool pending = st_.exit_pending;
        st_.exit_pending = false;
        return pending;
      },
      [w] { w->close(); });

  log_fx_ = std::make_unique<WindowLogEffects>(billboard_, [this] {
    if (strip_widget_) strip_widget_->setup(st_);
  });
  logs_ = std::make_unique<ImplantLogs>(*log_fx_);
  // Told after the exchange that named the files, never from inside it: a box opened in the
  // exchange's next reply wait would switch the receive event on, and the stream handler would
  // take that reply (an urgent set's, after the end of owed pacing named another implant's files).
  logs_->file.notice = [this](const QString& text) { tell_when_idle([text] { return text; }, false, "info"); };
  screen_host_ = std::make_unique<WindowScreenHost>(
      *w, [this](Ctl box) { panel_->check_box(box, window_->view().panel[box].value); });
  link_fx_ = std::make_unique<WindowLinkEffects>(*w, *billboard_, [this] { return splash_.get(); });
  supervisor_ =
      std::make_unique<LinkSupervisor>(st_, link_, *link_fx_, logs_->writer, std::move(lister));
  strip_widget_ = new LiveStripWidget(strip_);
  w->set_strip_widget(strip_widget_);
  ecg_files_ = std::make_unique<ImplantEcgFiles>(st_, logs_->file);
  draw_fx_ = std::make_unique<WindowDrawEcgEffects>(*w, *strip_widget_, [this] {
    if (splash_ && splash_->isVisible()) splash_->unload();
  });
  ecg_stream_ = std::make_unique<EcgStream>(st_, strip_, *ecg_files_, *draw_fx_);
  draw_fx_->unsaved_notice = [this] { return ecg_files_->unsaved_notice(); };
  marker_fx_ = std::make_unique<WindowMarkerEffects>(
      *w, *billboard_,
      WindowMarkerEffects::Link{[this] { supervisor_->stop_watchdog(); },
                                [this](int ms) { supervisor_->start_watchdog(ms); }});
  WindowReceiveEffects::Link link_side{
      [this] { supervisor_->stop_watchdog(); },
      [this](int ms) { supervisor_->start_watchdog(ms); },
      [this](int bytes) { link_.set_receive_threshold(bytes); },
      [this] { supervisor_->start_trouble_timer(); },
      [this](const Frame& packet, const Frame& marker) {
        // A command that read the port since the last pair took the pairs in between.
        if (link_.input_taken() != input_taken_seen_) {
          input_taken_seen_ = link_.input_taken();
          ecg_stream_->stream_gap();
        }
        ecg_stream_->draw_ecg(packet, marker);
      },
      [this] {
        // The automatic step runs once the receive event has returned: its boxes ("Threshold
        // Found", "End of Limit") then leave the stream read, drawn and watched while they are
        // open.
        if (ThresholdWindow* t = threshold_window())
          QTimer::singleShot(0, t, [this] {
            if (ThresholdWindow* open = threshold_window()) open->run().feed_automatic();
          });
      },
      [this](const QString& what) { report_error(load_lang_string(st_, kTextError), what, false); },
      [this] { ecg_stream_->stream_gap(); },
      [this] { return view_.open; },
      [this](int entry) {
        if (urgent_) urgent_->result_came(entry);
        // A question standing whose Yes would send was asked over what the implant held before
        // the interface's set: it ends now, and says so.
        box_.end_questions_no_longer_standing();
      },
      [this] { return temp_window_ && temp_window_->model().running(); },
      [this] { close_temp_pacing(); },
  };
  receive_fx_ = std::make_unique<WindowReceiveEffects>(*w, *billboard_, box_, logs_->writer,
                                                       *link_fx_, std::move(link_side));
  receive_ = std::make_unique<ReceiveEvent>(st_, *receive_fx_);
  link_.set_receive_handler(
      [this](std::span<const std::uint8_t> bytes) { receive_->on_receive(bytes); });
  // An urgent result a command read with its reply is never lost with the reply's bytes.
  link_.set_taken_observer([this](std::span<const std::uint8_t> bytes) {
    if (urgent_) urgent_->bytes_taken(bytes);
  });
  watch_urgent_for_retries(&st_);
  log_hooks_ = std::make_unique<AppLogHooks>();
  log_hooks_->leave = [this] {
    end_stream_and_recording();
    close_implant_windows(ReportCloseCause::log_opened);
  };
  log_hooks_->show = [this] { show_log_view(); };
  log_hooks_->statistics = [this](const LogView& view) { show_view_statistics(view); };
  rule_sink_ = std::make_unique<WindowRuleSink>(*w);
  list_hooks_ = std::make_unique<AppListHooks>(
      *w, [this] { show_statistics(); });
  list_hooks_->close_viewer = [this] {
    if (viewer_) viewer_->close();
  };
  picker_host_ = std::make_unique<WindowPickerHost>(*w);
  picker_rules_ = std::make_unique<panel::PanelPickerRules>(w->view().panel);
  pickers_ = std::make_unique<pickers::PickerWindows>(st_, *picker_host_, picker_rules_.get(), w);
  panel_actions_ = std::make_unique<WindowPanelActions>(
      *w, [this]() -> pickers::PickerWindows& { return *pickers_; });
  panel_ = std::make_unique<panel::PanelControls>(st_, w->view().panel, *panel_actions_);
  WindowCommandEffects::Link command_side{
      [this] { supervisor_->stop_watchdog(); },
      [this](int ms) { supervisor_->start_watchdog(ms); },
      [this] { supervisor_->link_lost_exit(); },
      [this](const QString& text) { logs_->list.add_row(text); },
      [this] { toggle_marker(); },
      [this] {
        // A read closes the pacing window, but not from above a question the window's own run
        // asks: it stays under its question.
        if (!urgent_above_pacing_question()) close_temp_pacing();
      },
      [this] { open_temp_pacing(); },
  };
  command_fx_ = std::make_unique<WindowCommandEffects>(*w, *billboard_, std::move(command_side));
  command_fx_->end_temp_pacing = [this] { end_owed_temp_pacing(); };
  // A refusal as another implant's, by whichever request: an ECG recording of the implant in hand
  // ends (with its entry in its own log) before the other patient's stream goes into it; the
  // marker and threshold recordings take nothing while the stream may be another patient's.
  listen_for_refusals_as_another(
      [this] { end_running_recording(st_, logs_->writer, *marker_fx_, *ecg_files_); });
  tool_fx_ = std::make_unique<WindowToolEffects>(
      *w, *billboard_,
      WindowToolEffects::App{
          [this] { toggle_marker(); },
          [this] { supervisor_->stop_watchdog(); },
          [this](int ms) { supervisor_->start_watchdog(ms); },
          [this] { supervisor_->link_lost_exit(); },
          [this](const QString& text) { logs_->list.add_row(text); },
          [this] { close_temp_pacing(); },
          [this](const Frame& key) { receive_->wand_key_read(key); },
      });
  longevity_host_ = std::make_unique<WindowLongevityHost>(
      *w, *screen_host_, [this](Ctl button) { panel_->click(button); });
  log_fx_->longevity = [this](ProgramState& st) {
    // The information panel's rebuild loads the Life Calculation window, reads its estimate and
    // unloads it: an open one closes with every entry written, and never shows values of before.
    if (longevity_) longevity_->close();
    // No values to estimate from: the Unknown Model's are blanks, and after another implant was
    // named and not read the values shown are no implant's in hand.
    if (is_unknown_model(st.model_code) || st.in_hand_ended_by) return QStringLiteral("--- yrs");
    // A threshold test's steps put test values on the screens the estimate reads, while the
    // implant keeps its programmed set: its entries keep the estimate made when the test opened.
    if (st.thr_test_open && !life_before_test_.isEmpty()) return life_before_test_;
    // Edits waiting or values not confirmed: the life is that of what the implant holds.
    if ((st.params_changed == 1 || st.implant_unconfirmed) && find_family(st.model_code))
      return implant_panel(st, window_->view()).life;
    return loaded_remaining_life(st, *longevity_host_);
  };
  stats_host_ =
      std::make_unique<WindowStatsHost>(*w, link_, logs_->writer, *command_fx_, logs_->file);
  threshold_host_ = std::make_unique<WindowThresholdHost>(
      *w, WindowThresholdHost::App{
              [this] { return threshold_window(); },
              [this] { ecg_stream_->start_threshold_recording(); },
              [this](const pickers::OpenRequest& req, double left, double top,
                     QWidget* owner) -> QWidget* {
                return pickers_->open(req, left, top, owner);
              },
              [this] { panel_->click(Ctl::upper_rate_button); },
          });
  auto open_threshold = [this] { return threshold_window(); };
  link_fx_->threshold = open_threshold;
  link_fx_->end_recording = [this] {
    ecg_files_->marker_recording.end();
    ecg_files_->threshold_recording.end();
    strip_widget_->show_unsaved(ecg_files_->unsaved_notice());
  };
  link_fx_->end_stream = [this] {
    ecg_stream_->stream_ended();
    window_->show_ecg_readings(strip_.heart_rate_text(), strip_.heart_visible());
  };
  command_fx_->threshold = open_threshold;
  draw_fx_->threshold = open_threshold;
  picker_host_->threshold = open_threshold;
  picker_host_->longevity = [this] {
    if (longevity_) longevity_->on_estimate_clicked();
  };
  picker_host_->temp_rate_caption = [this](const QString&) {
    if (temp_window_) temp_window_->model().rate_picked();
  };
  w->set_port(&link_);
  // A read inside an exchange may have named another implant: the session of the one before
  // ends once the exchange has ended. Whoever started the exchange finishes its own code first
  // (a window of the implant before does nothing more once its session has ended), then the
  // session's windows close, before any other event reaches them.
  listen_for_exchange_end(st_, [this] {
    if (st_.session_end_owed)
      QTimer::singleShot(0, window_.get(), [this] { end_owed_session(); });
    // What the exchange left in the implant (a step, an End, a set, a reset) is what an open
    // document shows from now on; after the session's end above, which closes another implant's.
    QTimer::singleShot(0, window_.get(), [this] { refresh_documents(); });
  });
  wire_window();
  wire_handlers();
}

ProgrammerApp::~ProgrammerApp() {
  set_owed_write_failure_handler({});
  blocking::set_dialog_hold({});
  listen_for_exchange_end(st_, {});
  listen_for_refusals_as_another({});
  set_message_box(nullptr);
  pickers_->close_all();
  link_.set_receive_handler({});
  link_.set_taken_observer({});
  watch_urgent_for_retries(nullptr);
  // A recording viewer deleted with the window ends no view: the window is going.
  view_.open = false;
  view_before_.reset();
  ++view_generation_;
  // The windows go first: the log grid lets go of the log list it shows.
  splash_.reset();
  window_.reset();
}

void ProgrammerApp::wire_window() {
  MainWindow& w = *window_;
  auto* grid = new LogListView(logs_->list);
  w.set_log_grid(grid);
  grid->on_click = [this] {
    window_->grid_clicked();
    list1_click(logs_->list, *list_hooks_);
  };
  grid->on_leave_cell = [this] { list1_leave_cell(logs_->list); };
  grid->on_double_click = [this] {
    if (!view_.open) {
      // A view leaves the implant's screen: not over a running test or recording, as for a log
      // opened from the Log Browser.
      if (const QString busy = log_opening_refused(); !busy.isEmpty()) {
        MessageRequest box;
        box.text = busy.toStdString();
        message_box().ask(box);
        return;
      }
      // A snapshot of the implant's own log is viewed as any log is; a view that did not open
      // may have left the list emptied.
      if (list1_dblclick(st_, logs_->file, logs_->list, view_, *list_hooks_, *log_hooks_) ==
              LogRowOpen::unreadable &&
          !view_.open) {
        list_taken_ = true;
        leave_log_view();
      }
      return;
    }
    // A list the implant in hand's entries have taken back is no longer the view's.
    if (logs_->list.last_record() != view_.last_record) {
      leave_log_view();
      return;
    }
    // The recording viewer closes, as a double-click closes it; the view goes on with the entry.
    if (viewer_) {
      ++view_generation_;
      viewer_->close();
    }
    open_view_row(st_, view_, logs_->file, logs_->list, *log_hooks_);
  };
  logs_->panel.changed = [this] {
    // The implant in hand's summary, rebuilt while a view is shown, comes back with it.
    if (view_before_) {
      pacer_info_changed_ = true;
      return;
    }
    window_->set_pacer_info(logs_->panel.caption);
  };

  MainWindow::Services& s = w.services();
  // Never while a viewed log is shown: what Program sends is the implant in hand's, and the
  // screen shows another's.
  s.program_allowed = [this] { return !view_.open && program_allowed(st_); };
  s.view_shown = [this] { return view_.open || view_before_.has_value(); };
  s.check_box_clicked = [this](Ctl box) {
    panel_->check_box(box, window_->view().panel[box].value);
    return true;
  };
  s.panel_clicked = [this](Ctl button) { panel_->click(button); };
  s.keeps_highlight = [this](Ctl button) { return !panel_->moves_highlight(button); };
  s.panel_mouse_down = [this](Ctl button, double x, double y) {
    panel_->mouse_down(button, x, y);
    if (button == Ctl::blanking_button) panel_->blanking_press(x, y);
  };
  s.rule_check = [this, reports_up = std::make_shared<QStringList>()] {
    // Program stays off for anything but an identified implant (program_allowed in refresh),
    // and from the start of the check until it passes: a wand key that closes its box programs
    // nothing. While the implant is in a threshold test, a set without a broken rule leaves the
    // commands as the test set them: Cancel or a picker choice must not offer Program then.
    const int this_check = ++rule_checks_;
    // A rule box still up speaks of a set no longer shown (a read replaced it while the box
    // stood open): it goes as its OK takes it, and this check speaks of the set shown now.
    if (MessageBoxDialog* up = box_.current();
        up && up->isVisible() && reports_up->contains(up->text_label()->text()))
      box_.press_first_button();
    st_.rules_refuse = true;
    RuleReportNoted noted(*reports_up);
    checking_rules_ = true;
    const rules::RuleCheckResult r = rules::check_rules(st_, window_->view().panel, st_.thr.running);
    checking_rules_ = false;
    // A display update while the box was up (the interrogate key read the implant) has checked
    // the set shown now; this verdict is of a set no longer there.
    if (rule_checks_ != this_check) return;
    st_.rules_refuse = !r.rule_msgs.empty();
    st_.rules_unchecked = r.unchecked;
    rules::apply_command_states(r.states, *rule_sink_);
  };
  s.family_screen = [this](std::string_view) {
    run_family_screen(st_, window_->view().panel, *screen_host_);
  };
  s.patient_name = [this] { return read_patient_name(st_, logs_->file); };
  // Open pickers follow every update, whatever change it ends.
  // A read that has put another implant in hand owes the end of the session before: the pickers
  // open were the implant before's and go at once (the session's other windows go once the
  // exchange has ended), not refreshed to the new implant's lists under the box of that read.
  s.set_up_open_windows = [this] {
    if (st_.session_end_owed) pickers_->close_all();
    else pickers_->refresh_open();
    // An open document shows what the implant holds after whatever change this update ends.
    if (!st_.session_end_owed) refresh_documents();
    // A question asked for the implant before (a reset's confirmation) ends with its session.
    box_.end_questions_no_longer_standing();
  };
  s.list_command_log = [this] { list_implant_log(); };
  s.load_offline_log = [this] {
    forget_listed_log(st_, logs_->list);
    QString error;
    if (!open_family_log(st_, logs_->file, logs_->list, &error))
      qCWarning(lcFiles).noquote() << "command log not listed:" << error;
    else if (!error.isEmpty())
      qCWarning(lcFiles).noquote() << error;
  };
  s.clear_log_grid = [this] { logs_->list.clear(); };
  s.create_folders = [] { return prepare_log_folders(); };
  s.start_interface_search = [this] { supervisor_->start_first_search(); };
  s.init_ecg = [this] { strip_widget_->setup(st_); };
  s.marker_running = [this] { return st_.marker_on; };
  s.stop_marker_stream = [this] {
    toggle_marker();
    // The close waits for the billboard's timer only when the stream went off and the billboard
    // is counting down; a failure reported in a box took the billboard away.
    return !st_.marker_on && billboard_->isVisible() && billboard_->close_timer_active();
  };
  s.enable_watchdog = [this] { supervisor_->start_watchdog(kWatchdogCommandMs); };
  s.close_port = [this] { link_.close(); };
  s.billboard_closing = [this](const QString& text) {
    billboard_->show_text(text);
    billboard_->start_close_timer();
  };
  s.toggle_strip_size = [this] {
    PanelModel& pm = window_->view().panel;
    const StripPlacement p = toggle_strip_size(
        st_, qRound(pm[Ctl::parameter_panel].top), qRound(pm[Ctl::parameter_panel].height), window_->client_height_px());
    pm[Ctl::ecg_picture].top = p.top;
    pm[Ctl::ecg_picture].height = p.height;
    pm[Ctl::ecg_size_button].top = p.top;
    window_->place_widgets();
    strip_widget_->setup(st_);
  };
  s.gain_slider = [this](int position) {
    const GainStepResult r = gain_slider_click(st_, link_, *link_fx_, position);
    if (r == GainStepResult::PortError) supervisor_->link_lost_exit();
    if (r == GainStepResult::NoReply) {
      // The label and the slider show the gain the interface last confirmed; the interface may
      // run at another one.
      const QString error = QStringLiteral("ECG Gain Error");
      write_log_entry(st_, logs_->writer, error, 0, true, st_.model_code);
      ask(error + QStringLiteral("\nNo whole answer came back: the interface may run at another "
                                 "gain than the one shown."),
          "OK");
    }
    // The slider shows the position the gain steps were taken for: a move refused while
    // another exchange waited goes back, also when that exchange was an earlier step of its own.
    if (auto* slider = window_->findChild<QSlider*>(QStringLiteral("ecgGain"))) {
      if (slider->value() != st_.gain_slider_pos) {
        const QSignalBlocker quiet(slider);
        slider->setValue(st_.gain_slider_pos);
      }
    }
  };
  s.level_slider = [this](int position) { level_slider_click(st_, position); };
  s.reload_longevity = [this] { reload_longevity(); };
  s.end_stream_and_recording = [this] { end_stream_and_recording(); };
  // The Models menu has ended the session of the implant in hand.
  s.close_implant_windows = [this] { end_implant_session(ReportCloseCause::other_family); };
  s.close_report = [this] {
    return !report_ || report_->close_by_program(ReportCloseCause::program_exit, true);
  };
  s.report_holds_typed_data = [this] { return report_ && report_->holds_unsaved_typed_data(); };
  s.offer_kept_typed_data = [this] {
    return offer_kept_typed_data_at_close(typed_kept_) && tools::offer_kept_records_at_close(kept_records_);
  };
  // Every open window that talks to the implant offers what the main window offers.
  s.commands_shown = [this] {
    stats_opener_.show_offered_commands(window_->view().cmds[CommandStates::toolbar(6)].enabled,
                                        implant_held_by());
    if (temp_window_) temp_window_->show_offered_commands();
    if (clock_window_) clock_window_->show_offered_commands();
    if (implant_data_) implant_data_->show_offered_commands();
    if (ThresholdWindow* t = threshold_window()) t->show_offered_commands();
  };
  s.end_running_tests = [this] {
    // Refused while one of the test's exchanges runs; the close then waits for it.
    // An open window's end has had its own try (and its own boxes): not a second one here.
    const bool window_ended = threshold_window() != nullptr;
    const bool pacing_window = temp_window_ != nullptr;
    if (ThresholdWindow* t = threshold_window()) t->close();
    if (temp_window_) temp_window_->close();
    // Pacing that may still run with no window to end it (its end refused, No to the question
    // at the read, a crash before): ended here; not taken, the close's list names it.
    if (!pacing_window && !st_.command_running) {
      CommandContext c{st_, link_, *command_fx_, logs_->writer};
      end_owed_pacing_under_wand(c);
    }
    return window_ended || end_owed_threshold_at_close();
  };
  s.unload_windows = [this] {
    // The program ends: the report's typed data was offered for saving before (close_report).
    for (QWidget* win : std::initializer_list<QWidget*>{longevity_, report_})
      if (win) win->close();
    close_implant_windows(ReportCloseCause::program_exit);
    if (splash_) splash_->unload();
    billboard_->unload();
  };
  QObject::connect(&w, &MainWindow::closed, &w, [this] {
    supervisor_->stop_watchdog();
    // The program closes: a running ECG recording logs its end in its own log.
    end_running_recording(st_, logs_->writer, *marker_fx_, *ecg_files_);
  });
}

void ProgrammerApp::tell_when_idle(std::function<QString()> text, bool once_shown, const char* icon) {
  constexpr int kLookAgainMs = 50;
  auto* look = new QTimer(window_.get());
  look->setInterval(kLookAgainMs);
  QObject::connect(look, &QTimer::timeout, window_.get(), [this, look, once_shown, icon, text = std::move(text)] {
    if (once_shown && (!window_->isVisible() || (splash_ && splash_->isVisible()))) return;
    // Nothing opens inside an urgent call, owed or running, either.
    if (st_.command_running || st_.urgent_waits || (urgent_ && urgent_->call_running()) ||
        blocking::loops_running() > 0)
      return;
    look->stop();
    look->deleteLater();
    const QString said = text();
    if (said.isEmpty()) return;
    MessageRequest box;
    box.text = said.toStdString();
    box.icon = icon;
    message_box().ask(box);
  });
  look->start();
}

bool ProgrammerApp::end_owed_threshold_at_close() {
  // Only the end the implant in hand (as last read) owes, and only while nothing else runs and
  // the interface can be reached.
  if (threshold_window() || st_.command_running || !link_.is_open() || !owed_threshold_end(st_))
    return true;
  const bool told_before = owed_end_told_at_close_ == std::make_pair(st_.model_id, st_.serial_no);
  // The implant owes it: the window's End is what gives it.
  st_.thr_end_outstanding = true;
  ThresholdWindow* t = show_thr_form(thr_window_, st_, link_, *command_fx_, logs_->writer,
                                     *threshold_host_, window_.get(),
                                     window_->panel()->mapToGlobal(QPoint(0, 0)));
  t->run().end_at_close();
  // Deleted later (on close), never within it.
  const QPointer<ThresholdWindow> held(t);
  t->close();
  const std::optional<std::pair<int, int>> met =
      held ? held->run().implant_met_at_close() : std::nullopt;
  if (!owed_threshold_end(st_)) return true;
  // Told once: a second close goes on, and the end stays owed to be asked for at the next read.
  if (told_before) return true;
  owed_end_told_at_close_ = std::make_pair(st_.model_id, st_.serial_no);
  MessageRequest box;
  box.text = owed_end_not_taken_at_close_text(
                 window_->view().panel[Ctl::model_label].caption.trimmed(), st_.serial_no, met)
                 .toStdString();
  box.button1 = "OK";
  box.icon = "crit";
  message_box().ask(box);
  return false;
}

CommandEffects& ProgrammerApp::command_effects() { return *command_fx_; }

ToolEffects& ProgrammerApp::tool_effects() { return *tool_fx_; }

void ProgrammerApp::wire_handlers() {
  MainWindow::Handlers& h = window_->handlers();
  // Each command runs in its own context over the link, the window and the command log; an
  // error inside it is reported, never lost.
  // An open report of the implant in hand shows what it holds after each command.
  auto refresh_report = [this] { refresh_documents(); };
  auto command = [this, refresh_report](const char* name, int error_text,
                                        CommandEnd (*run)(CommandContext&)) {
    return [this, name, error_text, run, refresh_report] {
      try {
        CommandContext c{st_, link_, *command_fx_, logs_->writer};
        const CommandEnd end = run(c);
        qCInfo(lcCommands) << name << end_name(end);
      } catch (const std::exception& e) {
        report_error(load_lang_string(st_, error_text), QString::fromUtf8(e.what()), true);
      }
      // The command has ended: a read inside it that named another implant ends the session
      // of the one before now, before the report of the one in hand is refreshed.
      end_owed_session();
      refresh_report();
    };
  };
  h.interrogate = command("interrogation", 201, on_interrogate_clicked);
  h.program = command("programming", 200, on_program_clicked);
  h.urgent = command("urgent programming", 202, on_urgent_program_clicked);
  h.reset = command("reset", 190, on_reset_activity_clicked);
  h.activity = command("activity read", 188, on_read_activity_clicked);
  h.cancel = [this, refresh_report] {
    // The implant twins may no longer be what the implant holds: nothing to go back to.
    if (st_.implant_unconfirmed) return;
    CommandContext c{st_, link_, *command_fx_, logs_->writer};
    on_cancel_clicked(c);
    // An open threshold test keeps the Cancel: its end does not bring the edits back, and its
    // row shows the values put back (in the test's mode).
    if (ThresholdWindow* t = threshold_window()) {
      t->run().edits_cancelled();
      t->refresh_row();
    }
    refresh_report();
  };
  h.interface_version = [this] { supervisor_->on_interface_version_clicked(); };
  h.print_command_log = [this] {
    PrinterLinePrinter printer(nullptr, window_.get());
    const PanelModel& pm = window_->view().panel;
    prtlog_click(printer, pm[Ctl::model_label].caption, pm[Ctl::serial_label].caption, pm[Ctl::battery_label].caption,
                 logs_->list.all_rows());
  };
  h.open_patient_info = [this] {
    DialogFileChooser chooser(window_.get());
    DesktopDocumentOpener opener;
    if (const QString failed = opn_click(chooser, opener); !failed.isEmpty()) {
      MessageRequest box;
      box.text = failed.toStdString();
      box.icon = "excl";
      message_box().ask(box);
    }
  };
  // A log picked in a dialog is viewed: the implant in hand stays what it is. Not while a command
  // exchanges with the implant in hand, nor while a threshold test or an ECG recording runs on
  // it: leaving its screen would end the test without a word, or cut the recording short where
  // the clinician did not put its end; the clinician ends it first. A load that opened no view
  // gives the implant in hand's list back.
  auto log_opening_allowed = [this] {
    if (st_.command_running) return false;
    if (const QString busy = log_opening_refused(); !busy.isEmpty()) {
      MessageRequest box;
      box.text = busy.toStdString();
      message_box().ask(box);
      return false;
    }
    return true;
  };
  auto after_log_load = [this] {
    if (view_.open) return;
    // The loader may have emptied the list for a log it could not show.
    list_taken_ = true;
    leave_log_view();
  };
  // The open dialog, then the loader with the file chosen: at once, or, when a wand key's command
  // came while the dialog was open (it acts on the implant in hand), after it (chosen_file.h).
  auto loads_chosen_log = [this, log_opening_allowed, after_log_load](std::function<void(FileChooser&)> load) {
    return [this, log_opening_allowed, after_log_load, load] {
      if (!log_opening_allowed()) return;
      DialogFileChooser dialog(window_.get());
      ChoiceOnly choice(dialog);
      load(choice);
      if (choice.picked.isEmpty()) {
        after_log_load();
        return;
      }
      auto open = [log_opening_allowed, after_log_load, load, path = choice.picked] {
        if (!log_opening_allowed()) return;
        ChosenFile chosen(path);
        load(chosen);
        after_log_load();
      };
      if (receive_fx_->key_command_owed())
        blocking::defer(window_.get(), open);
      else
        open();
    };
  };
  auto opens_recording = [this](bool threshold_log) {
    return [this, threshold_log](FileChooser& chooser) {
      EcgViewer* viewer = open_recording_viewer(st_, chooser, *logs_, view_, *log_hooks_,
                                                threshold_log, viewer_, window_.get());
      if (!viewer || !view_.open) return;
      // Closing the recording ends the view it was opened with, and only that one.
      QObject::connect(viewer, &QObject::destroyed, window_.get(),
                       [this, generation = view_generation_] {
                         if (view_.open && view_generation_ == generation) leave_log_view();
                       });
    };
  };
  h.open_threshold_log = loads_chosen_log(opens_recording(true));
  h.open_ecg_log = loads_chosen_log(opens_recording(false));
  h.marker = [this] { toggle_marker(); };
  h.patient_info = [this] { open_report(); };
  h.threshold = [this] {
    show_thr_form(thr_window_, st_, link_, *command_fx_, logs_->writer, *threshold_host_,
                  window_.get(), window_->panel()->mapToGlobal(QPoint(0, 0)));
    // The window took back any edit not programmed: the screens show the implant's set.
    life_before_test_ = loaded_remaining_life(st_, *longevity_host_);
  };
  h.patient_report = [this] {
    // One report at a time: the one open already comes to the front.
    if (report_ && report_->isVisible()) {
      report_->raise();
      report_->activateWindow();
      return;
    }
    ReportWindow report(report_context(), window_.get());
    report_ = &report;
    place_report(report);
    // It blocks the rest of the program as a box does; the toolbar's Urgent still takes a click.
    blocking::run(report);
  };
  h.impedance = [this] { tools::on_impedance_clicked(st_, link_, *tool_fx_, logs_->writer); };
  h.temporary = [this] { open_temp_pacing(); };
  h.statistics = [this] { show_statistics(); };
  h.life = [this] {
    if (longevity_) longevity_->close();
    longevity_ = new LongevityWindow(st_, *longevity_host_, window_.get());
    longevity_->setAttribute(Qt::WA_DeleteOnClose);
    longevity_->show();
  };
  // One clock window and one implant data window, as one of each is all the program tracks and
  // closes when another implant is read: a second click brings the open one to the front.
  h.set_date_time = [this] {
    if (bring_to_front(clock_window_)) return;
    clock_window_ =
        new ClockWindow(ToolContext{st_, link_, *tool_fx_, logs_->writer}, window_.get());
    clock_window_->setAttribute(Qt::WA_DeleteOnClose);
    clock_window_->show();
  };
  h.implant_data = [this] {
    if (bring_to_front(implant_data_)) return;
    const PanelModel& pm = window_->view().panel;
    implant_data_ = new ImplantDataWindow(
        ToolContext{st_, link_, *tool_fx_, logs_->writer}, pm[Ctl::serial_label].caption, window_.get(),
        pm[Ctl::model_label].caption.trimmed() + QStringLiteral(" #") + pm[Ctl::serial_label].caption.trimmed());
    implant_data_->setAttribute(Qt::WA_DeleteOnClose);
    // A record typed for this implant and kept when its window closed comes back, still unwritten.
    if (const auto kept = kept_records_.find(tools::kept_record_key(implant_data_->implant()));
        kept != kept_records_.end()) {
      implant_data_->take_back(kept->second.fields);
      kept_records_.erase(kept);
    }
    implant_data_->show();
  };
  h.ecg_record = [this] { ecgrec_click(st_, logs_->writer, *marker_fx_, *ecg_files_); };
  h.open_command_log = loads_chosen_log([this](FileChooser& chooser) {
    openlog_click(st_, chooser, logs_->file, logs_->list, view_, *log_hooks_);
  });

  // Every command acts on the implant in hand: a view shown is left first, so the screen names
  // the implant the command goes to. Program and Cancel, asked while the screen shows a viewed
  // log, only leave it: what Program would send was never on the screen.
  for (std::function<void()>* handler :
       {&h.interrogate, &h.urgent, &h.reset, &h.activity, &h.marker, &h.threshold, &h.impedance,
        &h.temporary, &h.statistics, &h.set_date_time, &h.implant_data, &h.ecg_record,
        &h.patient_info, &h.patient_report, &h.life}) {
    if (!*handler) continue;
    *handler = [this, inner = std::move(*handler)] {
      leave_log_view();
      inner();
    };
  }
  // No implant in hand since another was named and not read: nothing acts on, reports or
  // prints the values shown, which are only a view, whatever way the command is asked.
  for (std::function<void()>* handler :
       {&h.program, &h.cancel, &h.reset, &h.activity, &h.marker, &h.threshold, &h.impedance,
        &h.temporary, &h.statistics, &h.set_date_time, &h.implant_data, &h.patient_info,
        &h.patient_report, &h.life}) {
    if (!*handler) continue;
    *handler = [this, inner = std::move(*handler)] {
      if (st_.in_hand_ended_by) return;
      inner();
    };
  }
  // Program and Cancel close a viewed log first and do nothing else, also while no implant is
  // in hand (the view's boxes send the clinician to Cancel).
  for (std::function<void()>* handler : {&h.program, &h.cancel}) {
    if (!*handler) continue;
    *handler = [this, inner = std::move(*handler)] {
      if (view_.open || view_before_) {
        leave_log_view();
        return;
      }
      inner();
    };
  }

  // Urgent comes first: it runs at once when the gate is free, else once the holder has ended.
  UrgentDispatch::Hooks urgent;
  urgent.urgent = std::move(h.urgent);
  urgent.interrogate = [this] {
    // The implant in hand owes a test's End: the read says whether the interface's set settled it.
    const UrgentLeftTest left_test(st_);
    // The interface's own set leaves a threshold test it runs going, and temporary pacing an
    // implant may still run (started before a crash) goes on over it: both are ended first, on
    // the implant the interface names under the wand, before the read.
    try {
      CommandContext c{st_, link_, *command_fx_, logs_->writer};
      // Set before the link-lost exit can run: its search, finding the interface, owes the ends.
      run_on_end_lost_ = true;
      if (end_owed_pacing_after_urgent(c) == PacingEnd::PortGone) {
        c.fx.link_lost();
        return;
      }
      window_->refresh();
      if (end_interface_test_after_urgent_result(c) == CommandEnd::LinkLost) return;
      run_on_end_lost_ = false;
    } catch (const std::exception& e) {
      report_error(load_lang_string(st_, 202), QString::fromUtf8(e.what()), true);
    }
    MainWindow::Handlers& handlers = window_->handlers();
    if (handlers.interrogate) handlers.interrogate();
    window_->refresh();
    if (!link_.is_open()) return;
    left_test.tell_if_still_owed(st_);
  };
  urgent.owe_result = [this](const Frame& frame) { owe_urgent_result(st_, frame, false); };
  urgent.receive = [this](std::span<const std::uint8_t> frame) { receive_->result_read_with_reply(frame); };
  urgent.end_open_tests = [this] {
    if (ThresholdWindow* t = threshold_window()) t->run().end_for_urgent();
    // The pacing window's run waits on a question of its own below this call (the interface had
    // stopped pacing before it asked): the window stays under its question for the answer, and
    // only pacing still owed is ended, as with no window.
    if (urgent_above_pacing_question()) {
      end_owed_temp_pacing();
      return;
    }
    // Pacing ends through its open window; pacing owed with no window open, by the same end.
    const bool window_open = temp_window_ != nullptr;
    close_temp_pacing();
    if (!window_open) end_owed_temp_pacing();
  };
  urgent.pacing_owed = [this] { return !st_.temp_pacing_owed.empty() && link_.is_open(); };
  urgent.end_owed_pacing = [this] {
    try {
      CommandContext c{st_, link_, *command_fx_, logs_->writer};
      if (end_owed_pacing_after_urgent(c) == PacingEnd::PortGone) {
        run_on_end_lost_ = true;
        c.fx.link_lost();
      }
    } catch (const std::exception& e) {
      report_error(load_lang_string(st_, 202), QString::fromUtf8(e.what()), true);
    }
    window_->refresh();
  };
  urgent.interface_test_owed = [this] { return interface_test_may_run(st_) && link_.is_open(); };
  urgent.end_interface_test = [this] {
    try {
      CommandContext c{st_, link_, *command_fx_, logs_->writer};
      const bool was_lost = run_on_end_lost_;
      run_on_end_lost_ = true;
      if (end_interface_test_after_urgent_result(c) != CommandEnd::LinkLost) run_on_end_lost_ = was_lost;
    } catch (const std::exception& e) {
      report_error(load_lang_string(st_, 202), QString::fromUtf8(e.what()), true);
    }
    window_->refresh();
  };
  urgent.box_open = [this] { return box_.visible() && !box_.about_closing(); };
  urgent.close_box = [this] { box_.close_unanswered(); };
  urgent.box_on_top = [this]() -> const void* { return box_.visible() ? box_.current() : nullptr; };
  urgent.question_open = [this] { return box_.question_open(); };
  urgent.box_waits_for_clinician = [this] { return box_.waits_for_clinician(); };
  urgent.box_loops_running = [] { return blocking::loops_running() > 0; };
  urgent.top_ends_for_urgent = [] { return blocking::urgent_cancels_top(); };
  urgent.end_top = [] { blocking::cancel_top_for_urgent(); };
  urgent.hold_notices = [this](bool on) { box_.hold_notices(on); };
  urgent.show_held_notices = [this] { box_.show_held_notices(); };
  urgent_ = std::make_unique<UrgentDispatch>(st_, std::move(urgent));
  // The interface may still pace or run its test over a set the program heard: once found again,
  // that end is owed again, and goes out as soon as the gate is free.
  supervisor_->found_again = [this] {
    if (!run_on_end_lost_) return;
    run_on_end_lost_ = false;
    qCInfo(lcCommands) << "interface found again: what runs on over its urgent set is ended";
    urgent_->run_on_end_owed_again();
  };
  // While a box or the report blocks the rest of the program, the toolbar's Urgent still takes
  // a click (a patient may need the emergency set whatever stands open).
  if (QToolBar* bar = toolbar())
    blocking::let_through(bar->widgetForAction(window_->action(CommandStates::toolbar(12))));
  h.urgent = [this] { urgent_->urgent_asked(); };

  // The other handlers: an error inside one reaches the user and the command log.
  for (std::function<void()>* handler :
       {&h.cancel, &h.interface_version, &h.marker, &h.threshold, &h.impedance, &h.temporary,
        &h.statistics, &h.set_date_time, &h.implant_data, &h.ecg_record, &h.open_command_log,
        &h.print_command_log, &h.patient_info, &h.patient_report, &h.life, &h.open_threshold_log,
        &h.open_ecg_log, &h.open_patient_info}) {
    if (!*handler) continue;
    *handler = [this, inner = std::move(*handler)] {
      try {
        inner();
      } catch (const std::exception& e) {
        report_error(load_lang_string(st_, kTextError), QString::fromUtf8(e.what()), false);
      }
    };
  }
}

QString ProgrammerApp::log_opening_refused() const {
  if (threshold_window())
    return QStringLiteral(
        "The threshold test is open: press End in the threshold window to end it, then open the "
        "log.");
  if (st_.ecg_rec_on)
    return QStringLiteral(
        "An ECG recording is running: end it first (Record ECG), then open the log.");
  return {};
}

void ProgrammerApp::report_error(const QString& context, const QString& what,
                                 bool implant_command) {
  const QString text = context + QStringLiteral(": ") + what;
  qCWarning(lcCommands).noquote() << text;
  // The link is set back for the next exchange: the stream handler on, the watchdog running.
  if (link_.is_open()) {
    link_.clear_input();
    link_.set_receive_threshold(kReceiveThreshold);
    supervisor_->start_watchdog(kWatchdogCommandMs);
  }
  billboard_->unload();
  // What the implant holds after a command broke off is not known: only Interrogate is offered.
  if (implant_command) window_->set_command_states(false, true);
  try {
    write_log_entry(st_, logs_->writer, text, 0, true, st_.model_code);
  } catch (const std::exception& e) {
    qCWarning(lcCommands).noquote() << "the error could not be logged:" << e.what();
  }
  MessageRequest box;
  box.text = text.toStdString();
  box.icon = "crit";
  message_box().ask(box);
}

void ProgrammerApp::list_implant_log() {
  QString error;
  if (!open_family_log(st_, logs_->file, logs_->list, &error))
    qCWarning(lcFiles).noquote() << "command log not listed:" << error;
  else if (!error.isEmpty())
    qCWarning(lcFiles).noquote() << error;
}

void ProgrammerApp::show_log_view() {
  if (!view_.open) return;
  pickers_->close_all();
  if (!view_before_) {
    view_before_ = window_->view();
    pacer_info_changed_ = false;
  }
  const ProgramState& v = view_.values;
  const QString serial_text =
      serial_letter(view_.header_byte) + QString::fromStdString(num::str(view_.serial));
  MainView shown = window_->view();
  QString pacer_info;
  if (view_.no_values) {
    blank_para(shown.panel);
    for (Ctl c : {Ctl::serial_label, Ctl::mode_button}) shown.panel[c].caption = QStringLiteral("......");
    // A log a family reads (its oldest entry damaged) is named as any log is.
    if (view_.family != 0) {
      shown.panel[Ctl::serial_label].caption = serial_text;
      const auto titles =
          family_titles(view_.family, view_.serial, [this](int n) { return load_lang_string(st_, n); });
      if (titles) shown.panel[Ctl::model_label].caption = view_.wuno ? QStringLiteral("Wuno") : titles->model_label;
    } else {
      // A log no family takes names no model: never the model of the implant in hand.
      shown.panel[Ctl::model_label].caption = QStringLiteral("......");
    }
    ProgramState blank = v;
    set_battery_caption(blank, shown.panel, QStringLiteral("......"));
    pacer_info = pacer_info_blank();
  } else {
    RenderedView r = render_values(v, shown);
    shown = std::move(r.view);
    shown.panel[Ctl::serial_label].caption = serial_text;
    if (view_.wuno) shown.panel[Ctl::model_label].caption = QStringLiteral("Wuno");
    QString life = r.life;
    if (view_.nominal) {
      // The family's nominal set is no reading of this implant: no battery, no life figure.
      ProgramState blank = v;
      set_battery_caption(blank, shown.panel, QStringLiteral("---"));
      life = QStringLiteral("--- yrs");
    }
    ProgramState summed = v;
    pacer_info = build_pacer_info(summed, view_.summary_entries, view_.plus, life);
  }
  shown.panel[Ctl::implant_info_label].caption = pacer_info;
  // A view is looked at, not edited: the panel takes no clicks, and only the commands of the
  // implant in hand are offered, each of which leaves the view first.
  shown.panel[Ctl::parameter_panel].enabled = false;
  shown.caption = log_view_caption(view_, serial_text);
  // Said inside the window too, where no window manager cuts it short.
  shown.status[0] = shown.caption + QStringLiteral("; a command gives the pacemaker in hand back");
  // The commands stay as the implant in hand had them; Program is off while the view shows.
  shown.cmds = view_before_->cmds;
  for (Ctl c : {Ctl::interrogate_button, Ctl::program_button, Ctl::cancel_button})
    shown.panel[c].enabled = view_before_->panel[c].enabled;
  window_->view() = std::move(shown);
  window_->place_widgets();
  window_->refresh();
}

void ProgrammerApp::leave_log_view() {
  const bool recording = view_.open && view_.source != LogView::Source::command_log;
  const bool was_open = view_.open || view_before_.has_value();
  view_.open = false;
  ++view_generation_;
  // The viewed log's statistics are the view's: they go with it.
  stats_opener_.close_view();
  if (view_before_) {
    MainView back = std::move(*view_before_);
    view_before_.reset();
    const MainView& now = window_->view();
    // The strip's place is the window's, not the view's.
    for (Ctl c : {Ctl::ecg_picture, Ctl::ecg_size_button}) {
      back.panel[c].top = now.panel[c].top;
      back.panel[c].height = now.panel[c].height;
    }
    if (pacer_info_changed_) back.panel[Ctl::implant_info_label].caption = logs_->panel.caption;
    window_->view() = std::move(back);
    window_->place_widgets();
    window_->refresh();
  }
  if (was_open || list_taken_) {
    list_taken_ = false;
    logs_->list.clear();
    if (has_implant_files(st_.model_code)) {
      list_implant_log();
      // The newest entry current, bold and in view again, as its writing left it.
      logs_->list.show_newest();
    }
  }
  if (recording && viewer_) viewer_->close();
}

void ProgrammerApp::reload_longevity() {
  if (longevity_ && longevity_->isVisible()) longevity_->load_estimate();
}

void ProgrammerApp::end_stream_and_recording() {
  if (st_.marker_on)
    toggle_marker();
  else if (st_.ecg_rec_on)
    ecgrec_click(st_, logs_->writer, *marker_fx_, *ecg_files_);
}

void ProgrammerApp::close_implant_windows(ReportCloseCause cause) {
  leave_log_view();
  close_temp_pacing();
  marker_fx_->close_serial_box();
  // A window with a box or dialog still open in it closes once the clinician has answered it.
  const auto close_when_free = [](QWidget* win) {
    if (win) blocking::when_free(win, [win = QPointer<QWidget>(win)] {
      if (win) win->close();
    });
  };
  for (QWidget* win : std::initializer_list<QWidget*>{thr_window_, clock_window_, viewer_})
    close_when_free(win);
  // A window that asks about what was typed in it never asks inside an urgent call (the session
  // may end in one, a read there naming another implant): the next Urgent would wait on the
  // question. It asks once no urgent call runs or is owed; the document stays its implant's.
  const auto close_asking = [this](QWidget* win, std::function<void()> close) {
    if (!st_.urgent_waits && !(urgent_ && urgent_->call_running())) return blocking::when_free(win, std::move(close));
    waiting_boxes_->put_off_close(win, [win = QPointer<QWidget>(win), close = std::move(close)] {
      if (win) blocking::when_free(win, close);
    });
  };
  // A record typed in the implant data window and not written is asked about, naming its implant.
  if (implant_data_)
    close_asking(implant_data_, [this, w = implant_data_, cause] {
      if (w) w->close_by_program(close_cause_text(cause), kept_records_);
    });
  close_when_free(stats_opener_.open_window());
  // The report and its follow-up sheet are the previous implant's.
  if (report_)
    close_asking(report_, [report = report_, cause] {
      if (report) report->close_by_program(cause);
    });
  pickers_->close_all();
}

void ProgrammerApp::end_owed_session() {
  // Also while a holder waits under an urgent call lent the gate: it ends once the holder has.
  if (!st_.session_end_owed || st_.command_running || st_.holder_below > 0) return;
  end_implant_session(ReportCloseCause::other_implant);
}

void ProgrammerApp::end_implant_session(ReportCloseCause cause) {
  st_.session_end_owed = false;
  if (st_.session_implant) {
    // Temporary pacing the implant before may still run stays owed to it; the one in hand now
    // owes its own, or none. A threshold test's owed end stays with its own implant too (taken
    // up by the read).
    take_up_owed_temp_pacing(st_);
    if (ecg_stream_) ecg_stream_->implant_changed();
    if (!has_implant_files(st_.model_code) || is_unknown_model(st_.model_code)) {
      // An implant no family takes, or the unknown model, whose read writes no entry: the list
      // and summary of the one before go (its own log is listed with its first entry).
      forget_listed_log(st_, logs_->list);
      window_->reset_pacer_info();
      window_->refresh();
    }
  }
  // An ECG recording is its implant's file: it ends with the session, whichever read named
  // another implant, and logs its end in its own log.
  end_recording_of_other_implant(st_, logs_->writer, *marker_fx_, *ecg_files_);
  if (st_.in_hand_ended_by) {
    // Another implant was named and not read: the one before is no longer in hand, and what is
    // drawn of it is a view. Its temporary pacing's owed end can no longer reach it; the next
    // read draws the panel afresh, the one before's too.
    st_.temp_end_outstanding = false;
    window_->view().panel_of = ImplantIdentity{-1, -1, -1};
    // Its life estimate, impedances and thresholds are no implant's in hand either.
    window_->reset_pacer_info();
    window_->refresh();
  }
  close_implant_windows(cause);
  // The records of the implant in hand are its own files, also when its read wrote no entry.
  if (st_.session_implant && st_.log_base_path.isEmpty())
    logs_->file.name_file(st_, kCommandLogExt, false);
  reload_longevity();
}

void ProgrammerApp::toggle_marker() {
  const MarkerToggleResult r = tbmark_click(st_, link_, logs_->writer, *marker_fx_, *ecg_files_);
  // The urgent call's switch-off leaves a lost link to the urgent call, which meets it at once
  // and has its own box for it: one box for the press, and a Cancel there tells it not sent.
  if (r == MarkerToggleResult::LinkLost && !UrgentMarkerOff::active()) supervisor_->link_lost_exit();
}

void ProgrammerApp::show_statistics() {
  stats_opener_.show(st_, *stats_host_, window_.get(),
                     window_->view().cmds[CommandStates::toolbar(6)].enabled, implant_held_by());
}

void ProgrammerApp::show_view_statistics(const LogView& view) {
  const QString serial_text =
      serial_letter(view.header_byte) + QString::fromStdString(num::str(view.serial));
  const auto titles = family_titles(view.family, view.serial,
                                    [this](int n) { return load_lang_string(st_, n); });
  if (view.family == 0 || !titles) {
    MessageRequest box;
    box.text = QStringLiteral("The command log %1 names no pacemaker family this program knows: "
                              "its statistics cannot be shown.")
                   .arg(view.log_file)
                   .toStdString();
    message_box().ask(box);
    return;
  }
  // The log's implant, as the view names it: its family lays the window out, and its base path
  // is the viewed log's, read and never written.
  ProgramState log = view.values;
  log.model_code = view.family;
  log.is_log_chosen = true;
  log.log_base_path = base_path_of(view.log_file);
  log.log_name = log_name_of(log.log_base_path);
  const QString whose =
      QStringLiteral("viewed log of %1 (%2)")
          .arg(serial_text.trimmed(), view.of_implant_in_hand ? QStringLiteral("the pacemaker in hand")
                                                              : QStringLiteral("not the pacemaker in hand"));
  const QString caption = view.wuno ? QStringLiteral("Wuno") : titles->caption;
  stats_opener_.show_view(
      log, std::make_unique<ViewedLogStatsHost>(*stats_host_, log, serial_text, caption, whose),
      window_.get());
}

QString ProgrammerApp::implant_held_by() const {
  if (temp_window_ && temp_window_->model().running()) return QStringLiteral("temporary pacing runs");
  if (threshold_window()) return QStringLiteral("the threshold test is open");
  return {};
}

void ProgrammerApp::open_temp_pacing() {
  close_temp_pacing();
  const int c = st_.model_code;
  if (c <= 0 || is_old_single_family(c)) st_.temp_rate_code = 93;
  if (is_dual_rr_or_plus_family(c)) st_.temp_rate_code = 159;
  if (is_dual_family(c)) st_.temp_rate_code = 48;
  window_->view().cmds[CommandStates::toolbar(8)].pressed = true;
  temp_window_ =
      new TempPacingWindow(ToolContext{st_, link_, *tool_fx_, logs_->writer}, window_.get());
  temp_window_->setAttribute(Qt::WA_DeleteOnClose);
  temp_window_->main_panel = [this] {
    const PanelControl& p = window_->view().panel[Ctl::parameter_panel];
    return TempPacingWindow::MainPanel{p.left, p.top, panel_actions_->toolbar_height_px()};
  };
  temp_window_->open_rate_picker = [this](double left, double top) -> QWidget* {
    return pickers_->open(pickers::OpenRequest(pickers::PickerKind::Frt, 3), left, top, temp_window_);
  };
  temp_window_->show();
  temp_window_->raise();
  window_->refresh();
}

void ProgrammerApp::end_owed_temp_pacing() {
  // The end the pacing window's Cancel sends, with no window: its billboard, entry and boxes.
  tools::TempPacingView no_window;
  tools::TempPacing pacing(st_, link_, *tool_fx_, logs_->writer, no_window);
  pacing.end_owed();
  window_->refresh();
}

bool ProgrammerApp::urgent_above_pacing_question() const {
  // The pacing run is on the stack below with the gate lent: it waits on a question of its own.
  return st_.holder_below > 0 && temp_window_ && temp_window_->model().running();
}

bool ProgrammerApp::owed_pacing_end_due() const { return urgent_ && urgent_->run_on_end_due(); }

bool ProgrammerApp::wand_key_command_waits() const { return receive_fx_ && receive_fx_->key_command_waits(); }

void ProgrammerApp::close_temp_pacing() {
  if (temp_window_) temp_window_->close();
}

ReportContext ProgrammerApp::report_context() {
  // The report shows what the implant holds: the panel as it shows the twins, with the life
  // estimated for them; the page says so when edits wait or the implant may hold other values.
  const bool family = find_family(st_.model_code) != nullptr;
  auto held = std::make_shared<ImplantPanel>(
      family ? implant_panel(st_, window_->view()) : ImplantPanel{window_->view().panel, {}});
  // A value the implant holds on test is printed as the test's, never as programmed.
  const std::vector<DocumentValueOnTest> on_test = document_values_on_test(st_, window_->view());
  for (const DocumentValueOnTest& v : on_test)
    if (v.button) held->panel[*v.button].caption = on_test_caption(v.now);
  const PanelModel& pm = held->panel;
  ReportContext c;
  c.st = &st_;
  c.main.caption = [held](const QString& key) {
    const auto ctl = PanelModel::find(key);
    return ctl ? held->panel[*ctl].caption : QString();
  };
  c.main.value = [held](const QString& key) {
    const auto ctl = PanelModel::find(key);
    return ctl ? held->panel[*ctl].value : 0;
  };
  c.notice = implant_values_notice_of(st_, on_test);
  c.main.model = report_model_name(st_.model_code, pm[Ctl::model_label].caption);
  c.main.serial_text = pm[Ctl::serial_label].caption;
  c.main.battery_text = pm[Ctl::battery_label].caption;
  c.live.model_code = st_.model_code;
  c.live.mode_button = pm[Ctl::mode_button].caption;
  c.live.hysteresis_frame_caption = pm[Ctl::hysteresis_frame].caption;
  c.live.dynamic_av_delay_button = pm[Ctl::dynamic_av_delay_button].caption;
  c.live.bivent_button = pm[Ctl::bivent_button].caption;
  c.live.rate_drop_button = pm[Ctl::rate_drop_button].caption;
  c.live.imp_a_txt = st_.imp_a_txt;
  c.live.imp_v_txt = st_.imp_v_txt;
  c.live.imp_lv_txt = st_.imp_lv_txt;
  c.live.thr_amp_a_text = st_.thr_amp_a_text;
  c.live.thr_sens_a_text = st_.thr_sens_a_text;
  c.live.thr_amp_v_text = st_.thr_amp_v_text;
  c.live.thr_sens_v_text = st_.thr_sens_v_text;
  c.live.thr_amp_lv_text = st_.thr_amp_lv_text;
  c.pacer_info = window_->view().panel[Ctl::implant_info_label].caption;
  // Once a life was estimated, the report's is that of the values the implant holds.
  if (family && life_from_pacer_info(c.pacer_info) != kLifeUnknown)
    c.life = life_from_pacer_info(QStringLiteral("* Life (Approx) ") + held->life);
  c.rate_response_frame_visible = pm[Ctl::rate_response_show_frame].visible;
  c.antitachy_ticked = pm[Ctl::antitachy_box].value != 0;
  const QString dir = QCoreApplication::applicationDirPath();
  c.files.afm_folder = dir + QStringLiteral("/Fonts");
  c.files.logo_file = dir + QStringLiteral("/ZEL_ICON_JPG.jpg");
  c.close_recording_viewer = [this] {
    if (viewer_) viewer_->close();
  };
  c.show_billboard = [this](const QString& text) { billboard_->show_text(text); };
  c.unload_billboard = [this] { billboard_->unload(); };
  c.toolbar_bottom = [this] { return toolbar_bottom(); };
  c.typed_kept = &typed_kept_;
  return c;
}

QToolBar* ProgrammerApp::toolbar() const {
  return window_->findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
}

int ProgrammerApp::toolbar_bottom() const {
  const QToolBar* bar = toolbar();
  return bar ? bar->mapToGlobal(QPoint(0, bar->height())).y() - 1 : window_->y();
}

void ProgrammerApp::place_report(ReportWindow& report) {
  // Centred on the main window; on a screen too small for that, below the toolbar, whose Urgent
  // stays in sight and in reach while the report is open.
  centre_clear_of(report, *window_, toolbar_bottom(),
                  [&report](const QRect& room) { report.fit_in(room); });
}

void ProgrammerApp::refresh_documents() {
  if (report_ && report_->isVisible()) report_->refresh_values(report_context());
}

void ProgrammerApp::open_report() {
  // What was typed in the report open already stays in it.
  if (report_ && report_->isVisible() && report_->is_report_of(st_)) {
    report_->raise();
    report_->activateWindow();
    return;
  }
  if (report_) report_->close_by_program(ReportCloseCause::other_implant);
  report_ = new ReportWindow(report_context(), window_.get());
  report_->setAttribute(Qt::WA_DeleteOnClose);
  place_report(*report_);
  report_->show();
  report_->raise();
}

void ProgrammerApp::start() {
  window_->load();
  // A change sent before the program last ended whose answer never came (a reset): into its
  // implant's log as of unknown outcome, and told in a box of its own once the window is up.
  if (const QString told = file_changes_owed_at_start(st_, logs_->writer); !told.isEmpty())
    tell_when_idle([told] { return told; }, true);
  // The detail frames of the optional groups start as their Show/Hide boxes say.
  PanelModel& pm = window_->view().panel;
  toggle_rate_response_frame(pm);
  toggle_antitachy_frame(pm);
  toggle_night_frame(pm);
  window_->refresh();
  splash_->show_centred();
}
