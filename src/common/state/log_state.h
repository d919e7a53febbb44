#pragma once
// Command-log fields a caller sets before it runs a writer, and the per-implant path state.

#include <QDateTime>
#include <QString>
#include <array>

struct LogState {
  QString log_msg;         // text of the next entry; the writer empties it, also after a failure
  int log_rec_type = 0;    // kind byte of an older family's entry
  int log_rec_type_n = 0;  // kind byte of a plus family's entry
  bool is_err_entry = false;  // the next entry reports a failure
  // When the event the next entry records happened (an entry written after a box or a read
  // that followed it); unset, the entry is stamped when it is written. The writer clears it.
  QDateTime log_msg_time;
  bool is_log_chosen = false;  // a log picked in a file dialog is in use: keep its path
  QString log_base_path;   // the implant's files without extension
  QString log_path;        // the chosen file with its extension
  QString log_name;        // file name of log_base_path (letter, serial, suffix), no folder

  // The log whose entries the log list shows: serial number, file name and full path. The path
  // is what tells every change of log apart; the serial and the name keep their meaning for
  // the windows that read them.
  int listed_serial = 0;
  QString listed_log_name;
  QString listed_log_path;

  // The nine statistics counters of the next kind-9 entry of an older family, as plain decimal
  // text (the writer scrambles them): pace, noise, noise pacing, extra systoles, sensed below
  // 80, 80..100, 100..120, 120..140, above 140 bpm. Entries of other kinds store blanks there.
  std::array<QString, 9> rec_cnt;

  // Threshold results with their unit, as the information panel last found them in the log
  // (read by the report); each keeps its value when the log holds no such entry.
  QString thr_amp_a_text;
  QString thr_amp_v_text;
  QString thr_sens_a_text;
  QString thr_sens_v_text;
  QString thr_amp_lv_text;  // the left ventricle's amplitude (CRT families)
};
