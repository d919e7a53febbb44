#include "ecg/ecg_recording.h"

#include <array>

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

void log_text_entry(ProgramState& st, CommandLog& log, const QString& text) {
  // A text entry of kind 0, marked as an error entry as the recording's switching always was.
  write_log_entry(st, log, text, 0, true, st.model_code);
}

QString recording_text(const ProgramState& st, int on_off) {
  return load_lang_string(st, kTextEcgRecording) + " " + load_lang_string(st, on_off);
}

}  // namespace

QString recording_refusal(const ProgramState& st) {
  if (!has_implant_files(st.model_code))
    return QStringLiteral("ECG Recording is not possible: no family of this program takes the "
                          "pacemaker in hand, so its serial number cannot be checked. Nothing is "
                          "recorded.");
  if (st.other_implant_unread)
    return QStringLiteral("ECG Recording is not possible: another pacemaker is under the wand and "
                          "it could not be read, so the files of the pacemaker shown are not its "
                          "patient's. Interrogate it first. Nothing is recorded.");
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
  if (st.ecg_rec_on) {
    fx.press_recording_button(false);
    st.ecg_rec_on = false;
    if (!st.marker_on) files.marker_recording.end();
    const QString text = recording_text(st, kTextOff);
    fx.show_billboard(text);
    fx.start_billboard_close_timer();
    log_text_entry(st, log, text);
    return;
  }
  if (st.marker_on) return;
  // A recording is kept in the files of the implant in hand: with none identified, or another
  // one under the wand that nobody read, there is no file that would be its patient's.
  if (const QString why = recording_refusal(st); !why.isEmpty()) {
    fx.press_recording_button(false);
    ask(why, "OK", "", "info");
    return;
  }
  fx.press_recording_button(true);
  // The box confirms the serial number of the implant in hand when it opened: when another
  // implant was read meanwhile (the wand's key), or the channel was switched on, its answer
  // belongs to nothing and starts nothing.
  const ImplantIdentity asked_for = implant_identity(st);
  const QString answer =
      fx.ask_text("Please check Serial No. and then press OK", "ECG Recording", fx.serial_label());
  const bool same_implant = implant_identity(st) == asked_for && !st.marker_on;
  const std::optional<int> serial =
      answer.isEmpty() || !same_implant ? std::nullopt : serial_from_answer(answer);
  if (!serial) {
    fx.press_recording_button(false);
    return;
  }
  st.ecg_rec_on = true;
  // Another serial number than the picked log's is another implant: its own files take the
  // recording, not the log picked for the one before.
  if (st.is_log_chosen && *serial != st.serial_no) st.is_log_chosen = false;
  st.serial_no = *serial;
  st.sn_hi = *serial / 256;
  st.sn_lo = *serial % 256;

  // The header names the implant by its identification byte, as every entry's header does: a
  // family code there would make the log another family's when it is opened again.
  // An empty log gets it; a log with a header is left as it is (the files are this implant's, or
  // another implant's that is never taken over).
  const QString iex = files.path_for(".iex");
  const std::optional<CommandLogHeader> h = implant_header(st);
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
  log_text_entry(st, log, text);
}

void end_ecg_recording_of_implant_before(ProgramState& st, EcgRecordingEffects& fx,
                                         EcgFiles& files) {
  if (!st.ecg_rec_on) return;
  st.ecg_rec_on = false;
  fx.press_recording_button(false);
  if (!st.marker_on) files.marker_recording.end();
  fx.show_billboard(recording_text(st, kTextOff));
  fx.start_billboard_close_timer();
}
