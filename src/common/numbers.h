#pragma once
// Number conventions shared by codecs, screens and reports.
// Rounding and number texts follow the implant software's conventions, never the system locale.

#include <string>
#include <string_view>

namespace num {

// Round x to d decimals; a value exactly halfway goes to the even digit.
double Round(double x, int d = 0);

// Whole-number conversion of a real: rounds halves to even.
long long to_whole(double x);

// The largest whole number not above x.
long long Int(double x);

// Plain number text: shortest form with at most 15 significant digits, a leading blank
// in place of a plus sign, no zero before the point for values below 1 (" 2.52", " .5", "-.5").
std::string str(double x);

// The same text without the leading blank for non-negative values ("2.52", ".5").
std::string cstr(double x);

// The number a text spells, read from its start: blanks and tabs are skipped, reading stops
// at the first character that cannot continue the number; an empty text reads as 0.
double val(std::string_view text);

// Fixed format with `decimals` digits after the point ("0.00"): halves away from zero.
std::string fixed(double x, int decimals);

// Whole number with at least `width` digits, zero-padded ("00").
std::string padded(long long n, int width);

}  // namespace num
