#pragma once
// The whole application: program state, the serial link and its supervisor, the receive event,
// the command log, the main window with its billboard, message box and splash window, and the
// other subsystems plugged into the window.

#include <memory>
#include <optional>

#include "common/program_state.h"
#include "ecg/ecg_stream.h"
#include "ecg/implant_ecg_files.h"
#include "ecg/live_strip.h"
#include "ecg/ui/ecg_viewer.h"
#include "ecg/ui/live_strip_widget.h"
#include "link/command_effects.h"
#include "link/link_supervisor.h"
#include "link/port_discovery.h"
#include "link/receive_event.h"
#include "link/serial_link.h"
#include "link/ui/billboard.h"
#include "link/ui/message_box_window.h"
#include "link/ui/splash_window.h"
#include "logs/implant_logs.h"
#include "logs/log_view.h"
#include "mainwin/main_window.h"
#include "reports/stored_stats.h"
#include "reports/ui/report_window.h"
#include "stats/ui/stats_window_opener.h"
#include "threshold/ui/threshold_window.h"
#include "app/wiring/urgent_dispatch.h"
#include "tools/ui/clock_window.h"
#include "tools/ui/implant_data_window.h"
#include "tools/ui/longevity_window.h"
#include "tools/ui/temp_pacing_window.h"

class QToolBar;
class WindowLogEffects;
class WindowScreenHost;
class WindowLinkEffects;
class WindowReceiveEffects;
class WindowCommandEffects;
class AppLogHooks;
class WindowRuleSink;
class AppListHooks;
class WindowPanelActions;
class WindowDrawEcgEffects;
class WindowMarkerEffects;
class WindowToolEffects;
class ToolEffects;
class WindowLongevityHost;
class WindowStatsHost;
class WindowThresholdHost;
class WindowPickerHost;
class WaitingBoxes;
namespace panel {
class PanelControls;
class PanelPickerRules;
}  // namespace panel
namespace pickers {
class PickerWindows;
}

class ProgrammerApp {
 public:
  // `splash_picture` empty: the program folder's picture.
  explicit ProgrammerApp(PortLister lister = system_ports, QString splash_picture = {});
  ~ProgrammerApp();
  ProgrammerApp(const ProgrammerApp&) = delete;
  ProgrammerApp& operator=(const ProgrammerApp&) = delete;

  // Loads the main window and shows the splash; the splash shows the main window a second
  // later, and its first activation starts the interface search.
  void start();

