#include "logs/command_log_writer.h"

#include <climits>

#include "common/diagnostics.h"
#include "common/families.h"
#include "common/message_box.h"
#include "logs/command_log_reader.h"
#include "logs/log_check.h"
#include "logs/log_paths.h"
#include "models/identification.h"

namespace {

bool is_byte(int v) { return v >= 0 && v <= 255; }

// Why a log is not written: its header names another implant.
QString names_another(const QString& path, const CommandLogHeader& there) {
  return path + QStringLiteral(" belongs to another pacemaker (identification byte %1, "
                               "serial number %2)")
                    .arg(there.model_id)
                    .arg(there.serial());
}

}  // namespace

QDateTime CommandLogWriter::stamp_time(ProgramState& st) {
  const QDateTime at = st.log_msg_time.isValid() ? st.log_msg_time : fx_.now();
  st.log_msg_time = QDateTime();
  return at;
}

std::optional<CommandLogHeader> header_of(const ImplantIdentity& who) {
  if (!is_byte(who.model_id) || who.serial_no < 0 || who.serial_no > 65535) return std::nullopt;
  return CommandLogHeader{std::uint8_t(who.model_id), std::uint8_t(who.serial_no / 256),
                          std::uint8_t(who.serial_no % 256)};
}

std::optional<CommandLogHeader> implant_header(const ProgramState& st) {
  if (!is_byte(st.model_id) || !is_byte(st.sn_hi) || !is_byte(st.sn_lo)) return std::nullopt;
  return CommandLogHeader{std::uint8_t(st.model_id), std::uint8_t(st.sn_hi),
                          std::uint8_t(st.sn_lo)};
}

QString command_log_failure_text(const QString& reason, const QString& entry) {
  const QString head = QStringLiteral("The command log entry was not stored: ") + reason;
  return entry.isEmpty() ? head : head + QStringLiteral("\r\rThe entry:\r") + entry;
}

void CommandLogEffects::report_failure(const QString& text) {
  MessageRequest r;
  r.text = text.toStdString();
  r.icon = "excl";
  message_box().ask(r);
}

void CommandLogEffects::report_damage(const QString& text) {
  MessageRequest r;
  r.text = text.toStdString();
  r.icon = "excl";
  message_box().ask(r);
}

void CommandLogWriter::show_summary(ProgramState& st, const std::vector<LogEntry>& entries,
                                    bool plus) {
  sources_.clear();
  for (const LogEntry& e : entries) sources_.add(e);
  sources_path_ = st.listed_log_path;
  sources_count_ = list_.last_record() - 1;
  sources_plus_ = plus;
  panel_.set(build_pacer_info(st, sources_.entries(), plus, fx_.longevity_text(st)));
}

void CommandLogWriter::fail(const QString& text) {
  ok_ = false;
  error_ = text;
  fx_.report_failure(command_log_failure_text(text, entry_));
}

bool CommandLogWriter::reload_needed(const ProgramState& st, const ImplantIdentity& who,
                                     bool plus) const {
  const bool other_log =
      plus ? st.log_name != st.listed_log_name : st.listed_serial != who.serial_no;
  // The list ends at the log's last entry (record 1 is the header): the next entry follows it.
  const qint64 last = std::max<qint64>(1, file_.complete_records());
  return other_log || st.listed_log_path != st.log_path || list_.last_record() != last;
}

void CommandLogWriter::reload(ProgramState& st, const ImplantIdentity& who, bool plus) {
  st.listed_serial = who.serial_no;
  st.listed_log_path = st.log_path;
  if (plus) st.listed_log_name = st.log_name;
  list_.clear();
  list_.reserve(int(std::min<qint64>(file_.complete_records(), INT_MAX)));
  sources_.clear();
  // Listed as the log browser lists it: every sound entry, the damaged ones named.
  const EntryScan scan = scan_log_entries(file_, [&](const ListedEntry& entry) {
    add_listed_row(list_, entry);
    if (panel_reads(entry))
      if (const auto e = decode_entry(entry.record.toByteArray(), plus)) sources_.add(*e);
  });
  list_.set_last_record(scan.last_record);
  sources_path_ = st.log_path;
  sources_count_ = scan.last_record - 1;
  sources_plus_ = plus;
  if (scan.damage) fx_.report_damage(*scan.damage);
}

