#pragma once
// The log browser's loader: lists a stored command log and builds a view of it (logs/log_view.h):
// the log's implant, named by its header, with the values of its oldest entry (or the family's
// nominal set). The implant in hand stays what it was: its values, twins, identification and
// files are never written, and nothing is sent to the interface.

#include <QString>
#include <optional>
#include <vector>

#include "common/program_state.h"
#include "logs/command_log_format.h"
#include "logs/implant_file.h"
#include "logs/log_list_model.h"
#include "logs/log_view.h"

// What the loader does outside the log and the view.
class LogLoaderHooks {
 public:
  virtual ~LogLoaderHooks() = default;
  // A view is about to take the window: what was opened for the implant in hand (its marker
  // stream or ECG recording, its tool, threshold and statistics windows) goes first.
  virtual void leave_implant() {}
  // The view is complete: the window shows it. Boxes a family screen asks while it is drawn
  // come through the message box service.
  virtual void show_view(LogView& /*view*/) {}
  // A statistics entry of the viewed log was opened: the window shows that log's statistics, as
  // a view of the log (every command on the implant off); the implant in hand is not touched.
  virtual void show_statistics(const LogView& /*view*/) {}
  // A log that cannot be read or is damaged; the default shows it in the message box.
  virtual void report(const QString& text);
};

enum class LogLoad {
  no_log,         // no command log beside the picked file: the list stays empty
  empty_log,      // a log of length 0
  unreadable,     // the log could not be opened or read, or is shorter than its header
  snapshot,       // the view shows the parameters of the oldest entry
  nominal_set,    // the view shows the family's nominal set
  no_family,      // the header names no family: no values are shown, a file message says why
  no_values,      // the oldest entry is damaged: no values are shown, the damage message says why
  unknown_model,  // the "Unknown Model" path
  busy,           // an exchange with the interface waits: nothing was loaded
};

// Whether the outcome opened a view.
inline bool view_opened(LogLoad outcome) {
  return outcome == LogLoad::snapshot || outcome == LogLoad::nominal_set ||
         outcome == LogLoad::no_family || outcome == LogLoad::unknown_model ||
         outcome == LogLoad::no_values;
}

// OpenLogFile: view.picked and view.source name the picked file. The list shows the command log
// beside it; the view (view.open) holds the log's implant and values. `in_hand` is only read.
// An entry that cannot be read is reported as a problem of the file.
LogLoad OpenLogFile(const ProgramState& in_hand, ImplantFile& file, LogListModel& list,
                    LogView& view, LogLoaderHooks& hooks);

// A double-click on a parameter snapshot of the implant in hand's own log, `log_file`, listed in
// `list`: the log is viewed as OpenLogFile views it, showing the values of entry `record`; the
// list is not listed again and its current row stays. The implant in hand is not touched (`st`
// only for the exchange gate: not while a command waits for its reply). As for a log picked in
// the Log Browser, what is open for the implant in hand goes first (leave_implant).
LogLoad view_own_log_entry(ProgramState& st, const QString& log_file, qint64 record,
                           ImplantFile& file, LogListModel& list, LogView& view,
                           LogLoaderHooks& hooks);

// A double-click on a row of a viewed log: a parameter snapshot becomes the entry the view shows,
// a statistics entry shows the viewed log's statistics (hooks.show_statistics); the implant in
// hand is not touched. Any other entry has no data to show, told in a box.
enum class ViewRowOpen { snapshot, statistics, no_data, unreadable, no_row };
ViewRowOpen open_view_row(const ProgramState& in_hand, LogView& view, ImplantFile& file,
                          LogListModel& list, LogLoaderHooks& hooks);

// A file dialog, as the log and report openers configure it.
struct FileDialogRequest {
  QString title;
  QString folder;
  QString filter;
  QString default_suffix;
};
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen file's full path; empty when cancelled.
  virtual QString open_file(const FileDialogRequest& request) = 0;
};

// A recording picked in an open dialog (the threshold-log entry of the main window uses
// kThresholdLogFilter): the loader lists the same implant's command log as a view. nullopt, with
// nothing changed, when the dialog was cancelled.
inline const QString kThresholdLogFilter = QStringLiteral("*.thx|*.thx");
std::optional<LogLoad> open_picked_recording(ProgramState& st, FileChooser& chooser,
                                             const QString& filter, ImplantFile& file,
                                             LogListModel& list, LogView& view,
                                             LogLoaderHooks& hooks);

// openlog.Click: the open dialog for a command log, then the loader. nullopt when cancelled.
std::optional<LogLoad> openlog_click(ProgramState& st, FileChooser& chooser, ImplantFile& file,
                                     LogListModel& list, LogView& view, LogLoaderHooks& hooks);
