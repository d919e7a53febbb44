#pragma once
// A number as PdfWriter's content streams write it: fixed point, `d` decimals.

#include <QByteArray>

#include "common/numbers.h"

namespace pdf_number {

inline QByteArray fn(double v, int d) { return QByteArray::fromStdString(num::fixed(v, d)); }

}  // namespace pdf_number
