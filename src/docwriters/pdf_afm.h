#pragma once
// Character widths from an Adobe font metric file, read the way the PDF writer measures text.

#include <QString>

#include <array>
#include <optional>

namespace pdf_afm {

// Widths in thousandths of the font size by character code (index 0 always 0); codes outside
// the table's first and last code read 0. Empty when the file cannot be opened.
std::optional<std::array<int, 256>> read_widths(const QString& path);

// The metric folder of this program: "Fonts" beside the executable.
QString default_folder();

}  // namespace pdf_afm
