/*
 * Holds the program's English display texts in a fixed array and hands them out by number. A
 * caller passes a text number to the lookup function at the end, which checks it against the total
 * count, then either reads the English array or answers with an empty text for the numbers beyond
 * that block. Numbers start at 1 while the array starts at 0, so the lookup is the one place where
 * the two are converted. The array is constant and hidden in an unnamed namespace, so other source
 * files reach the texts through the lookup and no order of calls or set-up is needed.
 */
#include "resources/lang_string_table.h"

namespace lang_table {
namespace {

// The English block, texts 1..271, exactly as the program shows them (the typos, double blanks
// and the trailing blank of 271 are part of the texts).
constexpr const char* kEnglish[kBlockSize] = {
    "Serial No.",  // 1
    "Battery",  // 2
    "Model",  // 3
    "Mode",  // 4
    "Rate",  // 5
    "Amplitude",  // 6
    "Pulse Width",  // 7
    "Sensitivity",  // 8
    "Hysteresis",  // 9
    "Refractory",  // 10
    "Polarity",  // 11
    "Blanking",  // 12
    "Upper Rate",  // 13
    "PVARP",  // 14
    "AVI(pace/sens)",  // 15
    "Dynamic AVI",  // 16
    "Antitachycardia Therapy",  // 17
    "Night Rate Parameters",  // 18
    "Rate Response",  // 19
    "Features",  // 20
    "Bi-Vent",  // 21
    "LV PW",  // 22
    "A-LV Delay",  // 23
    "LV Amp",  // 24
    "Rate Drop",  // 25
    "RD 1st - 2nd Detection",  // 26
    "RD Upper - Lower Limit",  // 27
    "RD Rate - Duration",  // 28
    "Pacemaker Programmer for",  // 29
    "Dual Chamber Pacemaker",  // 30
    "Auto Threshold Measure",  // 31
    "Multi programmable Pacemaker",  // 32
    "Dual Chamber Rate Responsive Pacemaker",  // 33
    "Single Chamber Pacemaker",  // 34
    "Cardiac Resynchronisation Therapy",  // 35
    "Version",  // 36
    "A-Trigger Rate",  // 37
    "1st Detection (Beats)",  // 38
    "2nd Detection (Beats)",  // 39
    "Lower Limit(BPM)",  // 40
    "Intervention Beats",  // 41
    "Intervention Rate (BPM)",  // 42
    "Upper Limit(BPM)",  // 43
    "Day Time (Hours)",  // 44
    "Day Time (Min)",  // 45
    "Night Time (Hours)",  // 46
    "Night Time (Min)",  // 47
    "AT Entry Counts(Cycles)",  // 48
    "AT Exit Counts(Cycles)",  // 49
    "Ready",  // 50
    "Pacing A-LV Interval",  // 51
    "Pacing V-V Interval(ms)",  // 52
    "Up Time (Sec)",  // 53
    "Down Time(m)",  // 54
    "Slope",  // 55
    "Auto Switch to Day rate on Activity",  // 56
    "Counts",  // 57
    "Interval",  // 58
    "Period",  // 59
    "Pace",  // 60
    "Gain",  // 61
    "Sensitivity",  // 62
    "Heart Rate",  // 63
    "Patient Name",  // 64
    "Doctor Name",  // 65
    "Hospital",  // 66
    "Implant",  // 67
    "Follow up",  // 68
    "Lead Srno",  // 69
    "Pacemaker Srno",  // 70
    "Date",  // 71
    "Save",  // 72
    "Save As JPG",  // 73
    "Enabled",  // 74
    "Disabled",  // 75
    "Set",  // 76
    "Pacemaker Date and Time",  // 77
    "System Date and Time",  // 78
    "Read",  // 79
    "Write",  // 80
    "Lead Monitor",  // 81
    "Monitor Only",  // 82
    "Age",  // 83
    "Male",  // 84
    "Female",  // 85
    "Start",  // 86
    "End",  // 87
    "Next",  // 88
    "Automatic",  // 89
    "Intervention",  // 90
    "Estimated",  // 91
    "Remaining",  // 92
    "Calculation",  // 93
    "Parameter",  // 94
    "Histogram",  // 95
    "Files",  // 96
    "Open",  // 97
    "Implant Data",  // 98
    "Patient Info",  // 99
    "Tools",  // 100
    "Interrogate",  // 101
    "Program",  // 102
    "Urgent Programming",  // 103
    "Impedance",  // 104
    "Marker",  // 105
    "Statistics",  // 106
    "Temporary(Fast Rate)",  // 107
    "Threshold",  // 108
    "Activity",  // 109
    "Reset",  // 110
    "Interface Battery",  // 111
    "ECG Recording",  // 112
    "Interface Version",  // 113
    "Set Date/time",  // 114
    "ECG",  // 115
    "ECG ON",  // 116
    "ECG OFF",  // 117
    "Log Browser",  // 118
    "Open Command Log",  // 119
    "Print Command Log",  // 120
    "Open ECG Log",  // 121
    "Open Threshold Log",  // 122
    "Life",  // 123
    "About",  // 124
    "Language",  // 125
    "Print",  // 126
    "OK",  // 127
    "Cancel",  // 128
    "Retry",  // 129
    "Error",  // 130
    "ON",  // 131
    "OFF",  // 132
    "YES",  // 133
    "NO",  // 134
    "Pacemaker is programmed with Invalid value, Press Urgent button",  // 135
    "Magnet Switch On",  // 136
    "Noise Detected",  // 137
    "VSP will be ON",  // 138
    "Activity",  // 139
    "Please make sure that Amplitude is at safe value",  // 140
    "AM will be OFF, Please check Amplitude is at safe value",  // 141
    "Auto measure will be OFF above 4.5 Volts",  // 142
    "Auto measure will be ON between 2.5V and 4.5V",  // 143
    "AM will be OFF in this mode",  // 144
    "If A AM is ON then VSP should be ON",  // 145
    "Please check Serial No. and then press OK",  // 146
    "Temporary Programming End",  // 147
    "Order in Progress >>>>",  // 148
    "Interface Battery",  // 149
    "Interface Model",  // 150
    "No data to show",  // 151
    "Press OK to confirm pacemaker reset",  // 152
    "pacemaker reset OK",  // 153
    "Impedance is",  // 154
    "Can not measure impedance in this mode",  // 155
    "Marker Off OK",  // 156
    "Marker On OK",  // 157
    "Switch off Auto Mode",  // 158
    "Urgent Programming OK",  // 159
    "Interrogation OK",  // 160
    "Programming OK",  // 161
    "Writing Info OK",  // 162
    "Threshold End OK",  // 163
    "Threshold  OK",  // 164
    "Statistics Read OK",  // 165
    "Statistics Reset OK",  // 166
    "Reading",  // 167
    "Please enter numbers only",  // 168
    "Please Enter time > 0",  // 169
    "Please check Entered Time",  // 170
    "Threshold Test can not be Performed in This Mode",  // 171
    "Please turn OFF Auto Measure for Threshold Test",  // 172
    "Select an Option for Threshold",  // 173
    "Temporary Programming ON",  // 174
    "Temporary programming is not allowed in current Mode",  // 175
    "Please confirm to reset internal counters",  // 176
    "Lead Monitoring is not enabled",  // 177
    "Unknown Pacemaker",  // 178
    "Version",  // 179
    "Record value is not correct",  // 180
    "Threshold Found",  // 181
    "End of Limit",  // 182
    "A AM will be OFF",  // 183
    "V AM will be OFF",  // 184
    "Amplitude will be",  // 185
    "Noise",  // 186
    "Do you want to save parameters",  // 187
    "Activity Read Error",  // 188
    "Unknown Model",  // 189
    "Pacemaker Reset Error",  // 190
    "Impedance Error",  // 191
    "Impedance Error, Timeout",  // 192
    "Pacemaker is not Interrogated, Interrogate?",  // 193
    "Pacemaker is not Interrogated",  // 194
    "Marker Mode Error",  // 195
    "Interface connection lost, please check connection",  // 196
    "Communication Lost",  // 197
    "Interface not Found",  // 198
    "Telemetry Error",  // 199
    "Programming Error",  // 200
    "Interrogation Error",  // 201
    "Urgent Programming Error",  // 202
    "Reading Info Error",  // 203
    "Please check Entered Time, Time is out of range",  // 204
    "Please check Entered Time",  // 205
    "Threshold Error",  // 206
    "Initial values Programming Error, Please check parameters",  // 207
    "Temporary programming Error",  // 208
    "Reading Statistics Error",  // 209
    "Statistics Reset Error",  // 210
    "Date & Time Read Error",  // 211
    "Setting Date and Time Error",  // 212
    "Pacemaker is programmed with Invalid value, Press Urgent button",  // 213
    "Writing Info Error",  // 214
    "Invalid Value",  // 215
    "Please Reposition Wand",  // 216
    "Period of Basic Rate - AV Delay should not be less than 250 ms",  // 217
    "Basic Rate should be less than Upper rate",  // 218
    "Basic rate should be less than Target Upper Rate",  // 219
    "Period of Basic rate should be more than Refractory Period",  // 220
    "A Ref + Sensing AV delay should be less than period of Upper rate",  // 221
    "A Ref can't be greater than PVARP",  // 222
    "PVARP + AV delay should be less than period of Basic rate",  // 223
    "PVARP + A to LV delay should be less than period of  Basic rate",  // 224
    "V Ref + AV delay should be less than period of Basic rate",  // 225
    "V Ref + A to LV delay should be less than period of Basic rate",  // 226
    "Blanking period should be less than AV Delay",  // 227
    "Blanking period should be less than A to LV Delay",  // 228
    "Refractory should be less than period of Upper rate",  // 229
    "Refractory period should be less than period of target Upper Rate",  // 230
    "Pacing AV delay should be greater than first sensing AV delay",  // 231
    "First sensing AV delay should be greater than second sensing AV delay",  // 232
    "Second sensing AV delay should be greater than last sensing AV delay",  // 233
    "Basic rate should be less than first dynamic rate",  // 234
    "Second dynamic rate should be greater than first dynamic rate",  // 235
    "Second dynamic rate should be less than upper rate",  // 236
    "AV Hyst+AVD+PVARP should be at least 5ms less than period of Target Upper Rate",  // 237
    "AV Hyst+AVD+VRP should be at least 5ms less than period of Target Upper Rate",  // 238
    "AV Hyst+AVD+250ms(ARC) should be at least 5ms less than period of Target Upper Rate",  // 239
    "PVARP + AV Delay should be at least 5ms less than period of Rate",  // 240
    "PVARP + AV Delay + AV Hyst should be at lest 5ms less than period of Rate",  // 241
    "VREF + AV Delay should be at least 5ms less than period of Rate",  // 242
    "VREF + AV Delay + AV Hyst should be at least 5ms less than period of Rate",  // 243
    "AV Delay should be Greater than Blanking period",  // 244
    "AV/SAV Delay should be Greater than Blanking period",  // 245
    "S AVD + PVARP should be less than period of Rate",  // 246
    "S AVD + AV Hyst + PVARP should be less than period of Rate",  // 247
    "S AVD + V ref should be less than period of Rate",  // 248
    "S AVD + AV Hyst + V ref should be less than period of Rate",  // 249
    "Period of Target Upper rate - AV Delay should not be less than 250ms",  // 250
    "AV Hyst + V Ref period should be less than period of Upper Rate",  // 251
    "S AVD + A Ref period should be less than period of Upper Rate",  // 252
    "S AVD + AV Hyst + A Ref period should be less than period of Upper Rate",  // 253
    "PVARP should be less than period of target Upper Rate",  // 254
    "A Trigger Rate should be 4 bpm more than basic Rate",  // 255
    "A Trigger Rate should be 4 bpm more than Upper Rate",  // 256
    "A Trigger Rate should be 4 bpm more than target Upper Rate",  // 257
    "Basic rate - Hysteresis can not be less than 32 BPM",  // 258
    "Basic rate - Hysteresis can not be less than 30 BPM",  // 259
    "ARC is only valid if Ref period is greater than 250ms",  // 260
    "The Period of Basic Rate +   Hysteresis should be less than 1992 ms",  // 261
    "Basic Rate should be less than Lower limit of rate drop",  // 262
    "Upper limit should be greater than Lower limit of rate drop",  // 263
    "Upper limit should be less than rate drop Intervention rate",  // 264
    "1st detection beats should be greater than 2nd detection beats",  // 265
    "Night Rate should be less than Basic Rate",  // 266
    "Night Rate Time should be more than Day Rate Time",  // 267
    "Night rate - Hysteresis can not be less than 30 BPM",  // 268
    "Blanking can not be less than 68ms if A AM is ON",  // 269
    "AV/SAV Delay should be Greater than 110 ms",  // 270
    "Refractory period should be less than period of Basic rate ",  // 271
};

}  // namespace

// Turns a text number into its text by position alone, so the order of the array is the numbering:
// a text inserted or removed in the middle would shift every later number by one, and the number
// comments beside the texts are not checked by anything. A text does not lead back to one number,
// since several occur twice, such as "Sensitivity" at 8 and 62 or "Version" at 36 and 179. The
// pointer returned is to a string literal, which lives as long as the program; the caller must
// neither free it nor write through it.
const char* entry(int n) {
  // Numbers outside 1 to kEntryCount give a null pointer, which a caller has to test for before
  // using the result as a string. Zero is rejected too, because numbering starts at 1: entry(0)
  // would otherwise fall through to index -1, before the start of the array. Testing the lower
  // bound first also keeps negative values away from the subtraction below, where the smallest int
  // would overflow. The upper bound is inclusive, so kEntryCount itself is still a valid number.
  if (n < 1 || n > kEntryCount) return nullptr;
  // The shift by one maps the 1-based number to the 0-based index: entry(1) reads kEnglish[0],
  // "Serial No.", entry(72) reads kEnglish[71], "Save", and entry(271) reads kEnglish[270], the
  // refractory period text. The bound is the same constant that sizes the array, so the index
  // cannot run past its end. That constant also guards the list itself only in part: one text too
  // many does not compile, but one too few, or a comma lost between two texts, which joins them
  // into one, does compile, moves the later texts down a number and leaves a null pointer in the
  // last slot, which would be returned from here.
  if (n <= kBlockSize) return kEnglish[n - 1];
  // Reached only by numbers above kBlockSize and up to kEntryCount, since the two tests above have
  // taken the rest. The result is a valid pointer to an empty string, not null, so a caller can
  // tell a number that belongs to the table but has no text here from one that is outside the
  // table altogether. It also means that a null test alone does not show that there is something
  // to display; a caller that needs visible wording has to check for an empty text as well. The
  // English text is not substituted for such a number.
  return "";  // the other language blocks are not carried; their numbering is kept
}

}  // namespace lang_table
