/*
 * Turns marker frames from the implant's stream into event codes, strip columns and interval
 * captions. decode_marker_frame picks the path by marker group: decode_dual and dual_captions for
 * two chambers, decode_single_scan and classify_single for one. Both scans take 0x51 and the byte
 * after it as a time stamp and other bytes as events. The running tick count lives in st.mk and
 * spans frames, so frames must be decoded in stream order, and marker_stream_gap has to be called
 * where some were lost.
 */
#include "ecg/marker_decoder.h"

#include <initializer_list>

#include "common/families.h"
#include "common/numbers.h"

namespace {

constexpr std::uint8_t kTimePair = 0x51;
constexpr double kTicksPerColumn = 19.8;
constexpr long kShortestIntervalMs = 17;  // captions change only above this

bool in(int v, std::initializer_list<int> set) {
  for (int s : set)
    if (v == s) return true;
  return false;
}

// 100 ticks are 5.05 columns and land in column 5.
int column_of(long ticks) { return int(num::Int(double(ticks) / kTicksPerColumn)); }

long half_ticks(long ticks) { return long(num::Round(double(ticks) / 2.0)); }

bool atrial_pm_mode(int pm_mode_idx) {
  return (pm_mode_idx >= 4 && pm_mode_idx <= 7) || (pm_mode_idx >= 22 && pm_mode_idx <= 24);
}

// An atrial or ventricular event may carry code 0: it then clears that chamber's event code, but
// its interval is still taken.
struct Event {
  enum Kind { None, Atrial, Ventricular } kind = None;
  int code = 0;
};

// The low four bits decide, apart from the test for a byte that is 0 as a whole. The masks drop
// the bit worth 8, so 11 gives atrial 3 and 12 gives ventricular 4. Nibbles 6, 8 and 14 mean
// different things for plus and other families.
Event classify_dual(std::uint8_t b, bool plus, int model_code, int mode_idx) {
  const int x = b & 15;
  if (in(x, {1, 3, 11})) return {Event::Atrial, plus ? (b & 7) : (b & 3)};
  if (x == 6) {
    if (!plus) return {Event::Atrial, 0};
    return (mode_idx == 6 || mode_idx == 24) ? Event{Event::Atrial, 6}
                                             : Event{Event::Ventricular, 6};
  }
  if (x == 8) return plus ? Event{} : Event{Event::Atrial, is_dual_rr_am_family(model_code) ? 6 : 0};
  if (b == 0) return plus ? Event{Event::Atrial, 0} : Event{};
  if (in(x, {2, 4, 12})) return {Event::Ventricular, b & 6};
  if (x == 14) return plus ? Event{} : Event{Event::Ventricular, 6};
  return {};
}

void decode_dual(ProgramState& st, std::span<const std::uint8_t> m, bool plus, bool& event_read) {
  MarkerDecodeState& d = st.mk;
  std::size_t k = 0;
  while (k < m.size()) {
    // A 0x51 in the last place has no stamp after it and is read as an event byte.
    if (m[k] == kTimePair && m.size() - k >= 2) {
      d.q_stamp = m[k + 1];
      d.q_step = absdiff(d.prev_pkt_stamp, d.q_stamp);
      // Only the latest step is kept, so the offset of a second event in the frame counts from the
      // event before it.
      d.event_offset_ticks = d.q_step;
      d.ticks_since_event += d.q_step;
      // Events take their interval from here, so the time pair has to come before its event byte.
      // The first pair of a frame measures from the previous packet's stamp.
      d.event_interval_ticks = d.ticks_since_event;
      d.event_interval_known = d.since_event_known;
      d.prev_pkt_stamp = d.q_stamp;
      d.q_seen = true;
      k += 2;
      continue;
    }
    const Event e = classify_dual(m[k], plus, st.model_code, st.par.mode_idx);
    if (e.kind == Event::Atrial) {
      d.a_event_code = e.code;
      d.a_since_v = true;
      d.a_since_v_code = d.a_event_code;
      d.a_interval_ticks = d.event_interval_ticks;
      d.a_interval_known = d.event_interval_known;
      d.a_event_col = column_of(d.event_offset_ticks);
      // q_seen is false when no time pair came since the last event or the start of the frame.
      if (!plus && !d.q_seen && e.code > 0) d.a_event_prev_pkt = true;
    } else if (e.kind == Event::Ventricular) {
      d.v_event_code = e.code;
      if (!plus && !d.q_seen && e.code > 0) d.v_event_prev_pkt = true;
      d.v_interval_ticks = d.event_interval_ticks;
      d.v_interval_known = d.event_interval_known;
      const bool after_atrial =
          plus ? d.a_event_code > 0
               : !d.a_event_prev_pkt && (d.a_event_code > 0 || d.v_event_prev_pkt);
      // The offset after an atrial event starts at that event, so its column is added. Atrial at
      // 60 ticks is column 3, ventricular 80 ticks later is 4 more, which gives 7.
      d.v_event_col = column_of(d.event_offset_ticks) + (after_atrial ? d.a_event_col : 0);
    }
    // This also runs for bytes classified as None: they end the running interval as well.
    d.ticks_since_event = 0;
    d.since_event_known = true;
    d.q_seen = false;
    event_read = true;
    ++k;
  }
}

// Intervals run from event to event, so the captions are sums. With 300 ticks from atrial to
// ventricular, 1300 to the next atrial and 320 to the next ventricular, the atrial caption is (300
// + 1300) / 2 = 800, the ventricular one (1300 + 320) / 2 = 810 and the AV one 160. A sum is known
// only if both parts are.
void dual_captions(ProgramState& st, MarkerLogRecord& rec, bool plus) {
  MarkerDecodeState& d = st.mk;
  // An interval that reaches back across a gap in the stream shows as cleared, never as a
  // number the stale time count made up.
  const auto text = [](long ticks, bool known) {
    return known ? half_ticks_text(ticks) : QStringLiteral("0");
  };
  const bool rr = plus || is_dual_rr_family(st.model_code);
  // The mode bits sit in a different parameter byte for the rr and plus families, so each mode
  // test has two sets of values.
  const int m = rr ? (st.param_buf[19] & 124) : (st.param_buf[24] & 63);
  const bool atrial_only = rr ? in(m, {4, 16, 20, 28}) : in(m, {0, 4, 8});
  const bool ventricular_only = rr ? in(m, {68, 80, 84, 92}) : in(m, {16, 20, 24});
  const bool vdd = rr ? m == 120 : m == 33;
  if (atrial_only) {
    st.atrial_interval_text = text(d.a_interval_ticks, d.a_interval_known);
    st.ventricular_interval_text = "0";
    st.av_interval_text = "0";
    // In this mode the interval is used up once shown: a later call without a new atrial event
    // shows 0.
    if (rr && m == 16) {
      d.a_interval_ticks = 0;
      d.a_interval_known = true;
    }
    return;
  }
  if (ventricular_only) {
    st.atrial_interval_text = "0";
    st.ventricular_interval_text = text(d.v_interval_ticks, d.v_interval_known);
    rec.v_text = st.ventricular_interval_text;
    st.av_interval_text = "0";
    if (rr && m == 80) {
      d.v_interval_ticks = 0;
      d.v_interval_known = true;
    }
    return;
  }
  if (d.a_event_code > 0)
    st.atrial_interval_text = text(d.prev_v_interval_ticks + d.a_interval_ticks,
                    d.prev_v_interval_known && d.a_interval_known);
  if (d.v_event_code > 0) {
    if (d.a_since_v) {
      st.ventricular_interval_text = text(d.a_interval_ticks + d.v_interval_ticks,
                      d.a_interval_known && d.v_interval_known);
      rec.v_text = st.ventricular_interval_text;
      // An atrial event of code 0 still counts towards the ventricular interval here, but gives no
      // atrial or AV caption.
      if (vdd && d.a_since_v_code == 0) {
        st.atrial_interval_text = "0";
        st.av_interval_text = "0";
      } else {
        st.av_interval_text = text(d.v_interval_ticks, d.v_interval_known);
      }
    } else {
      st.atrial_interval_text = "0";
      st.ventricular_interval_text = text(d.v_interval_ticks, d.v_interval_known);
      rec.v_text = st.ventricular_interval_text;
      st.av_interval_text = "0";
    }
    d.a_since_v = false;
    d.a_since_v_code = 0;
    // Kept for the next atrial event, whose interval spans this one as well.
    d.prev_v_interval_ticks = d.v_interval_ticks;
    d.prev_v_interval_known = d.v_interval_known;
  }
}

// Returns the last event byte (0 when none).
std::uint8_t decode_single_scan(MarkerDecodeState& d, std::span<const std::uint8_t> m,
                                bool& event_read) {
  std::uint8_t b = 0;
  std::size_t k = 0;
  while (k < m.size()) {
    if (m[k] == kTimePair && m.size() - k >= 2) {
      d.q_stamp = m[k + 1];
      d.q_step = absdiff(d.prev_pkt_stamp, d.q_stamp);
      // Steps add up here, where decode_dual replaces the offset.
      d.event_offset_ticks += d.q_step;
      d.ticks_since_event += d.q_step;
      d.event_interval_ticks = d.ticks_since_event;
      d.event_interval_known = d.since_event_known;
      d.prev_pkt_stamp = d.q_stamp;
      d.q_seen = true;
      k += 2;
      continue;
    }
    // A later event byte replaces an earlier one, so only the last in the frame gets classified.
    b = m[k];
    d.ticks_since_event = 0;
    d.since_event_known = true;
    event_read = true;
    ++k;
  }
  if (!m.empty()) {
    // Time passed but no nonzero event ended the scan. Both flags are set because the chamber is
    // not known yet; classify_single clears the other chamber's.
    if (b == 0 && d.q_seen) {
      d.a_event_prev_pkt = true;
      d.v_event_prev_pkt = true;
    }
    d.q_seen = false;
  }
  return b;
}

void classify_single(ProgramState& st, MarkerGroup g, std::uint8_t b, bool event_read,
                     MarkerLogRecord& rec) {
  MarkerDecodeState& d = st.mk;
  const int pb19 = st.param_buf[19];
  bool atrial = false;
  int code = 0;  // 1 paced, 2 sensed, 3 both; 0 no match
  switch (g) {
    case MarkerGroup::Single:
    case MarkerGroup::Single11:
      atrial = g == MarkerGroup::Single ? in(pb19 & 248, {8, 16, 24, 56})
                                        : in(pb19 & 127, {11, 19, 27, 59});
      code = (b & 7) == 4 ? 1 : (b & 7) == 2 ? 2 : 0;
      break;
    case MarkerGroup::SingleRate: {
      atrial = in(pb19 & 248, {8, 16, 24, 56, 144, 152, 184});
      const int h = b & 240;
      code = (h == 16 || h == 80) ? 1 : h == 32 ? 2 : h == 48 ? 3 : 0;
      break;
    }
    case MarkerGroup::SinglePlus:
      atrial = atrial_pm_mode(st.pm.mode_idx);
      if (atrial) {
        if (b > 0) code = (b & 7) == 4 ? 1 : (b & 7) == 2 ? 2 : (b & 7) == 6 ? 3 : 0;
      } else {
        d.v_event_code = b & 6;
      }
      break;
    // Group None stops here: the scan has kept the time count going, but codes, columns and
    // captions stay as they are.
    default: return;
  }
  // The shared code becomes the chamber's own: paced is 3 or 4, sensed 1 or 2, both 6. A
  // SingleRate byte of 32 is sensed, so atrial 1 or ventricular 2. Code 0 leaves the event code
  // alone.
  if (code) {
    if (atrial)
      d.a_event_code = code == 1 ? 3 : code == 2 ? 1 : 6;
    else
      d.v_event_code = code == 1 ? 4 : code == 2 ? 2 : 6;
  }
  if (atrial) {
    d.a_event_col = column_of(d.event_offset_ticks);
    d.v_event_prev_pkt = false;
  } else {
    d.v_event_col = column_of(d.event_offset_ticks);
    d.a_event_prev_pkt = false;
  }
  if (!event_read) return;
  const long r = half_ticks(d.event_interval_ticks);
  // A known interval this short leaves the captions unchanged; an unknown one goes on and shows as
  // 0.
  if (d.event_interval_known && r <= kShortestIntervalMs) return;
  const QString shown = d.event_interval_known ? QString::number(r) : QStringLiteral("0");
  if (atrial) {
    st.atrial_interval_text = shown;
    rec.a_text = st.atrial_interval_text;
    st.ventricular_interval_text = "0";
  } else {
    st.ventricular_interval_text = shown;
    rec.v_text = st.ventricular_interval_text;
    st.atrial_interval_text = "0";
  }
}

}  // namespace

