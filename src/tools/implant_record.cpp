/*
 * Turns the field texts of the patient record into bytes and back, and carries those bytes over
 * the link one block at a time. A write packs and checks the whole record first, then gives each
 * block its own request, reply and retry loop; a read gathers all the blocks before it fills the
 * fields. Both hold a CommandGuard across the blocks and share st.tx_buf, the port's receive
 * threshold and the watchdog, which end_exchange sets going again. The byte offsets in pack_block
 * and show_record must agree. The closing functions word the questions about a record typed but
 * not written.
 */
#include "tools/implant_record.h"

#include <algorithm>

#include "common/lang_strings.h"
#include "common/message_box.h"
#include "common/numbers.h"
#include "common/win1252.h"
#include "link/command_cycle.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"
#include "link/reply_wait.h"
#include "link/unknown_outcome.h"

namespace tools {

namespace {
constexpr std::uint8_t kReadCode = 1, kWriteCode = 4;
// Op of the first block; the callers add the block index 0 to 2, so reads use 216, 217 and 218 and
// writes 219, 220 and 221.
constexpr int kReadOp1 = 216, kWriteOp1 = 219;
constexpr int kTextError = 130, kTextOrder = 148, kTextWritingOk = 162, kTextReading = 167;
constexpr int kTextReadError = 203, kTextWriteError = 214;
constexpr std::uint8_t kWriteAcceptLength = 1;  // the acceptance of a block carries the echo only
const QString kWriteName = QStringLiteral("Writing Info");
const char* const kInvalidValue = "Invalid Value";
const char* const kInvalidThreshold = "Invalid Threshold Value";

double val(const QString& s) { return num::val(s.toStdString()); }

// The name is cut to ten characters before encoding because Windows-1252 takes one byte per
// character and the name has bytes 0 to 9 of its block. Behind a shorter name the zeros of
// pack_block's fill remain, and get_name takes the first of them as the end.
void put_name(const QString& name, RecordBlock& out) {
  const QByteArray bytes = win1252::encode(name.trimmed().left(10));
  for (int k = 0; k < bytes.size(); ++k) out[std::size_t(k)] = std::uint8_t(bytes[k]);
}

// A full ten-character name has no zero behind it, so the count must end the loop as well, or the
// next field's bytes would be read as text.
QString get_name(const ImplantPatientRecord& r, int from) {
  QByteArray bytes;
  for (int k = from; k < from + 10 && r[std::size_t(k)] != 0; ++k) bytes += char(r[std::size_t(k)]);
  return win1252::decode(bytes);
}

// A threshold box: number x 10, halves to even, only when above 0.
bool put_threshold(const QString& text, std::uint8_t& out, QString& error) {
  // 0.75 gives 7.5 and is stored as 8; 25.5 gives 255, the largest that fits, and 25.6 is an
  // error. Zero or less is no error: the byte keeps the 0 it got from pack_block's fill.
  const double v = val(text);
  if (v <= 0) return true;
  const long long b = num::to_whole(v * 10);
  if (b > 255) {
    error = kInvalidThreshold;
    return false;
  }
  out = std::uint8_t(b);
  return true;
}

// A serial number or impedance box: two bytes, high first, only when above 0.
bool put_word(const QString& text, RecordBlock& out, int at, QString& error) {
  const double v = val(text);
  if (v <= 0) return true;
  // 300 is stored as 1 and 44, and word_text gives back 256 * 1 + 44 = 300.
  const long long w = num::to_whole(v);
  if (w > 65535) {
    error = kInvalidValue;
    return false;
  }
  out[std::size_t(at)] = std::uint8_t(w / 256);
  out[std::size_t(at + 1)] = std::uint8_t(w % 256);
  return true;
}

// Unlike a threshold or word box, a number that rounds below 0 is an error here. The range is
// tested on the whole number before the cast, which would otherwise wrap 256 to 0.
bool put_byte(double v, std::uint8_t& out, int max, QString& error) {
  const long long b = num::to_whole(v);
  if (b < 0 || b > max) {
    error = kInvalidValue;
    return false;
  }
  out = std::uint8_t(b);
  return true;
}

QString word_text(const ImplantPatientRecord& r, int at) {
  return QString::number(256 * r[std::size_t(at)] + r[std::size_t(at + 1)]);
}

// Undoes the factor 10 of put_threshold. Only tenths survive the trip: a typed 0.75 is stored as 8
// and comes back as 0.8.
QString tenth_text(int b) { return QString::fromStdString(num::cstr(b / 10.0)); }

// The 14 bytes that open both kinds of request. Byte 1 is the length and stays 0 here; each
// request fills it in once its whole size is known.
std::vector<std::uint8_t> head(std::uint8_t code, int id, const ModelState& st) {
  return {
      code, 0, 39, 3,  3, 5, 3, std::uint8_t(id), std::uint8_t(st.sn_hi), std::uint8_t(st.sn_lo),
      1,    1, 1,  244};
}

// Must run before complete_request_frame, which works on tx_buf. Bytes of an earlier, longer
// request stay behind the new one, so the length in byte 1 has to be right.
void put(ProgramState& st, const std::vector<std::uint8_t>& req) {
  std::copy(req.begin(), req.end(), st.tx_buf.begin());
}

// Common ending of an exchange that still has its link, successful or not: it undoes the threshold
// of 0 and the stopped watchdog. The link_lost paths return without it.
void end_exchange(PortIo& port, ToolEffects& fx) {
  fx.start_billboard_close_timer();
  port.clear_input();
  port.set_receive_threshold(kReceiveThreshold);
  fx.start_watchdog(kWatchdogCommandMs);
}

}  // namespace

// Starts from zeros, so a field that is skipped below reads back as 0 or as an empty name. When it
// returns false, out may already hold some of the fields. Any block number other than 1 and 2 is
// packed as the third block.
bool pack_block(const PatientRecordFields& f, int block, RecordBlock& out, QString& error) {
  out.fill(0);
  if (block == 1) {
    put_name(f.patient_name, out);
    // Seven bits hold the age; bit 7 is the sex.
    if (!put_byte(val(f.age), out[10], 127, error)) return false;
    // Age 70 is stored as 70 for a female patient and as 70 + 128 = 198 for a male one;
    // show_record takes the two apart with the same masks.
    if (f.male) out[10] |= 128;
    const QString d = f.implant_date.trimmed();
    const int first = d.indexOf('/');
    const int last = d.lastIndexOf('/');
    // Both slashes are needed with at least one character between them; otherwise the three date
    // bytes stay 0 and no error is raised. Each part has one byte: 12/5/24 is stored as 12, 5 and
    // 24, while a last part of 2024 is above 255 and fails the block.
    if (!d.isEmpty() && first >= 0 && last > first + 1) {
      if (!put_byte(val(d.left(first)), out[11], 255, error) ||
          !put_byte(val(d.mid(first + 1, last - first - 1)), out[12], 255, error) ||
          !put_byte(val(d.mid(last + 1)), out[13], 255, error))
        return false;
    }
    // Two bits per lead list, so an index must stay within 0 to 3 or it spills into the next list.
    // Indexes 1, 2 and 0 give 1 + 8 + 0 = 9. An unselected list (-1) adds nothing and so reads
    // back as index 0.
    int leads = 0;
    if (f.a_lead >= 0) leads += f.a_lead;
    if (f.v_lead >= 0) leads += 4 * f.v_lead;
    if (f.lv_lead >= 0) leads += 16 * f.lv_lead;
    out[14] = std::uint8_t(leads);
    return put_threshold(f.a_thr, out[15], error) && put_threshold(f.v_thr, out[16], error);
  }
  // The three words end at byte 15; byte 16 of this block stays 0.
  if (block == 2) {
    put_name(f.doctor_name, out);
    return put_word(f.a_serial, out, 10, error) && put_word(f.v_serial, out, 12, error) &&
           put_word(f.lv_serial, out, 14, error);
  }
  put_name(f.hospital_name, out);
  return put_threshold(f.lv_thr, out[10], error) && put_word(f.a_imp, out, 11, error) &&
         put_word(f.v_imp, out, 13, error) && put_word(f.lv_imp, out, 15, error);
}

bool pack_record(const PatientRecordFields& f, ImplantPatientRecord& out, QString& error) {
  for (int block = 1; block <= 3; ++block) {
    RecordBlock b;
    if (!pack_block(f, block, b, error)) return false;
    // The blocks land at bytes 0 to 16, 17 to 33 and 34 to 50. After a failure out holds just the
    // blocks packed before it, so the caller must not send it.
    std::copy(b.begin(), b.end(), out.begin() + (block - 1) * kBlockBytes);
  }
  return true;
}

// Each offset is the one in pack_block plus 17 for every block before it: the serial numbers at
// 10, 12 and 14 of block 2 stand at 27, 29 and 31 here. A change to one layout needs the same
// change to the other.
void show_record(const ImplantPatientRecord& r, PatientRecordFields& f) {
  f.patient_name = get_name(r, 0);
  f.age = QString::number(r[10] & 127);
  f.male = (r[10] & 128) != 0;
  f.implant_date =
      QString::number(r[11]) + "/" + QString::number(r[12]) + "/" + QString::number(r[13]);
  // A byte of 9 gives 1, 2 and 0. Two bits can also hold 3, the code that the tests below pass
  // over.
  const int a = r[14] & 3, v = (r[14] >> 2) & 3, lv = (r[14] >> 4) & 3;
  if (a < 3) f.a_lead = a;
  if (v < 3) f.v_lead = v;
  if (lv < 3) f.lv_lead = lv;
  f.a_thr = tenth_text(r[15]);
  f.v_thr = tenth_text(r[16]);
  f.doctor_name = get_name(r, 17);
  f.a_serial = word_text(r, 27);
  f.v_serial = word_text(r, 29);
  f.lv_serial = word_text(r, 31);
  f.hospital_name = get_name(r, 34);
  f.lv_thr = tenth_text(r[44]);
  f.a_imp = word_text(r, 45);
  f.v_imp = word_text(r, 47);
  f.lv_imp = word_text(r, 49);
}

std::vector<std::uint8_t> record_read_request(const ModelState& st, int op) {
  auto b = head(kReadCode, st.model_id, st);
  b.insert(b.end(), {std::uint8_t(op), 2, 17});
  // The length leaves out the code and itself: 14 + 3 = 17 bytes give 15.
  b[1] = std::uint8_t(b.size() - 2);
  return b;
}

// The block's data stands at bytes 19 to 35, between fixed bytes on both sides, which makes 51
// bytes and a length of 49. The id comes from model_id_var, where the read request takes model_id.
std::vector<std::uint8_t> record_write_request(const ModelState& st, int op,
                                               const RecordBlock& data) {
  auto b = head(kWriteCode, st.model_id_var, st);
  b.insert(b.end(), {std::uint8_t(op), 1, 17, 1, 244});
  b.insert(b.end(), data.begin(), data.end());
  b.insert(b.end(), {3, 17, 4, 17, 17, 1, 1, 1, 244, 54, 3, 1, 5, 1, 6});
  b[1] = std::uint8_t(b.size() - 2);
  return b;
}

// Each pass of the loop is a complete attempt, with input and output cleared and the request built
// anew, so a retry needs nothing from the pass before. `data` is written only on success.
bool read_record_block(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log, int op,
              RecordBlock& data) {
  fx.unload_temp_and_threshold_windows();
  for (;;) {
    fx.show_billboard(load_lang_string(st, kTextOrder));
    fx.but_stat(false, false);
    fx.stop_watchdog();
    port.set_receive_threshold(0);
    port.clear_input();
    port.clear_output();
    put(st, record_read_request(st, op));
    if (!complete_request_frame(st) || !send_request(st, port)) {
      fx.link_lost();
      return false;
    }
    // The scan below runs to a fixed bound and not to the number of bytes received, so bytes of an
    // earlier reply must not be left here to match.
    st.rx_buf.fill(0);
    wait_for_reply(port, {kReadCode}, kReplyWaitMs);
    if (!port.is_open()) {
      fx.link_lost();
      return false;
    }
    if (!read_reply(st, port, false, 90).crc_ok) {
      port.set_receive_threshold(kReceiveThreshold);
      fx.show_main_window();
      write_log_entry(st, log, load_lang_string(st, kTextReadError), 0, true, st.model_code);
      if (ask(load_lang_string(st, kTextReadError), "Retry", "Cancel") == 1) continue;
      fx.but_stat(false, true);
      end_exchange(port, fx);
      return false;
    }
    const auto& b = st.rx_buf;
    bool retry = false;
    // The first position that looks like a refusal (5) or an acceptance (4) with a fitting echo
    // two bytes on decides the outcome. The second bound keeps b[i + 3] inside the buffer.
    for (int i = 0; i <= 90 && i + 3 < int(b.size()); ++i) {
      if (b[i] == 5 && (b[i + 2] == kReadCode || b[i + 2] == kWriteCode)) {
        port.clear_input();
        port.set_receive_threshold(kReceiveThreshold);
        // Reason 79 offers an interrogation in place of a retry and writes no error entry; other
        // reasons are logged and may be retried.
        if (b[i + 3] == 79) {
          if (ask(not_the_implant_shown_text(st), "Yes", "No") == 1) fx.interrogate();
          end_exchange(port, fx);
          return false;
        }
        const QString text =
            load_lang_string(st, kTextReading) + " " + load_lang_string(st, kTextError);
        write_log_entry(st, log, text, 0, true, st.model_code);
        retry = ask(text, "Retry", "Cancel") == 1;
        if (retry) break;
        end_exchange(port, fx);
        return false;
      }
      if (b[i] == 4 && b[i + 2] == kReadCode) {
        // Only the echo and the whole 17-byte block are a record; anything else is a read error.
        if (b[i + 1] != kBlockBytes + 1 || i + 3 + kBlockBytes > int(b.size())) {
          port.clear_input();
          port.set_receive_threshold(kReceiveThreshold);
          write_log_entry(st, log, load_lang_string(st, kTextReadError), 0, true, st.model_code);
          retry = ask(load_lang_string(st, kTextReadError), "Retry", "Cancel") == 1;
          if (retry) break;
          fx.but_stat(false, true);
          end_exchange(port, fx);
          return false;
        }
        // The data starts after the status, length and echo bytes, hence i + 3.
        std::copy(b.begin() + i + 3, b.begin() + i + 3 + kBlockBytes, data.begin());
        const QString text = load_lang_string(st, kTextReading) + " Info OK";
        fx.show_billboard(text);
        st.log_msg = text;
        end_exchange(port, fx);
        return true;
      }
    }
    // A break above arrives here with retry set and starts a new attempt. A scan that met neither
    // status also ends here, as a failed read.
    if (retry) continue;
    end_exchange(port, fx);
    return false;
  }
}

// Sorts the reply three ways: accepted, clearly refused, or unknown. The last is kept apart
// because the implant may already hold the block, so it is noted in the log and worded differently
// in the question. A retry sends the same 17 bytes with the same op.
bool write_record_block(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log, int op,
            const RecordBlock& data) {
  fx.but_stat(false, false);
  bool ok = false;
  bool unknown = false;
  for (;;) {
    fx.show_billboard(load_lang_string(st, kTextOrder));
    fx.stop_watchdog();
    port.set_receive_threshold(0);
    put(st, record_write_request(st, op, data));
    if (!complete_request_frame(st) || !send_request(st, port)) {
      fx.link_lost();
      return false;
    }
    wait_for_reply(port, {kWriteCode}, kReplyWaitMs);
    if (!port.is_open()) {
      // The block went out and the port went: the implant may hold it.
      note_unknown_outcome(st, log, kWriteName);
      fx.link_lost();
      return false;
    }
    const ReadOutcome reply = read_reply(st, port, false, 98);
    const RxFrame* accepted = find_frame(reply, kStatusAccepted, kWriteCode);
    const RxFrame* refused = find_frame(reply, kStatusRefused, kWriteCode);
    // When both frames are found, the earlier one counts: a refusal in front of an acceptance
    // makes the answer a refusal.
    const bool refusal = refused && (!accepted || refused->pos < accepted->pos);
    if (reply.crc_ok && !refusal && accepted && accepted->length == kWriteAcceptLength) {
      const QString text = load_lang_string(st, kTextWritingOk);
      fx.show_billboard(text);
      st.log_msg = text;
      ok = true;
      break;
    }
    port.clear_input();
    port.set_receive_threshold(kReceiveThreshold);
    if (!reply.crc_ok || !refusal) {
      // No whole answer, a damaged one, or an acceptance of another shape: the block may be in
      // the implant or not.
      note_unknown_outcome(st, log, kWriteName);
      if (ask_retry_change(unknown_outcome_text(load_lang_string(st, kTextWriteError),
                                                MayHaveHappened::RecordWritten)) == 1)
        continue;
      unknown = true;
      break;
    }
    // Only an undamaged refusal gets this far, so refused is not null here.
    if (refused->data(0) == 79) {
      // The same question as a refused read: the text as the table has it, nothing after it.
      if (ask(not_the_implant_shown_text(st), "Yes", "No") == 1) fx.interrogate();
      break;
    }
    write_log_entry(st, log, load_lang_string(st, kTextWriteError), 0, true, st.model_code);
    if (ask_retry_change(load_lang_string(st, kTextWriteError)) == 1) continue;
    break;
  }
  // After an unknown outcome only Interrogate and Urgent are offered.
  fx.but_stat(!unknown, true);
  end_exchange(port, fx);
  return ok;
}

bool read_implant_record(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log,
                         ImplantPatientRecord& record, PatientRecordFields& fields) {
  CommandGuard guard(st);
  if (!guard.acquired()) return false;
  // Collected in a local, so that a failure at the second or third block leaves the caller's
  // record and fields untouched.
  ImplantPatientRecord read{};
  for (int block = 0; block < 3; ++block) {
    RecordBlock data{};
    if (!read_record_block(st, port, fx, log, kReadOp1 + block, data)) return false;
    std::copy(data.begin(), data.end(), read.begin() + block * kBlockBytes);
  }
  record = read;
  show_record(record, fields);
  // A record read whole is a success: the entry is not flagged as an error.
  write_log_entry(st, log, load_lang_string(st, kTextReading) + " Info OK", 0, false, st.model_code);
  return true;
}

bool write_implant_record(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log,
                          const PatientRecordFields& fields) {
  CommandGuard guard(st);
  if (!guard.acquired()) return false;
  ImplantPatientRecord record{};
  QString error;
  // Packing comes before the first send, so an entry that does not fit stops the command while the
  // implant still holds its old record.
  if (!pack_record(fields, record, error)) {
    ask(error, "OK");
    return false;
  }
  for (int block = 0; block < 3; ++block) {
    RecordBlock data;
    std::copy(record.begin() + block * kBlockBytes, record.begin() + (block + 1) * kBlockBytes,
              data.begin());
    // Stops at the first block that fails. The blocks accepted before it stay written in the
    // implant; nothing here puts the old ones back.
    if (!write_record_block(st, port, fx, log, kWriteOp1 + block, data)) return false;
  }
  write_log_entry(st, log, load_lang_string(st, kTextWritingOk), 0, false, st.model_code);
  return true;
}

// The serial number alone is not the key: two implants with the same number but different models
// are kept apart.
QString kept_record_key(const ImplantIdentity& who) {
  return QStringLiteral("%1/%2/%3").arg(who.model_id).arg(who.serial_no).arg(who.model_code);
}

// One arg() call fills every %1, and it applies to the literal only, so a percent sign in
// what_happened is left as it is.
QString unwritten_record_question(const QString& what_happened, const QString& implant) {
  return what_happened +
         QStringLiteral(" The record typed in the Implant Data window of %1 has not been written "
                        "into that pacemaker.\r\nKeep it for %1? It is typed in again when the "
                        "Implant Data window opens while %1 is in hand; No lets it go.")
             .arg(implant);
}

bool offer_kept_records_at_close(KeptImplantRecords& kept) {
  while (!kept.empty()) {
    // Taken afresh each round, since erase ends the old iterator. It is used again after the
    // question, so the entry must still be in the map when the box closes.
    const auto at = kept.begin();
    MessageRequest q;
    q.text = QStringLiteral("The program is closing. The record typed in the Implant Data window "
                            "of %1 has not been written into that pacemaker, and it is lost when "
                            "the program closes.\r\nClose the program all the same?")
                 .arg(at->second.implant)
                 .toStdString();
    q.button1 = "YES";
    q.button2 = "NO";
    q.icon = "excl";
    q.title = "Implant Data";
    q.about_closing = true;
    if (message_box().ask(q) != 1) return false;
    kept.erase(at);
  }
  return true;
}

}  // namespace tools
