#pragma once
// A printed page as the statistics printouts compose it: lines of texts at print columns
// (column n starts n - 1 average character widths from the left), font size and weight per
// line, and at most one picture. The window side renders it on a QPrinter.

#include <QString>
#include <utility>
#include <vector>

struct PrintLine {
  std::vector<std::pair<int, QString>> texts;  // column (1-based), text
  int point_size = 0;                          // 0: the printer's font as it stands
  bool bold = false;
  // Lines with the same nonzero table share one grid: each column starts at one place on all of
  // them (moved on as far as its widest text before it needs), in one font that fits the page.
  int table = 0;
};

struct PrintDoc {
  std::vector<PrintLine> lines;
  bool has_picture = false;  // the chart picture goes after the last line, at column 5
};
