#pragma once
// The log browser's loader: lists a stored command log, makes its implant the current one and
// brings back the parameter set of its oldest entry (or the family's nominal set). When the
// log's implant differs from the one in hand it repeats the interface handshake.

#include <QString>
#include <optional>
#include <vector>

#include "common/program_state.h"
#include "link/port_io.h"
#include "logs/command_log_format.h"
#include "logs/implant_file.h"
#include "logs/log_list_model.h"

// What the loader does outside the log and the program state.
class LogLoaderHooks {
 public:
  virtual ~LogLoaderHooks() = default;
  // The serial port (nullptr or closed: no port work).
  virtual PortIo* port() { return nullptr; }
  // The serial label serial_label ("K" and the like are added by the display update).
  virtual void show_serial(const QString& /*caption*/) {}
  // The model label model ("Wuno" for identification byte 5).
  virtual void show_model_name(const QString& /*caption*/) {}
  // Unknown model: the labels serial_label and battery_label and the mode button show "......", toolbar buttons
  // 1..9, Program and its menu entry are disabled, blank_para, and the window caption becomes
  // `caption`.
  virtual void show_unknown_model(const QString& /*caption*/) {}
  virtual void clear_model_menu_set() {}
  virtual void update_screen() {}
  // Another log is about to become the one in hand: what belonged to the implant before (its
  // marker stream or ECG recording, its tool, threshold and statistics windows) goes first, while
  // its own log is still the current one.
  virtual void leave_implant() {}
  // The log's implant is the one in hand: the information panel sums up `entries`, its whole
  // command log, in place of the implant's before.
  virtual void show_summary(ProgramState& /*st*/, const std::vector<LogEntry>& /*entries*/,
                            bool /*plus*/) {}
  // A log that cannot be read or is damaged; the default shows it in the message box.
  virtual void report(const QString& text);
};

enum class LogLoad {
  no_log,         // no command log beside the picked file: the list stays empty
  empty_log,      // a log of length 0
  unreadable,     // the log could not be opened or read, or is shorter than its header
  snapshot,       // the parameters of the oldest entry were restored
  nominal_set,    // the family's nominal set was applied
  no_family,      // the header names no family: no values are shown, a file message says why
  no_values,      // the oldest entry is damaged: no values are shown, the damage message says why
  unknown_model,  // the "Unknown Model" path
  busy,           // an exchange with the interface waits: nothing was loaded
};

// OpenLogFile: st.log_path, st.log_base_path and st.is_log_chosen name the picked file. The log's
// header is the implant in hand from now on: its identification byte addresses every request
// (model_id and model_id_var) with its serial number, whatever nominal set the family gets. An
// entry that cannot be read is reported as a problem of the file.
LogLoad OpenLogFile(ProgramState& st, ImplantFile& file, LogListModel& list,
                    LogLoaderHooks& hooks);

// The two frames with which the interface opens the link; the second only after the interface
// accepted the first. Bounded wait; false when the first was not accepted in time.
bool repeat_interface_handshake(ProgramState& st, PortIo& port);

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
// kThresholdLogFilter): the picked file becomes the log in use and the loader lists the same
// implant's command log. nullopt, with nothing changed, when the dialog was cancelled.
inline const QString kThresholdLogFilter = QStringLiteral("*.thx|*.thx");
std::optional<LogLoad> open_picked_recording(ProgramState& st, FileChooser& chooser,
                                             const QString& filter, ImplantFile& file,
                                             LogListModel& list, LogLoaderHooks& hooks);

// openlog.Click: the open dialog for a command log, then the loader. nullopt when cancelled
// (is_log_chosen is then 0).
std::optional<LogLoad> openlog_click(ProgramState& st, FileChooser& chooser, ImplantFile& file,
                                     LogListModel& list, LogLoaderHooks& hooks);
