#include "logs/log_list_events.h"

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "logs/command_log_format.h"
#include "logs/command_log_reader.h"
#include "logs/log_check.h"
#include "logs/log_paths.h"
#include "models/model_family.h"

void LogListHooks::report(const QString& text) {
  MessageRequest r;
  r.text = text.toStdString();
  r.icon = "excl";
  message_box().ask(r);
}

QString serial_letter(int header_byte) {
  // The plus families' header byte is their family code.
  return QString::fromLatin1(family_serial_letter(header_byte));
}

void list1_click(LogListModel& list, LogListHooks& hooks) {
  list.set_bold(list.current_row(), true);
  hooks.chk_active_ctrl();
}

void list1_leave_cell(LogListModel& list) { list.set_bold(list.current_row(), false); }

LogRowOpen list1_dblclick(ProgramState& st, ImplantFile& file, LogListModel& list,
                          LogView& view, LogListHooks& hooks, LogLoaderHooks& view_hooks) {
  hooks.close_recording_viewer();
  const int row = list.current_row();
  if (row < 0 || row >= list.rows()) return LogRowOpen::no_row;
  auto unreadable = [&](const QString& why) {
    file.close();
    hooks.report(QStringLiteral("The command log cannot be read: ") + why);
    return LogRowOpen::unreadable;
  };

  if (!file.open_log_file(st, kCommandLogExt, kLogHeaderLen, st.is_log_chosen,
                          FileUse::read))
    return unreadable(file.error());
  const QString log_file = st.log_path;
  const auto header = read_log_header(file);
  file.close();
  if (!header) return unreadable(log_file + QStringLiteral(" is shorter than its header"));
  // The list shows the implant in hand's own log (a viewed log has its own rows, logs/log_view.h):
  // a header that names another implant is a problem of the file, and nothing of it is taken.
  if (!header_names_implant(header->model_id, header->serial(), st))
    return unreadable(log_file + QStringLiteral(" belongs to another pacemaker"));

  const bool plus = is_plus_family(header->model_id);
  // The row's own record: the list may leave entries out (blank texts), and a row the log does
  // not hold has no data.
  const qint64 number = list.record_of(row);
  std::optional<LogEntry> entry;
  if (number > 0) {
    if (!file.open_log_file(st, kCommandLogExt, log_entry_len(header->model_id),
                            st.is_log_chosen, FileUse::read))
      return unreadable(file.error());
    entry = decode_entry(file.read_record(number), plus);
    file.close();
    if (!entry) return unreadable(file.error());
    // Listed sound, damaged since: said as such, never "No data to show".
    if (const auto fault = entry_fault(*entry)) {
      hooks.report(damaged_row_text(log_file, number, *fault));
      return LogRowOpen::unreadable;
    }
  }

  if (entry && is_snapshot_kind(entry->kind)) {
    // A past entry is looked at, never taken up: it is shown as a view of the log, and the
    // implant in hand (its values, pending edits, twins and identity) stays as it is.
    const LogLoad outcome =
        view_own_log_entry(st, log_file, number, file, list, view, view_hooks);
    if (outcome == LogLoad::busy) return LogRowOpen::busy;
    return view_opened(outcome) ? LogRowOpen::snapshot : LogRowOpen::unreadable;
  }
  if (entry && is_stat_kind(entry->kind, plus)) {
    hooks.show_statistics(plus);
    return LogRowOpen::statistics;
  }
  MessageRequest r;
  r.text = load_lang_string(st, 151).toStdString();
  message_box().ask(r);
  return LogRowOpen::no_data;
}
