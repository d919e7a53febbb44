#include "logs/log_loader.h"

#include <QFile>
#include <climits>

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "common/numbers.h"
#include "link/exchange_gate.h"
#include "link/frames.h"
#include "link/implant_requests.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"
#include "link/reply_wait.h"
#include "logs/command_log_format.h"
#include "logs/command_log_reader.h"
#include "logs/log_check.h"
#include "logs/log_paths.h"
#include "logs/pacer_info.h"
#include "logs/stored_entry.h"
#include "models/decode_dispatch.h"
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

bool repeat_interface_handshake(ProgramState& st, PortIo& port) {
  port.set_receive_threshold(0);
  port.clear_input();
  port.clear_output();
  st.rx_buf.fill(0);
  if (!port.write(kHandshakeStep1Frame)) return false;
  st.tx_str.clear();
  wait_for_reply(port, {kReqHandshake1}, kHandshakeWaitMs);
  st.rx_raw = port.read_all();
  st.n_rx = int(st.rx_raw.size()) - 1;
  const FrameSplit split = parse_frames(st.rx_raw);
  if (!find_reply(split.frames, kReqHandshake1, {kStatusAccepted})) return false;
  const bool sent = port.write(kHandshakeStep2Frame);
  st.tx_str.clear();
  return sent;
}

namespace {

// The working set holds a log's values; the twins go back to the implant's own, so every value
// that differs is pending and marked, and Program sends only what the clinician then chooses.
void keep_implant_twins(ProgramState& st, const ParamSet& implant_twins) {
  st.pm = implant_twins;
  st.params_reloaded = true;
  st.screen_changes.clear();
}

}  // namespace

LogLoad OpenLogFile(ProgramState& st, ImplantFile& file, LogListModel& list,
                    LogLoaderHooks& hooks) {
  PortIo* port = hooks.port();
  const bool port_open = port && port->is_open();
  if (port_open) {
    port->read_all();
    port->clear_input();
  }
  st.listed_log_name = log_name_of(st.log_path);
  list.clear();

  const QString log_file = st.log_base_path + kCommandLogExt;
  auto unreadable = [&](const QString& why) {
    file.close();
    hooks.report(QStringLiteral("The command log cannot be read: ") + why);
    return LogLoad::unreadable;
  };
  // Viewing opens read-only: nothing is created or changed beside a picked file.
  if (!file.open_log_file(st, kCommandLogExt, kLogHeaderLen, st.is_log_chosen, FileUse::read)) {
    if (file.missing()) return LogLoad::no_log;
    return unreadable(file.error());
  }
  if (file.length() == 0) {
    file.close();
    return LogLoad::empty_log;
  }
  const auto header = read_log_header(file);
  file.close();
  if (!header) return unreadable(log_file + QStringLiteral(" is shorter than its header"));

  // The log of the implant in hand: the twins hold what was read from it, and they keep it.
  const bool implant_in_hand = st.model_code != 0 && st.serial_no != 65535 &&
                               header->model_id == st.model_id && header->serial() == st.serial_no;
  const int family_in_hand = st.model_code;
  const ParamSet implant_twins = st.pm;
  st.sn_hi = header->serial_hi;
  st.sn_lo = header->serial_lo;
  st.serial_no = header->serial();
  hooks.show_serial(QString::fromStdString(num::str(st.serial_no)));
  st.listed_serial = st.serial_no;
  st.listed_log_path = log_file;

  const int id_byte = header->model_id;
  if (id_byte != st.model_id) {
    st.model_id = id_byte;
    if (port_open) repeat_interface_handshake(st, *port);
  }
  // Requests from now on go to the log's implant, never to the one before with this serial.
  st.model_id_var = id_byte;
  if (port) port->set_receive_threshold(kReceiveThreshold);
  st.model_code = id_byte;

  const bool plus = is_plus_family(id_byte);
  if (!file.open_log_file(st, kCommandLogExt, log_entry_len(id_byte), st.is_log_chosen,
                          FileUse::read))
    return unreadable(file.error());
  // Listed as it is read: the list keeps the texts, the oldest entry and the few the panel
  // reads are kept whole, so a log of any length opens in one pass. A damaged entry is named
  // and left out; the sound ones after it are listed all the same.
  std::optional<LogEntry> oldest;
  PacerSources sources;
  list.reserve(int(std::min<qint64>(file.complete_records(), INT_MAX)));
  list.set_word_wrap(true);
  const EntryScan scan = scan_log_entries(file, [&](const ListedEntry& entry) {
    add_listed_row(list, entry);
    // The values come from the oldest entry only: a damaged one gives none, never a later.
    const bool first = entry.number == 2;
    if (!first && !panel_reads(entry)) return;
    if (auto e = decode_entry(entry.record.toByteArray(), plus)) {
      if (first) oldest = *e;
      sources.add(*e);
    }
  });
  list.set_last_record(scan.last_record);
  const std::optional<QString>& damage = scan.damage;
  file.close();
  const std::vector<LogEntry>& entries = sources.entries();

  // What a file problem is about is shown before the message: the panel first.
  auto shown = [&](LogLoad outcome, const std::optional<QString>& file_problem) {
    hooks.clear_model_menu_set();
    const QStringList status = show_stored_values(st, [&] { hooks.update_screen(); });
    hooks.show_summary(st, entries, plus);
    QString text = damage.value_or(QString());
    if (file_problem) text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + *file_problem;
    if (const QString past = stored_status_text(status, log_file); !past.isEmpty())
      text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + past;
    if (!text.isEmpty()) hooks.report(text);
    return outcome;
  };
  // No family reads this log's values: nothing of it is decoded, and nothing of the log before
  // becomes this one's (no twin copy); the panel shows no values.
  auto no_family = [&] {
    st.model_code = 0;
    return shown(LogLoad::no_family,
                 QStringLiteral("The command log %1 names no pacemaker family this program "
                                "knows (identification byte %2, serial number %3): its values "
                                "cannot be shown.")
                     .arg(log_file)
                     .arg(id_byte)
                     .arg(st.serial_no));
  };

  // The oldest entry held the values the log opens with: when it is damaged they are unknown.
  // No values are shown, never the family's nominal set under this implant's serial number.
  if (!scan.damaged.empty() && scan.damaged.front() == 1) {
    st.model_code = 0;
    return shown(LogLoad::no_values,
                 QStringLiteral("The oldest entry of the command log %1 is damaged: the values "
                                "it held cannot be shown.")
                     .arg(log_file));
  }
  // A log of only its header has no oldest entry: it is taken as an entry without parameters.
  const bool snapshot = oldest && is_snapshot_kind(oldest->kind);
  // The header holds the implant's identification byte: it is read by the identification rule
  // whatever the oldest entry holds.
  const Identification id = identify_from_log(id_byte, st.serial_no, true);
  if (snapshot) {
    if (id.outcome == IdOutcome::unknown_model) {
      const QString text = load_lang_string(st, 189);
      MessageRequest r;
      r.text = text.toStdString();
      message_box().ask(r);
      st.model_code = 1;
      hooks.show_unknown_model(text);
      return LogLoad::unknown_model;
    }
    if (id.model_code == 0) return no_family();
    if (id.outcome == IdOutcome::wuno) hooks.show_model_name(QStringLiteral("Wuno"));
    st.model_code = id.model_code;
    const std::optional<QString> damaged =
        decode_stored_entry(st, *oldest, plus, log_file);
    // A viewed log's values never become the implant's: where they differ from what the implant
    // holds they show as pending, as a double-click on a row shows them.
    if (implant_in_hand && family_in_hand == st.model_code)
      keep_implant_twins(st, implant_twins);
    else
      save_para(st);
    return shown(LogLoad::snapshot, damaged);
  }
  if (id.outcome == IdOutcome::unknown_model || id.model_code == 0 ||
      !apply_family_nominal(st, id.model_code))
    return no_family();
  if (id.outcome == IdOutcome::wuno) hooks.show_model_name(QStringLiteral("Wuno"));
  if (implant_in_hand && family_in_hand == st.model_code) keep_implant_twins(st, implant_twins);
  // The nominal set names its own family's identification byte; the log's implant keeps its own.
  st.model_id = id_byte;
  st.model_id_var = id_byte;
  return shown(LogLoad::nominal_set, std::nullopt);
}

