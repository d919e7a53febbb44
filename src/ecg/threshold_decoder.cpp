/*
 * Follows the time since the last event across packets, using stamps that wrap at 256, and decides
 * from each marker frame whether it holds an event. A frame moves the count in st.thr_mk first; an
 * event far enough from the last one then goes to Classifier, which sets the event codes and the
 * interval texts. Frames must come in stream order, because each step is measured from the stamp
 * of the packet before.
 */
#include "ecg/threshold_decoder.h"

#include <optional>

#include "common/families.h"
#include "common/numbers.h"

namespace {

constexpr std::uint8_t kTimePair = 0x51;
// A packet of 100 ms is 200 ticks, and 200 / 19 = 10 is the last of its 11 columns.
constexpr int kTicksPerColumn = 19;
constexpr long kShortestTicks = 50;  // events this close to the last one are not classified

bool by_event_byte(int code) { return is_single_rr_family(code) || is_plus_family(code); }

bool atrial_pm_mode(int pm_mode_idx) {
  return (pm_mode_idx >= 4 && pm_mode_idx <= 7) || (pm_mode_idx >= 22 && pm_mode_idx <= 24);
}

// Names one event as sensed or paced, atrial or ventricular. It holds references to the caller's
// state, inputs and record, so it must not outlive the call.
class Classifier {
 public:
  Classifier(ProgramState& st, const ThresholdDecodeInputs& in, ThresholdLogRecord& rec)
      : st_(st), d_(st.thr_mk), in_(in), rec_(rec) {
    mode_ = in.lmo_caption;
    // An empty caption gives a null character that matches no mode letter.
    first_ = mode_.isEmpty() ? QChar() : mode_.at(0);
  }

  // Families without an event byte are judged by timing: an event more than 15 ms ahead of the
  // basic interval is sensed. With a caption of 1000 the limit is 985 ms, so 1960 ticks (980 ms)
  // is sensed and 1980 ticks (990 ms) is paced. The other families read the kind from bits of b.
  void run(std::uint8_t b) {
    const double half = double(d_.event_interval_ticks) / 2.0;
    const double t = num::val(in_.lrms_caption.toStdString()) - 15.0;
    const bool sensed = half < t;
    const int code = st_.model_code;
    if (code == 0 || is_old_single_family(code)) {
      sensed ? single_sensed() : single_paced();
    } else if (is_single_rr_family(code)) {
      if ((b & 32) == 32)
        single_sensed();
      else if ((b & 16) == 16)
        single_paced();
    } else if (is_plus_dual_family(code)) {
      // Three bits are compared as one value, so 48 is a case of its own and not 16 and 32
      // together.
      switch (b & 112) {
        case 112: d_.a_event_code = 7; break;
        case 16: as(); break;
        case 48: ap(); break;
        case 32:
          d_.v_event_code = 2;
          caption_v();
          break;
        case 64:
          d_.v_event_code = lv_chosen() ? 132 : 4;
          caption_v();
          break;
        default: break;
      }
    } else if (is_plus_single_family(code)) {
      const bool atrial = atrial_pm_mode(st_.pm.mode_idx);
      const int e = b & 112;
      if (e == 32) {
        if (atrial)
          as();
        else
          d_.v_event_code = 2;
        caption_v();
      } else if (e == 64) {
        if (lv_chosen())
          d_.v_event_code = 132;
        else if (atrial)
          ap();
        else
          d_.v_event_code = 4;
        caption_v();
      }
    } else {
      sensed ? dual_sensed() : dual_paced();
    }
  }

 private:
  bool lv_chosen() const { return st_.par.biv_on != 0 && in_.chamber_index == 2; }

  // An interval reaching back across a gap in the stream is not known: shown as cleared.
  QString interval_text() const {
    if (!d_.event_interval_known) return QStringLiteral("0");
    return QString::number(long(num::Round(double(d_.event_interval_ticks) / 2.0)));
  }
  void caption_a() {
    st_.atrial_interval_text = interval_text();
    rec_.a_text = st_.atrial_interval_text;
  }
  void caption_v() {
    st_.ventricular_interval_text = interval_text();
    rec_.v_text = st_.ventricular_interval_text;
  }
  void as() {
    d_.a_event_code = 1;
    caption_a();
  }
  void ap() {
    d_.a_event_code = 3;
    caption_a();
  }
  // column() stores the position as the atrial column alone, so the ventricular helpers copy it
  // across.
  void vs() {
    d_.v_event_code = 2;
    d_.v_event_col = d_.a_event_col;
    caption_v();
  }
  void vp() {
    d_.v_event_code = 4;
    d_.v_event_col = d_.a_event_col;
    caption_v();
  }

