#pragma once
// decode_threshold_frame: the marker frame read by the rules of a threshold test; at most one event per
// packet, by frame length, event byte and timing.

#include <QString>

#include "common/program_state.h"
#include "ecg/ecg_records.h"
#include "ecg/stream_pair.h"

// What the decoder reads of the main window and the threshold window.
struct ThresholdDecodeInputs {
  QString lrms_caption;   // basic-interval button: its leading number is the interval in ms
  QString lmo_caption;    // mode button: the pacing mode's name
  int chamber_index = 1;  // threshold window's chamber box: 0 atrium, 1 ventricle, 2 left ventricle
};

enum class ThrDecodeResult {
  Decoded,    // the timing advanced; codes and captions set where an event was classified
  Abandoned,  // the frame ended before a byte the decoder needs: the pair is dropped
};

// Counts time in st.thr_mk, its own state, and leaves its event codes and columns there.
ThrDecodeResult decode_threshold_frame(ProgramState& st, const StreamPair& pair,
                              const ThresholdDecodeInputs& in, ThresholdLogRecord& thx_rec);
