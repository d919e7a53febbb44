#include "logs/log_loader.h"

#include <QFile>
#include <climits>

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "link/exchange_gate.h"
#include "logs/command_log_format.h"
#include "logs/command_log_reader.h"
#include "logs/log_check.h"
#include "logs/log_paths.h"
#include "logs/pacer_info.h"
#include "logs/stored_entry.h"
#include "models/identification.h"
#include "models/model_family.h"
#include "models/nominal_sets.h"
#include "models/param_twins.h"

void LogLoaderHooks::report(const QString& text) {
  MessageRequest r;
  r.text = text.toStdString();
  r.icon = "excl";
  message_box().ask(r);
}

namespace {

constexpr int kTextUnknownModel = 189;
constexpr int kTextNoData = 151;

QString joined(const QString& a, const QString& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return a + QStringLiteral("\n\n") + b;
}

// The view shows its values: the window draws them, and what a stored image's status says is
// told as the log's. Returns the file message of the status (empty: none).
QString show_values(LogView& view, LogLoaderHooks& hooks) {
  view.open = true;
  const QStringList status = show_stored_values(view.values, [&] { hooks.show_view(view); });
  return stored_status_text(status, view.log_file);
}

}  // namespace

namespace {

// The view of the log beside view.picked, showing the values of record `shown_record` (2 the
// oldest). OpenLogFile lists the log and shows its oldest entry; view_own_log_entry shows the
// entry `chosen` in the list, which already lists this log and stays as it is.
// `leave_first`: what is open for the implant in hand goes once the log is found to hold a
// header, so that a log that shows nothing (missing, empty, unreadable) ends nothing.
LogLoad view_log(const ProgramState& in_hand, ImplantFile& file, LogListModel& list, LogView& view,
                 LogLoaderHooks& hooks, qint64 shown_record, bool chosen, bool leave_first) {
  view.open = false;
  view.log_file = base_path_of(view.picked) + kCommandLogExt;
  const QString& log_file = view.log_file;
  // A row chosen in the list opens the log the list already shows: its rows stay as they are.
  // A log picked elsewhere takes the list, also when it shows nothing.
  auto none = [&](LogLoad outcome) {
    if (!chosen) list.clear();
    return outcome;
  };
  auto unreadable = [&](const QString& why) {
    file.close();
    hooks.report(QStringLiteral("The command log cannot be read: ") + why);
    return none(LogLoad::unreadable);
  };
  // Viewing opens read-only: nothing is created or changed beside a picked file.
  if (!file.open_path(log_file, kLogHeaderLen, FileUse::read)) {
    if (file.missing()) return none(LogLoad::no_log);
    return unreadable(file.error());
  }
  if (file.length() == 0) {
    file.close();
    return none(LogLoad::empty_log);
  }
  const auto header = read_log_header(file);
  file.close();
  if (!header) return unreadable(log_file + QStringLiteral(" is shorter than its header"));
  // An entry that ending a stream writes goes to the implant in hand's list before it is taken.
  if (leave_first) hooks.leave_implant();
  if (!chosen) list.clear();

  const int id_byte = header->model_id;
  view.header_byte = id_byte;
  view.serial = header->serial();
  view.plus = is_plus_family(id_byte);
  // After another implant was named and not read, none is in hand: the one the window still
  // names is only shown.
  view.of_implant_in_hand = in_hand.model_code != 0 && in_hand.serial_no != 65535 &&
                            !in_hand.in_hand_ended_by &&
                            header_names_implant(id_byte, view.serial, in_hand);
  view.record = 0;
  view.entry_text.clear();
  view.nominal = false;
  view.no_values = false;
  view.family = 0;
  view.damaged_record = 0;
  view.wuno = false;
  start_view_values(view, in_hand);
  ProgramState& v = view.values;
  // The view's implant is the log's, by its header: requests are never made from it, but the
  // screens caption by family and serial number.
  v.model_id = id_byte;
  v.model_id_var = id_byte;
  v.sn_hi = header->serial_hi;
  v.sn_lo = header->serial_lo;
  v.serial_no = view.serial;
  v.model_code = id_byte;

  const bool plus = view.plus;
  if (!file.open_path(log_file, log_entry_len(id_byte), FileUse::read))
    return unreadable(file.error());
  // Listed as it is read: the list keeps the texts, the shown entry and the few the panel reads
  // are kept whole, so a log of any length opens in one pass. A damaged entry is named and left
  // out; the sound ones after it are listed all the same.
  std::optional<LogEntry> shown_entry;
  QString shown_text;
  PacerSources sources;
  if (!chosen) {
    list.reserve(int(std::min<qint64>(file.complete_records(), INT_MAX)));
    list.set_word_wrap(true);
  }
  const EntryScan scan = scan_log_entries(file, [&](const ListedEntry& entry) {
    if (!chosen) add_listed_row(list, entry);
    // The values come from the shown entry only: a damaged one gives none, never another.
    const bool first = entry.number == shown_record;
    // The panel's summary is the log's whichever entry is shown: the oldest and those it reads.
    const bool summed = entry.number == 2 || panel_reads(entry);
    if (!first && !summed) return;
    if (auto e = decode_entry(entry.record.toByteArray(), plus)) {
      if (first) {
        shown_entry = *e;
        shown_text = entry.text();
      }
      if (summed) sources.add(*e);
    }
  });
  if (!chosen) list.set_last_record(scan.last_record);
  view.last_record = chosen ? list.last_record() : scan.last_record;
  // The list told the damage of the log it shows when it listed it.
  const std::optional<QString> damage = chosen ? std::nullopt : scan.damage;
  file.close();
  view.summary_entries = sources.entries();

  auto shown = [&](LogLoad outcome, const std::optional<QString>& file_problem) {
    const QString past = show_values(view, hooks);
    const QString text = joined(joined(damage.value_or(QString()), file_problem.value_or(QString())), past);
    if (!text.isEmpty()) hooks.report(text);
    return outcome;
  };
  // No family reads this log's values: nothing of it is decoded; the view shows no values.
  auto no_family = [&] {
    v.model_code = 0;
    view.no_values = true;
    view.family = 0;
    return shown(LogLoad::no_family,
                 QStringLiteral("The command log %1 names no pacemaker family this program "
                                "knows (identification byte %2, serial number %3): its values "
                                "cannot be shown.")
                     .arg(log_file)
                     .arg(id_byte)
                     .arg(view.serial));
  };

  // The header holds the implant's identification byte: it is read by the identification rule
  // whatever the oldest entry holds.
  const Identification id = identify_from_log(id_byte, view.serial, true);
  // The family that reads the log's entries: every sound one can be shown, whichever is damaged.
  const int family = id.outcome == IdOutcome::unknown_model ? 0 : id.model_code;
  view.wuno = id.outcome == IdOutcome::wuno;
  const QString rows_still_shown =
      family != 0 ? QStringLiteral(" The values of the sound entries show when their rows are "
                                   "double-clicked.")
                  : QString();
  // The oldest entry held the values the log opens with: when it is damaged they are unknown.
  // No values are shown, never the family's nominal set under this implant's serial number.
  if (!chosen && !scan.damaged.empty() && scan.damaged.front() == 1) {
    v.model_code = 0;
    view.no_values = true;
    view.family = family;
    view.damaged_record = 2;
    return shown(LogLoad::no_values,
                 QStringLiteral("The oldest entry of the command log %1 is damaged: the values "
                                "it held cannot be shown.")
                         .arg(log_file) +
                     rows_still_shown);
  }
  // An entry chosen in the list is shown, or none: never the nominal set in its place.
  if (chosen && !shown_entry) {
    v.model_code = 0;
    view.no_values = true;
    view.family = family;
    view.damaged_record = shown_record;
    return shown(LogLoad::no_values,
                 QStringLiteral("Entry %2 of the command log %1 is damaged: the values it held "
                                "cannot be shown.")
                         .arg(log_file)
                         .arg(shown_record - 1) +
                     rows_still_shown);
  }
  // A log of only its header has no oldest entry: it is taken as an entry without parameters.
  const bool snapshot = shown_entry && is_snapshot_kind(shown_entry->kind);
  if (snapshot) {
    if (id.outcome == IdOutcome::unknown_model) {
      const QString text = load_lang_string(in_hand, kTextUnknownModel);
      MessageRequest r;
      r.text = text.toStdString();
      message_box().ask(r);
      v.model_code = 1;
      view.no_values = true;
      view.open = true;
      hooks.show_view(view);
      return LogLoad::unknown_model;
    }
    if (id.model_code == 0) return no_family();
    v.model_code = id.model_code;
    view.family = id.model_code;
    const std::optional<QString> damaged = decode_stored_entry(v, *shown_entry, plus, log_file);
    // The log's values are the view's as they stand: nothing of them is pending.
    save_para(v);
    view.record = shown_record;
    view.entry_text = shown_text.trimmed();
    return shown(LogLoad::snapshot, damaged);
  }
  if (id.outcome == IdOutcome::unknown_model || id.model_code == 0 ||
      !apply_family_nominal(v, id.model_code))
    return no_family();
  view.family = v.model_code;
  // The nominal set names its own family's identification byte; the log's implant keeps its own.
  v.model_id = id_byte;
  v.model_id_var = id_byte;
  save_para(v);
  view.nominal = true;
  return shown(LogLoad::nominal_set, std::nullopt);
}

}  // namespace

