#include "ecg/ecg_stream.h"

#include <algorithm>

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "ecg/ecg_recording.h"
#include "ecg/marker_decoder.h"
#include "ecg/stream_pair.h"

namespace {

constexpr int kTextThresholdFound = 181;

std::uint8_t byte_of(int v) { return std::uint8_t(std::clamp(v, 0, 255)); }

}  // namespace

bool threshold_step_due(ProgramState& st) {
  if (!st.thr.auto_on || st.thr.auto_count != 0) return false;
  st.thr.auto_count = 3;
  return true;
}

bool EcgStream::start_threshold_recording() {
  const QString path = files_.path_for(".thx");
  // No implant's file takes it (the stream may be another patient's, or none is read): nothing is
  // recorded and no file opened, as with the records of each packet; no failure to tell.
  if (path.isEmpty()) {
    files_.threshold_recording.end();
    return false;
  }
  const std::optional<int> n = files_.threshold_recording.start(path, files_.refusal(path));
  tell_failure(files_.threshold_recording);
  if (!n) return false;
  st_.thx_rec_no = *n;
  clear_carried_threshold();
  return true;
}

void EcgStream::clear_carried_marker() {
  mex_rec_.a_code = mex_rec_.a_pos = mex_rec_.v_code = mex_rec_.v_pos = 0;
  mex_rec_.a_text.clear();
  mex_rec_.v_text.clear();
  last_mex_.reset();
}

void EcgStream::clear_carried_threshold() {
  thx_rec_.a_code = thx_rec_.a_pos = thx_rec_.v_code = thx_rec_.v_pos = 0;
  thx_rec_.a_text.clear();
  thx_rec_.v_text.clear();
}

void EcgStream::implant_changed() {
  clear_carried_marker();
  clear_carried_threshold();
  st_.atrial_interval_text = QStringLiteral("0");
  st_.ventricular_interval_text = QStringLiteral("0");
  st_.av_interval_text = QStringLiteral("0");
}

RecordingSink* EcgStream::recording(RecordingSink& sink, bool runs, bool due, const QString& ext,
                                    int& rec_no) {
  if (!runs) {
    // Its owner has ended it (marker channel off, test window closed, link lost): the file is
    // released for any other program.
    if (sink.running()) sink.end();
    return nullptr;
  }
  if (!due) return nullptr;
  const QString path = files_.path_for(ext);
  // No implant identified whose files would take it (or another one than a recording's own):
  // nothing is recorded, and no file is opened.
  if (path.isEmpty()) {
    if (sink.running()) sink.end();
    return nullptr;
  }
  // A recording that no start opened, or one for another implant's file, starts here.
  if (!sink.running() || sink.path() != path) {
    if (const std::optional<int> n = sink.start(path, files_.refusal(path))) {
      rec_no = *n;
      // The threshold record of this packet is filled already (its texts are blanked with each
      // packet); the marker record is filled after this.
      if (&sink == &files_.marker_recording) clear_carried_marker();
    }
  }
  return &sink;
}

void EcgStream::tell_failure(RecordingSink& sink) {
  const QString why = sink.take_untold_failure();
  if (why.isEmpty()) return;
  // Told once per recording, after the receive event: no box opens inside it.
  fx_.after_receive([this, why] { fx_.report_file_error(why); });
}