namespace {

LogLoad load_picked(ProgramState& st, const QString& picked, ImplantFile& file,
                    LogListModel& list, LogLoaderHooks& hooks) {
  // A loaded log replaces the implant in hand and talks to the interface: never while a
  // command waits for its reply.
  const CommandGuard guard(st, "log loader");
  if (!guard.acquired()) {
    hooks.report(load_lang_string(st, 148));
    return LogLoad::busy;
  }
  hooks.leave_implant();
  const QString path = st.log_path, base = st.log_base_path, name = st.log_name;
  const bool chosen = st.is_log_chosen;
  st.log_path = picked;
  st.log_base_path = base_path_of(picked);
  st.is_log_chosen = true;
  const LogLoad outcome = OpenLogFile(st, file, list, hooks);
  if (outcome == LogLoad::no_log || outcome == LogLoad::empty_log ||
      outcome == LogLoad::unreadable) {
    // No log of another implant was taken: the implant in hand keeps its own files, and the
    // picked file is only viewed, never written.
    st.log_path = path;
    st.log_base_path = base;
    st.log_name = name;
    st.is_log_chosen = chosen;
  }
  return outcome;
}

}  // namespace

std::optional<LogLoad> open_picked_recording(ProgramState& st, FileChooser& chooser,
                                             const QString& filter, ImplantFile& file,
                                             LogListModel& list, LogLoaderHooks& hooks) {
  const QString picked = chooser.open_file({QString(), log_root(), filter, QString()});
  if (picked.isEmpty()) return std::nullopt;
  return load_picked(st, picked, file, list, hooks);
}

std::optional<LogLoad> openlog_click(ProgramState& st, FileChooser& chooser, ImplantFile& file,
                                     LogListModel& list, LogLoaderHooks& hooks) {
  const QString picked = chooser.open_file({QStringLiteral("Open Pacemaker Log File"), log_root(),
                                            QStringLiteral("(*.iex)|*.iex"),
                                            QStringLiteral("*.iex")});
  // A dialog closed without a file changes nothing: a log in use stays the one written to.
  if (picked.isEmpty()) return std::nullopt;
  st.is_log_chosen = false;
  return load_picked(st, picked, file, list, hooks);
}