void CommandLogWriter::follow_sources(const ProgramState& st, bool plus, qint64 entries) {
  if (sources_path_ == st.log_path && sources_count_ == entries && sources_plus_ == plus) return;
  sources_.clear();
  qint64 n = 0;
  for_each_entry_record(file_, [&](qint64, const QByteArray& record) {
    if (n == entries) return false;
    const QString text = entry_text_of(record.constData());
    // A damaged entry gives the panel nothing, as it gives the list nothing.
    if (PacerSources::wanted(text) && !entry_fault(text, std::uint8_t(record.back())))
      if (const auto e = decode_entry(record, plus)) sources_.add(*e);
    ++n;
    return true;
  });
  sources_path_ = st.log_path;
  sources_count_ = n;
  sources_plus_ = plus;
}

void CommandLogWriter::write(ProgramState& st, bool plus) {
  // Filed under the implant the last read's reply identified, never under what the window shows;
  // with none, the entry blames no implant.
  if (!st.answered_implant) return drop(st, plus);
  write_for(st, *st.answered_implant, plus);
}

bool CommandLogWriter::file_for(ProgramState& st, const ImplantIdentity& who, bool plus) {
  if (st.answered_implant == who) {
    write_for(st, who, plus);
    return ok_;
  }
  // Not the implant in hand: its own log, as for an implant named and not read.
  return store_apart(st, who, plus ? st.log_rec_type_n : st.log_rec_type);
}

void CommandLogWriter::drop(ProgramState& st, bool plus) {
  ok_ = false;
  error_ = QStringLiteral("no pacemaker identified");
  qCInfo(lcFiles).noquote() << "no pacemaker has been identified by a reply: the entry"
                            << st.log_msg << "of kind" << (plus ? st.log_rec_type_n : st.log_rec_type)
                            << "goes into no log";
  st.log_msg.clear();
  st.log_msg_time = QDateTime();
  st.is_err_entry = false;
  fx_.init_ecg();
}

void CommandLogWriter::write_for(ProgramState& st, const ImplantIdentity& who, bool caller_plus) {
  ok_ = true;
  error_.clear();
  // The entry's length is its log's: the family of the implant it is filed under. Its kind is
  // the one the caller set.
  const bool plus = is_plus_family(who.model_code);
  const int kind = caller_plus ? st.log_rec_type_n : st.log_rec_type;
  const QString stamp = entry_stamp(stamp_time(st), plus);
  // The list shows the whole text; the entry keeps its stamp whole whatever the message's length.
  const QString stored_text = stored_entry_text(st.log_msg, stamp);
  st.log_msg += stamp;
  // The list would have shown it so; a failure below names it whole, since it is kept nowhere.
  entry_ = st.log_msg;
  const int len = plus ? kLogEntryLenN : kLogEntryLen;
  const int count = plus ? kLogDataCount : kLogParamCount;

  auto finish = [&] {
    file_.close();
    st.log_msg.clear();
    st.is_err_entry = false;
    fx_.init_ecg();
  };

  // Every value is checked before anything is written: an entry is stored whole or not at all.
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::size_t(count));
  // A statistics entry of the plus families keeps the pages its read staged, never the image.
  if (plus && is_stat_kind(kind, true))
    bytes.assign(st.stat_entry_data.begin(), st.stat_entry_data.end());
  for (int i = int(bytes.size()); i < count; ++i) {
    const int v = st.param_buf[std::size_t(19 + i)];
    if (!is_byte(v)) {
      fail(QStringLiteral("parameter image element %1 holds %2, not a byte").arg(19 + i).arg(v));
      return finish();
    }
    bytes.push_back(std::uint8_t(v));
  }
  if (!is_byte(kind)) {
    fail(QStringLiteral("entry kind %1 is not a byte").arg(kind));
    return finish();
  }

  // The header names the implant whose log this is, for every entry (an error entry included,
  // so a log begun by one still has its header).
  const std::optional<CommandLogHeader> header = header_of(who);
  if (!header) {
    fail(QStringLiteral("the implant's identification %1, %2 is not a byte and a serial number")
             .arg(who.model_id)
             .arg(who.serial_no));
    return finish();
  }
  // A picked log that names another implant stays that implant's: this one gets its own.
  const QString base = file_.files_of(who, st);
  if (st.is_log_chosen && base != st.log_base_path) st.is_log_chosen = false;
  st.log_base_path = base;
  st.log_name = log_name_of(base);
  st.log_path = base + kCommandLogExt;
  if (!file_.open_path(st.log_path, kLogHeaderLen)) {
    fail(file_.error());
    return finish();
  }
  // A log that names another implant is never taken over (a picked one included).
  if (const auto there = read_log_header_of(file_);
      there && !header_names_implant(there->model_id, there->serial(), who)) {
    fail(names_another(file_.path(), *there));
    return finish();
  }
  if (!file_.write_record(1, encode_header(*header))) {
    fail(file_.error());
    return finish();
  }
  file_.close();
  st.is_err_entry = false;

  if (!file_.open_path(st.log_path, len)) {
    fail(file_.error());
    return finish();
  }
  if (reload_needed(st, who, plus)) reload(st, who, plus);

  fx_.raise_billboard();
  const int previous = list_.current_row();
  if (previous >= 0) list_.set_bold(previous, false);
  const qint64 number = list_.last_record() + 1;
  list_.add_row(st.log_msg, number);
  list_.show_newest();
  list_.set_word_wrap(true);

  const QByteArray record = encode_entry(stored_text, bytes, st.rec_cnt, kind, plus);
  follow_sources(st, plus, number - 2);
  if (!file_.write_record(number, record)) {
    list_.remove_last_row();
    if (previous >= 0) {
      list_.set_current_row(previous);
      list_.set_bold(previous, true);
    }
    fail(file_.error());
    return finish();
  }

  if (const auto e = decode_entry(record, plus)) sources_.add(*e);
  sources_count_ = number - 1;
  panel_.set(build_pacer_info(st, sources_.entries(), plus, fx_.longevity_text(st)));
  finish();
}