  ProgramState& state() { return st_; }
  MainWindow& window() { return *window_; }
  SerialLink& link() { return link_; }
  const LiveStrip& strip() const { return strip_; }
  LinkSupervisor& supervisor() { return *supervisor_; }
  ImplantLogs& logs() { return *logs_; }
  Billboard& billboard() { return *billboard_; }
  MessageBoxWindow& message_box_window() { return box_; }
  SplashWindow* splash() { return splash_.get(); }
  CommandEffects& command_effects();
  ToolEffects& tool_effects();
  ReceiveEvent& receive_event() { return *receive_; }
  pickers::PickerWindows& pickers() { return *pickers_; }
  panel::PanelControls& panel_controls() { return *panel_; }
  // tbmark.Click with the link-lost exit when the request cannot be written.
  void toggle_marker();
  // An error inside a command or an event handler: logged as an error entry of the implant's
  // command log and shown in a box; the link is set back for the next exchange. `context` is
  // the failing command's own error text (for example "Interrogation Error").
  void report_error(const QString& context, const QString& what, bool implant_command);
  // Why a log cannot be opened from the Log Browser now (a threshold test or an ECG recording
  // runs on the implant in hand); empty when it can.
  QString log_opening_refused() const;
  // tbtemp.Click past its Auto Measure refusal: the family's rate preset, then the window.
  void open_temp_pacing();
  void close_temp_pacing();
  TempPacingWindow* temp_pacing_window() const { return temp_window_; }
  // What the patient report reads of the main window and the program state.
  ReportContext report_context();
  // pinfo.Click: the patient report window, modeless; the report of the implant in hand already
  // open comes to the front as it is.
  void open_report();
  ReportWindow* report_window() const { return report_; }
  // The open report of the implant in hand, and the follow-up sheet over it, show what the
  // implant holds now, with the notices of now. Derived: the end of every display update and of
  // every exchange (a threshold step or End, an urgent set by either path, a reset) calls it,
  // whatever caused the change.
  void refresh_documents();
  // The open threshold window; none once it has unloaded, also before it is deleted.
  ThresholdWindow* threshold_window() const {
    return thr_window_ && thr_window_->loaded() ? thr_window_.data() : nullptr;
  }
  QDialog* stats_window() const { return stats_opener_.open_window(); }
  // The statistics window of the implant in hand, from the toolbar or a log row: it offers
  // Read and Reset as the main window offers its statistics command.
  void show_statistics();
  // A statistics row of the viewed log: that log's statistics in a window of their own, a view
  // of the log (its serial in the title, no command on any implant). It closes with the view.
  void show_view_statistics(const LogView& view);
  QDialog* view_stats_window() const { return stats_opener_.view_window(); }
  // What holds the implant in hand while the main window offers no command on it (a test that
  // runs); empty for anything else.
  QString implant_held_by() const;
  // A wand key's Interrogate or Program is taken and waits to run from the event loop.
  bool wand_key_command_waits() const;
  // The interface's own set is in, its read waits behind a box, and the end of what runs on over
  // the set (temporary pacing still owed, a threshold test the interface may still run) goes out
  // on one of the next turns of the event loop.
  bool owed_pacing_end_due() const;
  bool stats_window_open() const {
    return stats_opener_.open_window() && stats_opener_.open_window()->isVisible();
  }
  // A change of family or implant (the Models menu, a log loaded, an interrogation that finds
  // another implant): what belonged to the implant before goes. The marker stream or ECG
  // recording is switched off (not after an interrogation, whose own ending restarts the stream
  // for the implant it found); the windows opened for it close through their own ending; the
  // statistics read from it are forgotten.
  void end_stream_and_recording();
  // `cause` says why, in the open report's question about typed data not saved. A view closes
  // them too (they would draw on or act beside the view) but ends nothing of the implant's data.
  void close_implant_windows(ReportCloseCause cause);
  // The implant in hand's session has ended (models/implant_session.h): its windows close, the
  // list and summary of an implant whose read wrote no entry go, the records are the new
  // implant's own. The one place where what has windows ends with the session.
  void end_implant_session(ReportCloseCause cause);
  // The same for a session that ended inside an exchange, once no exchange runs.
  void end_owed_session();
  // Ends temporary pacing the implant in hand may still run, with no window open.
  void end_owed_temp_pacing();
  // The longevity window, when open, shows the implant in hand's estimate.
  void reload_longevity();
  // The log or recording viewed (open while the window shows it in place of the implant in hand).
  const LogView& log_view() const { return view_; }
  // The view ends: the window, the log list and the information panel show the implant in hand
  // again, as they were before the view (the view wrote nothing of it), and a recording viewer
  // opened with the view closes. Nothing when no view is open.
  void leave_log_view();

 private:
  // An urgent call runs above a question the temporary pacing window's run asks.
  bool urgent_above_pacing_question() const;
  void wire_window();
  void wire_handlers();
  // The main window's toolbar, and the global y of its bottom edge.
  QToolBar* toolbar() const;
  int toolbar_bottom() const;
  // The report centred on the main window, clear of its toolbar.
  void place_report(ReportWindow& report);
  // The view drawn in the main window: the log's values on the panel (not editable), the caption
  // naming whose log and which entry, Program off.
  void show_log_view();
  // The implant in hand's command log listed again.
  void list_implant_log();

