#pragma once
// A log or recording opened to look at (a command log from the Log Browser, an ECG recording or a
// threshold log with the command log beside it) is a view: it has a model of its own, built from
// the log's header and one of its entries, and never writes the implant in hand (its working set,
// its twins, its identification byte and serial number, the files its entries go to). The main
// window shows the view in place of the implant in hand, says whose log and which entry it shows,
// and gives the implant in hand back when the view is left.

#include <QString>
#include <vector>

#include "common/program_state.h"
#include "logs/command_log_format.h"

struct LogView {
  enum class Source { command_log, ecg_recording, threshold_log };

  bool open = false;
  Source source = Source::command_log;
  QString picked;    // the file chosen in the dialog
  QString log_file;  // the command log beside it, whose entries are listed
  int header_byte = 0;
  int serial = 0;
  bool plus = false;
  // The log's header names the implant in hand.
  bool of_implant_in_hand = false;
  // The record whose values the view shows (2 the oldest entry); 0 when it shows none of an entry
  // (a log whose oldest entry holds no values shows its family's nominal set).
  qint64 record = 0;
  QString entry_text;  // that entry's text as listed, trimmed
  bool nominal = false;
  // Identification byte 5: the model label shows "Wuno".
  bool wuno = false;
  // No values are shown: no family reads the log's values ("Unknown Model", or a header no family
  // takes), or the entry they would come from is damaged.
  bool no_values = false;
  // The family that reads the log's entries, by its header (0: none). A view whose oldest entry
  // is damaged shows no values, but each sound entry's on a double-click on its row.
  int family = 0;
  // The damaged record the view would have shown (2 the oldest entry); 0 when none.
  qint64 damaged_record = 0;
  // The last record listed: the list is the view's while it ends there.
  qint64 last_record = 0;
  // The entries the information panel sums up for this log.
  std::vector<LogEntry> summary_entries;
  // The view's own model: the log's identification and serial number, and the shown entry's
  // values as working set and twins alike (nothing in it is pending).
  ProgramState values;
};

// The view's model starts from the implant in hand's program-wide settings with nothing of its
// implant: no family, serial, values, twins or status.
void start_view_values(LogView& view, const ProgramState& in_hand);

// What the wand's program key is told while a view is shown.
QString program_key_in_view_text();

// What the window caption says while the view is shown: whose log (the serial label's text,
// `serial_text`), whether it is the implant in hand's, and which entry's values are on the panel.
QString log_view_caption(const LogView& view, const QString& serial_text);
