#pragma once
// decode_marker_frame: one marker frame into the atrial and ventricular event codes, their strip
// columns and the interval captions, by the implant's family group.

#include "common/program_state.h"
#include "ecg/ecg_records.h"
#include "ecg/stream_pair.h"

enum class MarkerGroup { Dual, DualPlus, Single, Single11, SingleRate, SinglePlus, None };

// Family group of a model code for the marker decoders; 0 (no implant) decodes as 1..4, 9.
MarkerGroup marker_group(int model_code);

// Interval caption text: Round(ticks / 2) ms, halves to even, as whole-number text.
QString half_ticks_text(long ticks);

// Updates st.mk, the captions atrial_interval_text, ventricular_interval_text, av_interval_text and the record's interval texts.
void decode_marker_frame(ProgramState& st, const StreamPair& pair, MarkerLogRecord& marker_record);

// The stream had a gap before the next pair (or the decoder did not see it): the time since the
// last event is unknown, and so is every interval that reaches back to it.
void marker_stream_gap(MarkerDecodeState& d);
