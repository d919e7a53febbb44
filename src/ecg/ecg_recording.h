#pragma once
// ecgrec.Click: ECG recording on and off. While it is on, every streamed packet is recorded in
// the implant's marker log even with the marker channel off.

#include <QString>

#include "common/program_state.h"
#include "ecg/ecg_effects.h"
#include "ecg/record_file.h"
#include "link/command_log.h"

// The serial number typed at the start of a recording: the text after the first of the letters
// R, Q, K, W (in that order, any case) that it holds, read as a leading number; 0 without one.
// nullopt when the number is no serial number (negative or above 65535).
std::optional<int> serial_from_answer(const QString& answer);

// Record number written last before the first record of a recording in this file (2 for a
// missing or short file); nullopt when the file cannot be read.
std::optional<int> start_record_number(const QString& path, int record_len);

void ecgrec_click(ProgramState& st, CommandLog& log, EcgRecordingEffects& fx, EcgFiles& files);