void EcgStream::fill_marker_record(const StripEvents& ev, const QString& path,
                                   std::optional<MarkerLogRecord>& prev) {
  const bool prev_ok = last_mex_ && last_mex_no_ == st_.ecg_rec_no && last_mex_path_ == path;
  mex_rec_.a_code = 0;
  mex_rec_.a_pos = 0;
  mex_rec_.v_code = 0;
  mex_rec_.v_pos = 0;
  if (ev.a_code > 0) {
    MarkerLogRecord& into =
        (ev.a_prev_pkt && prev_ok) ? (prev ? *prev : prev.emplace(*last_mex_)) : mex_rec_;
    into.a_code = byte_of(ev.a_code);
    into.a_pos = byte_of(ev.a_col);
    into.a_text = st_.atrial_interval_text;
  }
  if (ev.v_code > 0) {
    MarkerLogRecord& into =
        (ev.v_prev_pkt && prev_ok) ? (prev ? *prev : prev.emplace(*last_mex_)) : mex_rec_;
    if (st_.par.biv_on != 0) {
      int code = (ev.v_code & 31) | 128;
      if (st_.pm.lv_first_on == 1) code += 64;
      if (st_.pm.lv_only_on == 1) code += 32;
      into.v_code = byte_of(code);
      into.v_pos = byte_of(16 * (st_.par.alv_delay_idx & 15) + (ev.v_col & 15));
    } else {
      into.v_code = byte_of(ev.v_code);
      into.v_pos = byte_of(ev.v_col);
    }
    into.v_text = st_.ventricular_interval_text;
  }
}

bool EcgStream::threshold_found() {
  const ThresholdDecodeInputs in = fx_.threshold_inputs();
  const int code = st_.model_code;
  QString& found = st_.thr.found_txt;
  if (is_plus_single_family(code)) {
    found = fx_.lstv_caption();
  } else if (is_dual_rr_family(code) || is_plus_dual_family(code)) {
    if (in.chamber_index == 0 || st_.par.mode_idx == 4) found = fx_.lstt_caption();
    if (in.chamber_index == 1 || st_.par.mode_idx == 0) found = fx_.lstv_caption();
  } else if (fx_.chamber_box_visible()) {
    if (in.chamber_index == 0)
      found = fx_.lstt_caption();
    else if (in.chamber_index == 1)
      found = fx_.lstv_caption();
  } else {
    found = fx_.lstt_caption();
  }
  // No further automatic step; the end's exchange and the box come after the receive event.
  st_.thr.auto_on = false;
  const std::string text =
      (load_lang_string(st_, kTextThresholdFound) + "(" + found + ")").toStdString();
  fx_.after_receive([this, text] {
    fx_.end_threshold_test();
    MessageRequest r;
    r.text = text;
    r.button1 = "OK";
    r.icon = "info";
    message_box().ask(r);
  });
  return true;
}

void EcgStream::stream_gap() {
  strip_.forget_last_beat();
  marker_stream_gap(st_.mk);
  marker_stream_gap(st_.thr_mk);
}

void EcgStream::stream_ended() {
  stream_gap();
  strip_.stream_ended();
  st_.atrial_interval_text = "0";
  st_.ventricular_interval_text = "0";
  st_.av_interval_text = "0";
}

