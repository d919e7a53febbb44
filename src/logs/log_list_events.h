#pragma once
// The log list's events: a click marks the clicked row bold, leaving a cell takes the mark
// away, and a double-click opens the entry behind the row: a parameter snapshot is shown as a
// view of the log (logs/log_view.h), a statistics entry opens the statistics window of the
// implant in hand, any other entry has no data to show.

#include <QString>

#include "common/program_state.h"
#include "logs/implant_file.h"
#include "logs/log_list_model.h"
#include "logs/log_loader.h"
#include "logs/log_view.h"

class LogListHooks {
 public:
  virtual ~LogListHooks() = default;
  virtual void close_recording_viewer() {}
  // The statistics window of the older families (Fstat) or of the plus families (fStat_N).
  virtual void show_statistics(bool /*plus*/) {}
  virtual void chk_active_ctrl() {}
  // A log that cannot be read; the default shows it in the message box.
  virtual void report(const QString& text);
};

void list1_click(LogListModel& list, LogListHooks& hooks);
void list1_leave_cell(LogListModel& list);

// snapshot: the view shows the entry; busy: a command waits for its reply, nothing was opened.
enum class LogRowOpen { snapshot, statistics, no_data, unreadable, no_row, busy };

// command_log_list.DblClick on the list's current row of the implant in hand's own log (no view
// shown). A snapshot opens `view` through the loader (`view_hooks`), the row's entry shown; the
// implant in hand in `st` is not written (only its file bookkeeping and the exchange gate).
LogRowOpen list1_dblclick(ProgramState& st, ImplantFile& file, LogListModel& list, LogView& view,
                          LogListHooks& hooks, LogLoaderHooks& view_hooks);

// Family letter of the serial label by a log header's identification byte ("" for none).
QString serial_letter(int header_byte);
