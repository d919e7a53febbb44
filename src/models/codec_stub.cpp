// Temporary bodies so the library links while the per-group codecs are written.
#include "models/codecs.h"

// Gives an empty text even for a result that has issues.
std::string CodecResult::describe() const { return {}; }
// A default CodecResult has no issues, so ok() is true and run_decoder reports it as decoded,
// while param_buf and the working values stay as they were.
CodecResult decode_qorN5274(ProgramState&) { return {}; }
CodecResult decode_qorvM(ProgramState&) { return {}; }
CodecResult decode_marvik(ProgramState&) { return {}; }
CodecResult decode_marvik_DR(ProgramState&) { return {}; }
CodecResult decode_qorR(ProgramState&) { return {}; }
CodecResult decode_marvik_N_DR(ProgramState&) { return {}; }
CodecResult decode_qorN5274_thr(ProgramState&) { return {}; }
CodecResult decode_marvik_DR_Thr(ProgramState&) { return {}; }
CodecResult decode_qorR_thr(ProgramState&) { return {}; }
CodecResult decode_marvik_N_DR_thr(ProgramState&) { return {}; }
CodecResult code_para(ProgramState&) { return {}; }
CodecResult Code_Para_N(ProgramState&) { return {}; }
double batt_volts_of(int, double) { return 0; }
// The defaults read as 0 V, plausible, OK and green, with an empty caption.
BatteryReading battery_reading(int, double) { return {}; }
