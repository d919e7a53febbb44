#pragma once
// User texts by number from the string table.

#include <QString>

#include "common/state/link_state.h"

// Text n (1..271) of the language block that lang_ofs selects (English while it is 0).
// A number outside the table gives an empty text.
QString load_lang_string(const LinkState& st, int n);
