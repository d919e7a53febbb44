#pragma once
// Marker channel, stream decoding and recording state.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

#include "common/state/command_state.h"

// Timing and event state of the marker decoders, kept from packet to packet. Stamps are 8-bit
// ticks of 0.5 ms; flags are true where the implant software keeps -1.
struct MarkerDecodeState {
  std::uint8_t pkt_stamp = 0;
  std::uint8_t prev_pkt_stamp = 0;
  std::uint8_t q_stamp = 0;
  int q_step = 0;
  long ticks_since_event = 0;
  long event_interval_ticks = 0;
  long event_offset_ticks = 0;
  bool q_seen = false;
  int a_event_code = 0;
  int v_event_code = 0;
  int a_event_col = 0;
  int v_event_col = 0;
  bool a_event_prev_pkt = false;
  bool v_event_prev_pkt = false;
  long a_interval_ticks = 0;
  long v_interval_ticks = 0;
  long prev_v_interval_ticks = 0;
  bool a_since_v = false;
  int a_since_v_code = 0;
  // False while the time counted reaches back across a gap in the stream (pairs a command took,
  // or a stretch the decoder did not see): such an interval is not known and is not shown.
  bool since_event_known = true;
  bool event_interval_known = true;
  bool a_interval_known = true;
  bool v_interval_known = true;
  bool prev_v_interval_known = true;
};

// What the strip drawing reads and writes of a running threshold test. The threshold window sets
// these; the strip counts the automatic test's events and replaces a step's first event by the
// start mark.
struct ThresholdStripState {
  bool running = false;        // a test runs (element 0 of thr_state)
  bool start_pending = false;  // a step has just started: its first event becomes the start mark
  QString step_text;           // caption of the value being tested (6 characters stored)
  bool auto_on = false;        // automatic stepping
  int auto_count = 0;          // events still to wait for
  QString found_txt;           // caption at which the sensing threshold was found
  // The implant in hand when the test's window loaded: its test alone labels and records the
  // stream, never the stream of an implant read after it (whose session the window has not yet
  // ended). None: no implant was in hand to tell.
  std::optional<ImplantIdentity> implant;
};

struct EcgState {
  bool marker_on = false;      // the implant's marker channel is on
  bool ecg_rec_on = false;     // ECG recording is on
  // The implant the ECG recording records, as the read before its start identified it: its
  // files take the recording and its entries, whatever is read or shown while it runs.
  std::optional<ImplantIdentity> ecg_rec_implant;
  // When the recording stopped taking packets because the last read identified another implant
  // than its own, or none: its end is logged with that time.
  QDateTime ecg_rec_cut_at;
  int ecg_rec_no = 0;          // record written last in the marker log's recording
  int thx_rec_no = 0;          // record written last in the threshold log's recording
  bool ecg_freeze_on = false;  // the live strip is frozen
  bool ecg_big_on = false;     // the live strip is enlarged
  int gain_slider_pos = 0;     // the gain slider's position after its last click
  bool is_thx_view = false;    // the recording viewer shows a threshold log

  ThresholdStripState thr;
  // The marker decoder's state, and the threshold test decoder's own: each counts time over the
  // pairs it decodes, so a recording that runs into a test never lends the test its count.
  MarkerDecodeState mk;
  MarkerDecodeState thr_mk;
  // Interval captions of the "Interval (ms)" frame: whole ms as text, "0" when cleared.
  QString atrial_interval_text = "0";
  QString ventricular_interval_text = "0";
  QString av_interval_text = "0";
};
