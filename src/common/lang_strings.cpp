/*
 * Shifts the number by lang_ofs; a null entry becomes empty text.
 */
#include "common/lang_strings.h"

#include "resources/lang_string_table.h"

QString load_lang_string(const LinkState& st, int n) {
  const char* text = lang_table::entry(n + st.lang_ofs);
  return text ? QString::fromUtf8(text) : QString();
}
