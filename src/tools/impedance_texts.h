#pragma once
// The texts of an impedance result: the box text, the command-log text and the stored text of
// each lead that the report prints.

#include <QString>

#include "common/program_state.h"

namespace tools {

struct ImpTexts {
  QString box;  // imp_msg
  QString log;  // log_msg
};

// One plus-family lead ("A", "V" or "LV"): appends to both texts and stores the lead's text. On
// model codes 16 and 19 the channel letter is left out (channel is set to "").
void ImpDisp(ProgramState& st, ImpTexts& t, int value, QString& channel);

// The text sets of the other groups; z is the lead impedance in ohms.
void rate_single_texts(ProgramState& st, ImpTexts& t, int z);
// The single-chamber box text is its own; the log text is set.
QString one_byte_texts(ProgramState& st, ImpTexts& t, int z);
void formula_dual_atrial_texts(ProgramState& st, ImpTexts& t, int z);
void formula_dual_ventricular_texts(ProgramState& st, ImpTexts& t, int z);
void table_dual_atrial_texts(ProgramState& st, ImpTexts& t, int z);
void table_dual_ventricular_texts(ProgramState& st, ImpTexts& t, int z);

}  // namespace tools
