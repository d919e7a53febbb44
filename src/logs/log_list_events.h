#pragma once
// The log list's events: a click marks the clicked row bold, leaving a cell takes the mark
// away, and a double-click opens the entry behind the row: a parameter snapshot becomes the
// pending set (compared with the implant's values), a statistics entry opens its window, any
// other entry has no data to show.

#include <QString>

#include "common/program_state.h"
#include "logs/implant_file.h"
#include "logs/log_list_model.h"

class LogListHooks {
 public:
  virtual ~LogListHooks() = default;
  virtual void close_recording_viewer() {}
  // The serial label serial_label.
  virtual void show_serial(const QString& /*caption*/) {}
  virtual void update_screen() {}
  // The statistics window of the older families (Fstat) or of the plus families (fStat_N).
  virtual void show_statistics(bool /*plus*/) {}
  virtual void but_stat(bool /*enable*/, bool /*enable_interrogate*/) {}
  virtual void chk_active_ctrl() {}
  // A log that cannot be read; the default shows it in the message box.
  virtual void report(const QString& text);
};

void list1_click(LogListModel& list, LogListHooks& hooks);
void list1_leave_cell(LogListModel& list);

enum class LogRowOpen { snapshot, statistics, no_data, unreadable, no_row };

// command_log_list.DblClick on the list's current row.
LogRowOpen list1_dblclick(ProgramState& st, ImplantFile& file, LogListModel& list,
                          LogListHooks& hooks);

// Family letter of the serial label by a log header's identification byte ("" for none).
QString serial_letter(int header_byte);
