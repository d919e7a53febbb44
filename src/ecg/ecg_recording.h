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

// Why no ECG recording can start for the implant in hand (empty when one can): no family takes
// it, or another implant under the wand could not be read.
QString recording_refusal(const ProgramState& st);

void ecgrec_click(ProgramState& st, CommandLog& log, EcgRecordingEffects& fx, EcgFiles& files);

// Another implant is in hand: an ECG recording confirmed for the one before stops (button,
// file and billboard as at a stop). Its entry would land in the new implant's log, so none is
// written.
void end_ecg_recording_of_implant_before(ProgramState& st, EcgRecordingEffects& fx,
                                         EcgFiles& files);