bool CommandLogWriter::store_for_named(ProgramState& st, const NamedImplant& who) {
  // Its family as the interrogation that reads it will find it, and so its files and entries.
  const int family = identify_interrogated(who.model_id, who.serial_no()).model_code;
  if (!is_byte(who.sn_hi) || !is_byte(who.sn_lo)) {
    ok_ = true;
    entry_ = st.log_msg;
    fail(QStringLiteral("the pacemaker's identification %1, %2, %3 is not a byte")
             .arg(who.model_id)
             .arg(who.sn_hi)
             .arg(who.sn_lo));
    st.log_msg.clear();
    st.log_msg_time = QDateTime();
    st.is_err_entry = false;
    return false;
  }
  const bool plus = is_plus_family(family);
  return store_apart(st, ImplantIdentity{family, who.model_id, who.serial_no()},
                     plus ? st.log_rec_type_n : st.log_rec_type);
}

bool CommandLogWriter::store_apart(ProgramState& st, const ImplantIdentity& identity, int kind) {
  ok_ = true;
  error_.clear();
  const bool plus = is_plus_family(identity.model_code);
  const QString stamp = entry_stamp(stamp_time(st), plus);
  const QString stored_text = stored_entry_text(st.log_msg, stamp);
  entry_ = st.log_msg + stamp;  // named by a failure's box, not the entry written before
  const int len = plus ? kLogEntryLenN : kLogEntryLen;
  auto finish = [&] {
    file_.close();
    st.log_msg.clear();
    st.is_err_entry = false;
    return ok_;
  };
  const std::optional<CommandLogHeader> header = header_of(identity);
  if (!header || !is_byte(kind)) {
    fail(QStringLiteral("the pacemaker's identification %1, %2 or the entry kind %3 is not a byte")
             .arg(identity.model_id)
             .arg(identity.serial_no)
             .arg(kind));
    return finish();
  }
  if (!file_.open_path(file_.own_files_of(identity) + kCommandLogExt, kLogHeaderLen)) {
    fail(file_.error());
    return finish();
  }
  if (const auto there = read_log_header_of(file_);
      there && !header_names_implant(there->model_id, there->serial(), identity)) {
    fail(names_another(file_.path(), *there));
    return finish();
  }
  if (!file_.write_record(1, encode_header(*header))) {
    fail(file_.error());
    return finish();
  }
  // Nothing of its image was read: the entry carries none, and none of the implant in hand.
  file_.set_rec_len(len);
  const std::vector<std::uint8_t> no_image(std::size_t(plus ? kLogDataCount : kLogParamCount), 0);
  const qint64 number = std::max<qint64>(1, file_.complete_records()) + 1;
  if (!file_.write_record(number, encode_entry(stored_text, no_image, st.rec_cnt, kind, plus)))
    fail(file_.error());
  return finish();
}