LogLoad OpenLogFile(const ProgramState& in_hand, ImplantFile& file, LogListModel& list,
                    LogView& view, LogLoaderHooks& hooks) {
  return view_log(in_hand, file, list, view, hooks, 2, false, false);
}

LogLoad view_own_log_entry(ProgramState& st, const QString& log_file, qint64 record,
                           ImplantFile& file, LogListModel& list, LogView& view,
                           LogLoaderHooks& hooks) {
  // Not while a command waits for its reply: the window it would redraw belongs to it.
  const CommandGuard guard(st, "log loader");
  if (!guard.acquired()) {
    hooks.report(load_lang_string(st, 148));
    return LogLoad::busy;
  }
  // As for any view: what is open for the implant in hand and would draw on the window the view
  // takes goes first.
  const int row = list.current_row();
  hooks.leave_implant();
  // An entry that ending a stream wrote is listed; the row clicked stays the current one.
  list.set_current_row(row);
  view.picked = log_file;
  view.source = LogView::Source::command_log;
  return view_log(st, file, list, view, hooks, record, true, false);
}

ViewRowOpen open_view_row(const ProgramState& in_hand, LogView& view, ImplantFile& file,
                          LogListModel& list, LogLoaderHooks& hooks) {
  const int row = list.current_row();
  if (!view.open || row < 0 || row >= list.rows()) return ViewRowOpen::no_row;
  const qint64 number = list.record_of(row);
  std::optional<LogEntry> entry;
  if (number > 0) {
    if (!file.open_path(view.log_file, log_entry_len(view.header_byte), FileUse::read)) {
      hooks.report(QStringLiteral("The command log cannot be read: ") + file.error());
      return ViewRowOpen::unreadable;
    }
    entry = decode_entry(file.read_record(number), view.plus);
    file.close();
    if (!entry) {
      hooks.report(QStringLiteral("The command log cannot be read: ") + file.error());
      return ViewRowOpen::unreadable;
    }
    // Listed sound, damaged since: said as such, never "No data to show".
    if (const auto fault = entry_fault(*entry)) {
      hooks.report(damaged_row_text(view.log_file, number, *fault));
      return ViewRowOpen::unreadable;
    }
  }
  auto tell = [&](const QString& text) {
    MessageRequest r;
    r.text = text.toStdString();
    message_box().ask(r);
  };
  // A sound snapshot shows whenever a family reads the log, also in a view that opened with no
  // values because its oldest entry is damaged.
  if (entry && is_snapshot_kind(entry->kind) && view.family != 0) {
    ProgramState& v = view.values;
    v.model_code = view.family;
    view.no_values = false;
    view.damaged_record = 0;
    const std::optional<QString> damaged = decode_stored_entry(v, *entry, view.plus, view.log_file);
    save_para(v);
    view.record = number;
    view.entry_text = list.row(row).trimmed();
    view.nominal = false;
    const QString text = joined(damaged.value_or(QString()), show_values(view, hooks));
    if (!text.isEmpty()) hooks.report(text);
    return ViewRowOpen::snapshot;
  }
  if (entry && is_stat_kind(entry->kind, view.plus)) {
    // The log's own statistics, replayed as a view of the log: nothing of them is the implant
    // in hand's, and nothing is asked of any implant.
    hooks.show_statistics(view);
    return ViewRowOpen::statistics;
  }
  tell(load_lang_string(in_hand, kTextNoData));
  return ViewRowOpen::no_data;
}

