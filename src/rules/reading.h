#pragma once
// Values the rules read back from the panel and the picker tables, held exactly: a reading is a
// number in ten-thousandths (captions carry at most four decimals in the characters the rules
// read), so sums and comparisons at a boundary never suffer from binary fractions.
//
// A reading without a value (a caption or Tag that does not begin with a number, a list entry
// that does not exist, the period of a rate of 0) stays without a value through every sum, and
// a rule whose test meets one counts as broken: the check never passes a set it could not read.
// A value the panel shows as "---" (read from the implant but not understood, kept and sent
// back as read) is not read either: no rule judges it, neither broken nor passed, until the
// clinician chooses a value.

#include <QString>
#include <optional>

#include "common/state/param_set.h"
#include "mainwin/core/panel_model.h"
#include "pickers/value_lists.h"

namespace rules {

inline constexpr long long kScale = 10000;

struct Reading {
  bool ok = false;
  long long v = 0;  // value x kScale
  bool unread = false;  // shown as "---"

  static Reading none() { return {}; }
  static Reading not_read() { return {false, 0, true}; }
  static Reading whole(long long n) { return {true, n * kScale}; }
  static Reading real(double x);  // formula values (a half-step rate index gives .5)
};

Reading operator+(Reading a, Reading b);
Reading operator-(Reading a, Reading b);
inline Reading operator+(Reading a, long long n) { return a + Reading::whole(n); }
inline Reading operator-(Reading a, long long n) { return a - Reading::whole(n); }

// The outcome of one rule's test; Unread: it meets a value shown as "---" and is not judged.
enum class Verdict { Pass, Broken, NoValue, Unread };

Verdict lt(Reading a, Reading b);
Verdict le(Reading a, Reading b);
Verdict gt(Reading a, Reading b);
Verdict ge(Reading a, Reading b);
inline Verdict lt(Reading a, long long n) { return lt(a, Reading::whole(n)); }
inline Verdict le(Reading a, long long n) { return le(a, Reading::whole(n)); }
inline Verdict gt(Reading a, long long n) { return gt(a, Reading::whole(n)); }
inline Verdict ge(Reading a, long long n) { return ge(a, Reading::whole(n)); }
// A comparison of whole numbers that are always known (working indexes).
inline Verdict test(bool broken) { return broken ? Verdict::Broken : Verdict::Pass; }

// The number at the start of the first n characters of `text`: blanks skipped, then digits with
// at most one decimal point; reading stops at the first other character. No digit: no value.
Reading leading_number(const QString& text, int n);

// The number a whole text holds (a picker Tag).
Reading text_number(const QString& text);

// P(x) = Int(60000 / x) ms for a rate of x bpm; no value for a rate that is not above 0.
Reading period(Reading rate_bpm);

// Int(15.625 x (c + 1)) ms, c the low six bits of a dynamic-AV rate code.
Reading dyn_period(int code);

// A working value as a number: not read when it was read but not understood (param_set.h).
inline Reading index_reading(double v) { return is_unread(v) ? Reading::not_read() : Reading::real(v); }

// The number at the start of the first n characters of a caption; not read where it shows "---".
Reading caption_reading(const QString& caption, int n);

// base + step x a working value; not read where it was read but not understood.
Reading held_reading(double value, long long base = 0, long long step = 1);
// The same where a button shows the value: not read either where it shows "---" (a code its list
// has no entry for).
Reading shown_reading(const PanelModel& panel, Ctl shown_on, double value, long long base = 0, long long step = 1);
Reading shown_reading(const PanelModel& panel, Ctl shown_on, Reading r);

}  // namespace rules

namespace rules {

// The number in the Tag (or tooltip, first n characters) of value button `idx` of a picker's
// list; no value when the button does not exist or its text holds no number.
Reading picker_tag(pickers::List list, int model_code, double idx);
Reading picker_tooltip(pickers::List list, int model_code, double idx, int n);

}  // namespace rules
