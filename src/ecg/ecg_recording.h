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

// The last read identified another implant than the one the ECG recording records, or none
// (another implant named under the wand and not read): the recording stops (button, file and
// billboard as at a stop) before a packet of the other patient goes into it, and its end is
// logged in its own implant's log.
void end_recording_of_other_implant(ProgramState& st, CommandLog& log, EcgRecordingEffects& fx,
                                    EcgFiles& files);

// The program closes, or the implant under the wand refused a request as another implant's (the
// patient streamed may no longer be the recording's): a running ECG recording stops and logs its
// end in its own log.
void end_running_recording(ProgramState& st, CommandLog& log, EcgRecordingEffects& fx,
                           EcgFiles& files);
