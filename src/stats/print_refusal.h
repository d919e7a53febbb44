#pragma once
// Why a statistics window's Print prints nothing: the clinician who pressed it is told, never
// left to wonder whether a page went out.

#include <QString>

// Empty when the page can be printed: an implant identified (the serial label is neither
// "65535" nor "......") and a read shown (read or replayed).
QString nothing_to_print(const QString& serial_text, bool read_shown);
