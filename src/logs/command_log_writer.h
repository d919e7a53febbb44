#pragma once
// The command-log writer: stamps the caller's message with date and time, refreshes the log's
// header, appends the entry to the implant's log and to the log list, and rebuilds the
// information panel from the log. A failure (a file that cannot be opened or
// written, an image element that is not a byte) is reported as what it is; the link is left
// alone, and the list never shows an entry that is not on disk.

#include <QDateTime>
#include <QString>
#include <optional>

#include "link/command_log.h"
#include "logs/command_log_format.h"
#include "logs/implant_file.h"
#include "logs/log_list_model.h"
#include "logs/pacer_info.h"

// What the writer does outside the log itself.
class CommandLogEffects {
 public:
  virtual ~CommandLogEffects() = default;
  virtual QDateTime now() { return QDateTime::currentDateTime(); }
  // Bring the billboard to the front.
  virtual void raise_billboard() {}
  // The longevity window's estimate ("5 Yrs 4 Mon", or "--").
  virtual QString longevity_text(ProgramState&) { return QStringLiteral("--"); }
  // Set up the live strip again.
  virtual void init_ecg() {}
  // A failure of the writer; the default shows it in the message box.
  virtual void report_failure(const QString& text);
  // The log listed again holds damaged entries (named in `text`); the default shows it in the
  // message box. The entry is written all the same.
  virtual void report_damage(const QString& text);
};

class CommandLogWriter : public CommandLog {
 public:
  CommandLogWriter(ImplantFile& file, LogListModel& list, PacerInfoModel& panel,
                   CommandLogEffects& effects)
      : file_(file), list_(list), panel_(panel), fx_(effects) {}

  void show_log_entry(ProgramState& st) override { write(st, false); }
  void show_plus_log_entry(ProgramState& st) override { write(st, true); }
  bool store_for_named(ProgramState& st, const NamedImplant& who) override;
  bool file_for(ProgramState& st, const ImplantIdentity& who, bool plus) override;

  // The information panel rebuilt from `entries`, the whole command log of the implant in hand
  // (or the entries of it the panel reads), which the log list shows: the next entry written to
  // that log goes on from them.
  void show_summary(ProgramState& st, const std::vector<LogEntry>& entries, bool plus);

  // Whether the last entry reached the disk, and why not.
  bool last_ok() const { return ok_; }
  const QString& last_error() const { return error_; }

 private:
  // An entry of the implant in hand: filed under the implant the last read identified, or
  // under none.
  void write(ProgramState& st, bool plus);
  // The entry into the log of `who`, the implant a reply identified and the one in hand: its
  // log, its list and the panel. Nothing of the window's idea of the implant is read.
  void write_for(ProgramState& st, const ImplantIdentity& who, bool plus);
  // The entry into the own log of `who`, an implant not in hand, without its image.
  bool store_apart(ProgramState& st, const ImplantIdentity& who, int kind);
  // No reply has identified an implant: the entry blames none.
  void drop(ProgramState& st, bool plus);
  bool reload_needed(const ProgramState& st, const ImplantIdentity& who, bool plus) const;
  void reload(ProgramState& st, const ImplantIdentity& who, bool plus);
  // The panel's entries of the open log, read again unless they are the ones of its first
  // `entries` entries already.
  void follow_sources(const ProgramState& st, bool plus, qint64 entries);
  void fail(const QString& text);
  // The time the entry is stamped with: the event's, when the caller gave it, else now; the
  // caller's time is used once.
  QDateTime stamp_time(ProgramState& st);

  ImplantFile& file_;
  LogListModel& list_;
  PacerInfoModel& panel_;
  CommandLogEffects& fx_;
  bool ok_ = true;
  QString error_;
  QString entry_;  // the entry being written, stamped
  // What the panel reads of the log being written, kept from entry to entry: a new entry costs
  // the same whatever the log's length.
  PacerSources sources_;
  QString sources_path_;
  qint64 sources_count_ = -1;
  bool sources_plus_ = false;
};

// The header of the implant in hand's log: its identification byte and serial bytes; nullopt
// when one of them is no byte. Every writer of a header uses it, so a log never names another
// implant or a family code in place of the identification byte.
std::optional<CommandLogHeader> implant_header(const ProgramState& st);
// The header of the log of `who`; nullopt when its identification byte is no byte or its serial
// number no serial number.
std::optional<CommandLogHeader> header_of(const ImplantIdentity& who);

// A writer failure as the user is told it: the reason (the file and why), then the entry that
// was not stored, whole with its stamp, when there is one.
QString command_log_failure_text(const QString& reason, const QString& entry = {});