void EcgStream::draw_ecg(const Frame& packet, const Frame& marker) {
  const StreamPair pair = make_stream_pair(packet, marker);
  if (!pair.has_packet()) return;
  // One decoder reads each pair: the test's while a test runs (its events are drawn and go to
  // the threshold log, which alone takes the samples then), else the marker decoder while the
  // marker channel or a recording is on. Each counts time only over the pairs it decodes.
  const bool testing = stream_under_test(st_);
  const bool marking = (st_.marker_on || st_.ecg_rec_on) && !testing;
  if (marking && !was_marking_) marker_stream_gap(st_.mk);
  if (testing && !was_testing_) {
    // A test starts from nothing of an earlier one (a finding ends it before its event is drawn).
    marker_stream_gap(st_.thr_mk);
    st_.thr_mk.a_event_code = 0;
    st_.thr_mk.v_event_code = 0;
  }
  was_marking_ = marking;
  was_testing_ = testing;
  MarkerDecodeState& d = testing ? st_.thr_mk : st_.mk;

  if (marking) {
    decode_marker_frame(st_, pair, mex_rec_);
    if (d.v_event_code > 0 && st_.par.biv_on != 0) {
      d.v_event_code &= 31;
      d.v_event_col &= 15;
    }
  }
  if (testing) {
    thx_rec_.a_text.clear();
    thx_rec_.v_text.clear();
    if (decode_threshold_frame(st_, pair, fx_.threshold_inputs(), thx_rec_) == ThrDecodeResult::Abandoned)
      return;
    if (d.v_event_code > 0 && st_.thr.start_pending) {
      d.v_event_code = 0;
      st_.thr.start_pending = false;
      strip_.stage_start_mark(true);
      thx_rec_.v_text = "STAR";
    }
    if (d.a_event_code > 0 && st_.thr.start_pending) {
      d.a_event_code = 0;
      st_.thr.start_pending = false;
      strip_.stage_start_mark(false);
      thx_rec_.a_text = "STAR";
    }
    // A place only where there is an event: no column of an earlier one.
    thx_rec_.a_code = byte_of(d.a_event_code);
    thx_rec_.a_pos = byte_of(d.a_event_code > 0 ? d.a_event_col : 0);
    thx_rec_.v_code = byte_of(d.v_event_code);
    thx_rec_.v_pos = byte_of(d.v_event_code > 0 ? d.v_event_col : 0);
    if (st_.thr.auto_on) {
      if (d.a_event_code > 0 || d.v_event_code > 0) --st_.thr.auto_count;
      if (st_.thr.auto_count == 0 && (d.a_event_code == 1 || d.v_event_code == 2) &&
          threshold_found())
        return;
    }
  }

  StripEvents ev;
  ev.a_code = d.a_event_code;
  ev.v_code = d.v_event_code;
  ev.a_col = d.a_event_col;
  ev.v_col = d.v_event_col;
  ev.a_prev_pkt = d.a_event_prev_pkt;
  ev.v_prev_pkt = d.v_event_prev_pkt;
  const StripEvents drawn = ev;
  if (testing) {
    // The test's event is drawn in this packet's first column: it is used up.
    d.a_event_code = 0;
    d.v_event_code = 0;
  }

  auto& samples = testing ? thx_rec_.samples : mex_rec_.samples;
  std::copy(pair.samples.begin(), pair.samples.end(), samples.begin());

  StripBiv biv;
  biv.on = st_.par.biv_on != 0;
  biv.lv_first_on = st_.pm.lv_first_on;
  biv.lv_only_on = st_.pm.lv_only_on;
  biv.alv_delay_idx = st_.par.alv_delay_idx;
  strip_.draw_packet(st_, pair.samples, ev, biv, st_.atrial_interval_text, st_.ventricular_interval_text);

  RecordingSink* thx = recording(files_.threshold_recording,
                                  (testing || st_.thr_test_open) && stream_of_test_implant(st_), testing,
                                  ".thx", st_.thx_rec_no);
  RecordingSink* mex = recording(files_.marker_recording, marking, marking && !testing, ".mex",
                                 st_.ecg_rec_no);
  if (testing) {
    // Every record names the step in force when its packet came: its events' labels name it
    // too, and a stretch without events (the start mark's, a test that reports none) is no
    // earlier step's.
    thx_rec_.step_text = st_.thr.step_text;
    if (drawn.a_code > 0) thx_rec_.a_text = st_.atrial_interval_text;
    if (drawn.v_code > 0) thx_rec_.v_text = st_.ventricular_interval_text;
    if (thx) {
      if (const auto n = thx->append(st_.thx_rec_no + 1, thx_rec_.bytes()))
        st_.thx_rec_no = int(*n);
      tell_failure(*thx);
    }
  } else if (mex) {
    // During a threshold test the samples go to the threshold log only.
    std::optional<MarkerLogRecord> prev;
    fill_marker_record(drawn, mex->path(), prev);
    if (prev) mex->rewrite(last_mex_no_, prev->bytes());
    if (const auto n = mex->append(st_.ecg_rec_no + 1, mex_rec_.bytes())) {
      st_.ecg_rec_no = int(*n);
      last_mex_ = mex_rec_;
      last_mex_no_ = st_.ecg_rec_no;
      last_mex_path_ = mex->path();
    } else {
      last_mex_.reset();
    }
    tell_failure(*mex);
  }

  if (strip_.take_view_copy_started()) fx_.close_splash();
  fx_.strip_updated();
}
