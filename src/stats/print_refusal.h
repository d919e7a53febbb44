#pragma once
// Why a statistics window's Print prints nothing: the clinician who pressed it is told, never
// left to wonder whether a page went out.

#include <QString>

// Whether the serial label names no implant: 65535 (start-up, with or without a family letter),
// "-----" (a family chosen from the Models menu) or "......" (nothing read).
bool names_no_implant(const QString& serial_text);

// Empty when the page can be printed: an implant identified (names_no_implant false) and a read
// shown (read or replayed).
QString nothing_to_print(const QString& serial_text, bool read_shown);
