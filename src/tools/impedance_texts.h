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

// The log text of a measurement worded to fit the `room` characters its entry keeps beside the
// stamp, every lead's value whole. As it stands when it fits; else each lead's unit shortened to
// "ohm" with no blank before it; else, for three leads, one "Impedance" before all the leads,
// each its letter and value, and one unit at the end ("Impedance A 520 V>1500 LV<250 ohms").
// Each wording keeps a value between a "ce" and the next "ohm", where the information panel
// reads it: the first two for the first two leads, the last as one text of all three.
QString fitted_impedance_log(const ProgramState& st, const QString& log, int room);

}  // namespace tools
