#include "ecg/ecg_recording.h"

#include <array>

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/numbers.h"
#include "ecg/ecg_records.h"
#include "link/command_cycle.h"
#include "logs/command_log_writer.h"
#include "models/identification.h"
#include "models/model_family.h"

namespace {

constexpr int kTextEcgRecording = 112;
constexpr int kTextOn = 131;
constexpr int kTextOff = 132;

QString recording_text(const ProgramState& st, int on_off) {
  return load_lang_string(st, kTextEcgRecording) + " " + load_lang_string(st, on_off);
}

// A text entry of kind 0, marked as an error entry as the recording's switching always was, in
// the log of the implant the recording records.
void log_text_entry(ProgramState& st, CommandLog& log, const QString& text,
                    const ImplantIdentity& who) {
  st.log_msg = text;
  st.is_err_entry = true;
  const bool plus = is_plus_family(who.model_code);
  (plus ? st.log_rec_type_n : st.log_rec_type) = 0;
  log.file_for(st, who, plus);
}

// The recording ends: button, file and billboard as at a stop, and its end in its own log.
void stop_recording(ProgramState& st, CommandLog& log, EcgRecordingEffects& fx, EcgFiles& files) {
  fx.press_recording_button(false);
  st.ecg_rec_on = false;
  if (!st.marker_on) files.marker_recording.end();
  const QString text = recording_text(st, kTextOff);
  fx.show_billboard(text);
  fx.start_billboard_close_timer();
  const std::optional<ImplantIdentity> who = st.ecg_rec_implant;
  st.ecg_rec_implant.reset();
  // Cut short by another implant's read: the end is when it stopped recording, not when the
  // command that read it (and its boxes) ended.
  const QDateTime cut = st.ecg_rec_cut_at;
  st.ecg_rec_cut_at = QDateTime();
  if (!who) return;
  st.log_msg_time = cut;
  log_text_entry(st, log, text, *who);
  st.log_msg_time = QDateTime();
}

}  // namespace

QString recording_refusal(const ProgramState& st) {
  if (!has_implant_files(st.answered_implant ? st.answered_implant->model_code : st.model_code))
    return QStringLiteral("ECG Recording is not possible: no family of this program takes the "
                          "pacemaker in hand, so its serial number cannot be checked. Nothing is "
                          "recorded.");
  if (st.other_implant_unread)
    return QStringLiteral("ECG Recording is not possible: another pacemaker is under the wand and "
                          "it could not be read, so the files of the pacemaker shown are not its "
                          "patient's. Interrogate it first. Nothing is recorded.");
  if (!st.answered_implant)
    return QStringLiteral("ECG Recording is not possible: no pacemaker under the wand has been "
                          "read, so nothing tells whose files would take it. Interrogate it first. "
                          "Nothing is recorded.");
  return {};
}

std::optional<int> serial_from_answer(const QString& answer) {
  QString rest = answer;
  for (QChar letter : {QChar('R'), QChar('Q'), QChar('K'), QChar('W')}) {
    const int at = rest.indexOf(letter, 0, Qt::CaseInsensitive);
    if (at >= 0) rest = rest.mid(at + 1);
  }
  const double v = num::val(rest.trimmed().toStdString());
  const long long n = num::to_whole(v);
  if (n < 0 || n > 65535) return std::nullopt;
  return int(n);
}

void ecgrec_click(ProgramState& st, CommandLog& log, EcgRecordingEffects& fx, EcgFiles& files) {
  if (st.ecg_rec_on) return stop_recording(st, log, fx, files);
  if (st.marker_on) return;
  // A recording is kept in the files of the implant the last read identified: with none, or
  // another one under the wand that nobody read, there is no file that would be its patient's.
  if (const QString why = recording_refusal(st); !why.isEmpty()) {
    fx.press_recording_button(false);
    ask(why, "OK", "", "info");
    return;
  }
  fx.press_recording_button(true);
  // The box offers the serial number of the implant the read identified, never one the window
  // shows of another (a log viewed), and the recording is filed under that implant. When another
  // implant was read meanwhile (the wand's key), or the channel was switched on, its answer
  // belongs to nothing and starts nothing.
  const ImplantIdentity who = *st.answered_implant;
  const QString offered =
      QString::fromLatin1(family_serial_letter(who.model_code)) + QString::fromStdString(num::str(who.serial_no));
  const QString answer =
      fx.ask_text("Please check Serial No. and then press OK", "ECG Recording", offered);
  const bool same_implant = st.answered_implant == who && !st.marker_on;
  const std::optional<int> serial =
      answer.isEmpty() || !same_implant ? std::nullopt : serial_from_answer(answer);
  if (!serial) {
    fx.press_recording_button(false);
    return;
  }
  // Another serial number than the one read is no other implant's file to record into: the
  // recording is this implant's or none.
  if (*serial != who.serial_no) {
    fx.press_recording_button(false);
    ask(QStringLiteral("The serial number %1 is not that of the pacemaker read (%2). Nothing is "
                       "recorded.")
            .arg(*serial)
            .arg(who.serial_no),
        "OK", "", "info");
    return;
  }
  st.ecg_rec_on = true;
  st.ecg_rec_implant = who;
  st.ecg_rec_cut_at = QDateTime();

  // The header names the implant by its identification byte, as every entry's header does: a
  // family code there would make the log another family's when it is opened again.
  // An empty log gets it; a log with a header is left as it is (the files are this implant's, or
  // another implant's that is never taken over).
  const QString iex = files.path_for(".iex");
  const std::optional<CommandLogHeader> h = header_of(who);
  const std::optional<long long> iex_size = record_file::size(iex);
  QString error = files.refusal(iex);
  if (!error.isEmpty()) {
    fx.report_file_error(error);
  } else if (!h || !iex_size) {
    fx.report_file_error(iex);
  } else if (*iex_size < kLogHeaderLen &&
             !record_file::write_record(
                 iex, 1, kLogHeaderLen,
                 std::array<std::uint8_t, kLogHeaderLen>{h->model_id, h->serial_hi, h->serial_lo},
                 &error)) {
    fx.report_file_error(error);
  }
  // The recording holds the marker log from here until it stops; a file that cannot be
  // written is told now, once, and the window says nothing is saved.
  const QString mex = files.path_for(".mex");
  if (const std::optional<int> n = files.marker_recording.start(mex, files.refusal(mex)))
    st.ecg_rec_no = *n;
  const QString why = files.marker_recording.take_untold_failure();
  if (!why.isEmpty()) fx.report_file_error(why);

  const QString text = recording_text(st, kTextOn);
  fx.show_billboard(text);
  fx.start_billboard_close_timer();
  log_text_entry(st, log, text, who);
}

void end_recording_of_other_implant(ProgramState& st, CommandLog& log, EcgRecordingEffects& fx,
                                    EcgFiles& files) {
  if (!st.ecg_rec_on || st.answered_implant == st.ecg_rec_implant) return;
  stop_recording(st, log, fx, files);
}

void end_running_recording(ProgramState& st, CommandLog& log, EcgRecordingEffects& fx,
                           EcgFiles& files) {
  if (st.ecg_rec_on) stop_recording(st, log, fx, files);
}