namespace {

std::optional<LogLoad> load_picked(ProgramState& st, const QString& picked, LogView::Source source,
                                   ImplantFile& file, LogListModel& list, LogView& view,
                                   LogLoaderHooks& hooks) {
  // Not while a command waits for its reply: the window it would redraw belongs to it.
  const CommandGuard guard(st, "log loader");
  if (!guard.acquired()) {
    hooks.report(load_lang_string(st, 148));
    return LogLoad::busy;
  }
  // A recording is shown whatever its command log holds: what is open for the implant in hand goes
  // first. A command log ends nothing unless it has something to show.
  const bool command_log = source == LogView::Source::command_log;
  if (!command_log) hooks.leave_implant();
  view.picked = picked;
  view.source = source;
  const LogLoad outcome = view_log(st, file, list, view, hooks, 2, false, command_log);
  if (command_log && outcome == LogLoad::empty_log)
    hooks.report(QStringLiteral("The command log %1 is empty (0 bytes): it names no pacemaker and "
                                "holds no entries. Nothing was opened.")
                     .arg(view.log_file));
  return outcome;
}

}  // namespace

std::optional<LogLoad> open_picked_recording(ProgramState& st, FileChooser& chooser,
                                             const QString& filter, ImplantFile& file,
                                             LogListModel& list, LogView& view,
                                             LogLoaderHooks& hooks) {
  const QString picked = chooser.open_file({QString(), log_root(), filter, QString()});
  if (picked.isEmpty()) return std::nullopt;
  return load_picked(st, picked,
                     filter == kThresholdLogFilter ? LogView::Source::threshold_log
                                                   : LogView::Source::ecg_recording,
                     file, list, view, hooks);
}

std::optional<LogLoad> openlog_click(ProgramState& st, FileChooser& chooser, ImplantFile& file,
                                     LogListModel& list, LogView& view, LogLoaderHooks& hooks) {
  const QString picked = chooser.open_file({QStringLiteral("Open Pacemaker Log File"), log_root(),
                                            QStringLiteral("(*.iex)|*.iex"),
                                            QStringLiteral("*.iex")});
  // A dialog closed without a file changes nothing.
  if (picked.isEmpty()) return std::nullopt;
  return load_picked(st, picked, LogView::Source::command_log, file, list, view, hooks);
}