MarkerGroup marker_group(int model_code) {
  switch (family_group(model_code)) {
    case FamilyGroup::Dual:
    case FamilyGroup::DualRR: return MarkerGroup::Dual;
    case FamilyGroup::Plus:
      return is_plus_dual_family(model_code) ? MarkerGroup::DualPlus : MarkerGroup::SinglePlus;
    case FamilyGroup::Single: return MarkerGroup::Single;
    case FamilyGroup::SingleM: return MarkerGroup::Single11;
    case FamilyGroup::SingleRR: return MarkerGroup::SingleRate;
    case FamilyGroup::None:
      // No implant yet: the stream is read as a single-chamber one.
      return model_code == 0 ? MarkerGroup::Single : MarkerGroup::None;
  }
  return MarkerGroup::None;
}

QString half_ticks_text(long ticks) { return QString::number(half_ticks(ticks)); }

void decode_marker_frame(ProgramState& st, const StreamPair& pair, MarkerLogRecord& marker_record) {
  MarkerDecodeState& d = st.mk;
  d.pkt_stamp = pair.stamp;
  const std::span<const std::uint8_t> m = pair.marker_bytes();
  const MarkerGroup g = marker_group(st.model_code);
  bool event_read = false;
  if (g == MarkerGroup::Dual || g == MarkerGroup::DualPlus) {
    const bool plus = g == MarkerGroup::DualPlus;
    decode_dual(st, m, plus, event_read);
    d.q_seen = false;
    // Adds the time from the last time pair to the end of this packet, so intervals also span
    // frames without markers. It must follow the scan, which still measures from the previous
    // stamp.
    d.ticks_since_event += absdiff(d.prev_pkt_stamp, d.pkt_stamp);
    d.prev_pkt_stamp = d.pkt_stamp;
    // Halves round to even: 34 ticks give 17 and change nothing, 35 give 17.5, so 18, and pass.
    if (event_read && half_ticks(d.event_interval_ticks) > kShortestIntervalMs)
      dual_captions(st, marker_record, plus);
    return;
  }
  const std::uint8_t b = decode_single_scan(d, m, event_read);
  d.q_seen = false;
  d.ticks_since_event += absdiff(d.prev_pkt_stamp, d.pkt_stamp);
  d.prev_pkt_stamp = d.pkt_stamp;
  classify_single(st, g, b, event_read, marker_record);
}

// The interval up to the first event after the gap counts as unknown. That event sets
// since_event_known again, so the next interval is measured in full.
void marker_stream_gap(MarkerDecodeState& d) {
  d.since_event_known = false;
  d.event_interval_known = false;
}