  ProgramState st_;
  SerialLink link_;
  std::unique_ptr<MainWindow> window_;
  Billboard* billboard_ = nullptr;  // owned by the main window
  MessageBoxWindow box_;
  // Boxes put off or held until the exchange or urgent call has ended (waiting_boxes.h).
  std::unique_ptr<WaitingBoxes> waiting_boxes_;
  // The window's box, each one marked as a wait of the exchange that asks it.
  std::unique_ptr<MessageBoxService> gated_box_;
  // The rule checks made so far, and whether one runs now (its report is the box it asks).
  int rule_checks_ = 0;
  bool checking_rules_ = false;
  std::unique_ptr<SplashWindow> splash_;
  std::unique_ptr<WindowLogEffects> log_fx_;
  std::unique_ptr<ImplantLogs> logs_;
  std::unique_ptr<WindowScreenHost> screen_host_;
  std::unique_ptr<WindowLinkEffects> link_fx_;
  std::unique_ptr<LinkSupervisor> supervisor_;
  std::unique_ptr<WindowReceiveEffects> receive_fx_;
  std::unique_ptr<ReceiveEvent> receive_;
  std::unique_ptr<UrgentDispatch> urgent_;
  // An interface's set was heard and the link went before what runs on over it (temporary
  // pacing, the interface's threshold test) had ended: owed again once the interface is found.
  bool run_on_end_lost_ = false;
  std::unique_ptr<AppLogHooks> log_hooks_;
  std::unique_ptr<WindowCommandEffects> command_fx_;
  std::unique_ptr<WindowRuleSink> rule_sink_;
  std::unique_ptr<AppListHooks> list_hooks_;
  std::unique_ptr<WindowPickerHost> picker_host_;
  std::unique_ptr<panel::PanelPickerRules> picker_rules_;
  std::unique_ptr<pickers::PickerWindows> pickers_;
  std::unique_ptr<WindowPanelActions> panel_actions_;
  std::unique_ptr<panel::PanelControls> panel_;
  LiveStrip strip_;
  std::uint64_t input_taken_seen_ = 0;  // the link's count of input taken when the last pair came
  LiveStripWidget* strip_widget_ = nullptr;  // owned by the main window
  std::unique_ptr<ImplantEcgFiles> ecg_files_;
  std::unique_ptr<WindowDrawEcgEffects> draw_fx_;
  std::unique_ptr<EcgStream> ecg_stream_;
  std::unique_ptr<WindowMarkerEffects> marker_fx_;
  QPointer<EcgViewer> viewer_;
  std::unique_ptr<WindowToolEffects> tool_fx_;
  std::unique_ptr<WindowLongevityHost> longevity_host_;
  // The life estimate of the implant's set when the threshold test opened.
  QString life_before_test_;
  std::unique_ptr<WindowStatsHost> stats_host_;
  StatsWindowOpener stats_opener_;
  // Patient data of reports closed with their question unanswered, by record file.
  KeptTypedDataMap typed_kept_;
  // Records typed in the implant data window and kept, unwritten, for their implants.
  tools::KeptImplantRecords kept_records_;
  QPointer<TempPacingWindow> temp_window_;
  QPointer<LongevityWindow> longevity_;
  QPointer<ClockWindow> clock_window_;
  QPointer<ImplantDataWindow> implant_data_;
  QPointer<ReportWindow> report_;
  std::unique_ptr<WindowThresholdHost> threshold_host_;
  QPointer<ThresholdWindow> thr_window_;
  // At close, tries once the end the implant in hand owes (its threshold window's End); false
  // when it was not taken and the close stops, told in a box. A second close of the same
  // implant tries again and goes on whatever comes of it.
  bool end_owed_threshold_at_close();
  // A box of its own once no exchange, urgent call or box runs (`once_shown`: and the main
  // window is up, the splash gone): `text` as it is then (none when it is empty).
  void tell_when_idle(std::function<QString()> text, bool once_shown, const char* icon = "crit");
  // The implant (identification byte, serial number) whose owed end a close could not give.
  std::optional<std::pair<int, int>> owed_end_told_at_close_;
  LogView view_;
  // What the main window showed of the implant in hand when the view took it; held while the
  // view is shown.
  std::optional<MainView> view_before_;
  // The implant in hand's information panel changed while the view was shown.
  bool pacer_info_changed_ = false;
  // The log list shows a picked log, not the implant in hand's.
  bool list_taken_ = false;
  // Counts views: a recording viewer closing ends only the view it was opened with.
  int view_generation_ = 0;
};

// read_patient_name: the patient's name from record 1 of the implant's patient-data file; nullopt when
// the file holds no record (or cannot be opened), and while another implant named under the wand
// is unread (no implant is in hand).
std::optional<QString> read_patient_name(ProgramState& st, ImplantFile& file);
