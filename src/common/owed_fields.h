#pragma once
// The values of a ParamSet by number, in for_each_param_field's order, with the names the code
// and the panel's labels know them by: what an owed End keeps of the whole set before a test, and
// gives back, value by value.

#include <string_view>

#include "common/state/param_fields.h"

// "pw_v_idx" for the ventricular pulse width; "" for a number outside 0..kParamFieldCount - 1.
std::string_view param_field_name(int field);
// The number of the value named `name`; -1 for none.
int param_field_index(std::string_view name);
// The value `field` of `p` (rate_idx is the one that may hold a half step).
double param_field(const ParamSet& p, int field);
void set_param_field(ParamSet& p, int field, double value);