  // OAO needs its own test because its first letter is O, which does not tell the chamber.
  void single_sensed() {
    if (mode_ == "OAO" || first_ == 'A')
      as();
    else
      vs();
  }
  void single_paced() {
    if (first_ == 'A')
      ap();
    else if (first_ == 'V')
      vp();
  }
  // Modes starting with V or D, and OVO and ODO, follow the chamber box; at index 2 nothing is
  // set.
  void dual_sensed() {
    if (mode_ == "OAO" || first_ == 'A') {
      as();
    } else if (mode_ == "OVO" || mode_ == "ODO" || first_ == 'V' || first_ == 'D') {
      if (in_.chamber_index == 0)
        as();
      else if (in_.chamber_index == 1)
        vs();
    }
  }
  void dual_paced() {
    if (first_ == 'A')
      ap();
    else if (first_ == 'V')
      vp();
    else if (first_ == 'D') {
      if (in_.chamber_index == 0)
        ap();
      else if (in_.chamber_index == 1)
        vp();
    }
  }

  ProgramState& st_;
  MarkerDecodeState& d_;
  const ThresholdDecodeInputs& in_;
  ThresholdLogRecord& rec_;
  QString mode_;
  QChar first_;
};

}  // namespace

ThrDecodeResult decode_threshold_frame(ProgramState& st, const StreamPair& pair,
                              const ThresholdDecodeInputs& in, ThresholdLogRecord& thx_rec) {
  MarkerDecodeState& d = st.thr_mk;
  d.pkt_stamp = pair.stamp;
  const int len = pair.marker_len;
  const auto byte_at = [&](std::size_t k) -> std::optional<std::uint8_t> {
    if (k < pair.marker_data.size()) return pair.marker_data[k];
    return std::nullopt;
  };
  // Moves the count from the previous packet's stamp to the event's and keeps the total as the
  // interval. It must run before restart(), which overwrites the count. With a previous stamp of
  // 200, an event at 44 and this packet at 144, the step is 100 ticks and the column 5; restart()
  // then leaves 100 ticks, the time from the event to this packet's stamp.
  const auto step = [&] {
    d.q_step = absdiff(d.prev_pkt_stamp, d.q_stamp);
    d.ticks_since_event += d.q_step;
    d.event_interval_ticks = d.ticks_since_event;
    d.event_interval_known = d.since_event_known;
  };
  const auto rest = [&] { return absdiff(d.q_stamp, d.pkt_stamp); };
  // The count restarts at this packet's event: known from here on.
  const auto restart = [&] {
    d.ticks_since_event = rest();
    d.since_event_known = true;
  };
  const auto column = [&] { d.a_event_col = d.q_step / kTicksPerColumn; };

  bool event = false;
  std::uint8_t b = 0;
  const std::optional<std::uint8_t> first = byte_at(0);
  if (first && *first == kTimePair) {
    const auto stamp = byte_at(1);
    // Leaving here keeps the previous stamp and the count as they were, so the next packet's step
    // also spans this one.
    if (!stamp) return ThrDecodeResult::Abandoned;
    d.q_stamp = *stamp;
    if (by_event_byte(st.model_code)) {
      if (len == 7) {
        const auto e = byte_at(4);
        if (!e) return ThrDecodeResult::Abandoned;
        step();
        restart();
        b = *e;
        column();
        event = true;
      } else if (len == 4) {
        // No event: step and rest together add the whole time between the two packets.
        step();
        d.ticks_since_event += rest();
      } else if (len == 6) {
        // The count restarts, but no event is classified.
        step();
        restart();
      } else if (len == 5) {
        const auto e = byte_at(2);
        if (!e) return ThrDecodeResult::Abandoned;
        b = *e;
        restart();
        column();
        event = true;
      } else {
        column();
      }
    } else {
      // These families have no event byte: each length but 5 is an event, and b stays 0.
      step();
      if (len == 5) {
        d.ticks_since_event += rest();
      } else {
        restart();
        column();
        event = true;
      }
    }
  } else {
    // Without a time pair the whole packet's time is added. An event byte here is classified with
    // the interval of the last step().
    d.q_step = absdiff(d.prev_pkt_stamp, d.pkt_stamp);
    d.ticks_since_event += d.q_step;
    if (by_event_byte(st.model_code) && len == 3 && first) {
      b = *first;
      event = true;
    }
  }
  d.prev_pkt_stamp = d.pkt_stamp;
  if (!event) return ThrDecodeResult::Decoded;
  // The codes and texts of the earlier event stay as they were.
  if (d.event_interval_ticks <= kShortestTicks) return ThrDecodeResult::Decoded;
  Classifier(st, in, thx_rec).run(b);
  return ThrDecodeResult::Decoded;
}
