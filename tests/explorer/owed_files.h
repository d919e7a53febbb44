#pragma once
// The program's Owed folder read and written by the explorer's own code, from the layout the
// program documents for it: "OWED", a version byte (1 to 4), whether an implant is named, its
// identification byte and serial number (2 bytes), whether an End is owed; version 4: when one is,
// the number of values of the whole set (1 byte), then for each its value before the test (an
// 8-byte IEEE double), a side (1 byte: 0, 1 above, 255 below) and the values the test may have
// left in it (a 1-byte count, 8 bytes each); versions 1 to 3: the four values before
// the test (version 3: 4 bytes each, signed, then for each a lowest and highest value the test may
// have left, 4 bytes each; versions 1 and 2: 2 bytes each, signed, nothing of what the test
// left), whether temporary pacing may still run (versions 2 and 3), then the urgent entries (a
// 2-byte count; each: error flag, kind, moment (8 bytes), named flag, identification byte, serial
// high and low, a 2-byte length and the text; version 4 has a byte of what the entry is after the
// error flag); version 5 (written only by a record that owes one) then the changes sent whose
// answer had not come back (a 2-byte count; each: what it is, 1 byte, and its moment, 8 bytes).
// Little-endian throughout.
//
// The reader lets the checks see what a program keeps owed; the writer makes a data folder as an
// earlier build of the program left it (versions 1 and 2), for a start on it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "stored_logs.h"

namespace explorer {

struct OwedUrgent {
  bool error = false;
  int what = 0;  // version 4: 1 a set no reply confirmed the taker of, 2 also a threshold step's
  int kind = 0;
  qint64 at = -1;
  bool named = false;
  int named_id = 0, named_hi = 0, named_lo = 0;
  QString text;
};

struct OwedFile {
  int version = 3;
  bool named = false;
  Identity implant{0, 0};
  bool end = false;
  std::array<int, 4> before{};  // A pulse width, A sensitivity, V pulse width, V sensitivity
  // Version 3: what the test may have left in each (none when low > high).
  std::array<std::pair<int, int>, 4> left{{{1, 0}, {1, 0}, {1, 0}, {1, 0}}};
  bool pacing = false;
  std::vector<OwedUrgent> urgent;
  // Version 4: the whole set before the test, value by value (the four above are values 4, 6, 5
  // and 7 of it), and per value the side and the values the test may have left.
  struct Value {
    double before = 0;
    int side = 0;
    std::vector<double> left;
  };
  std::vector<Value> values;
  // Version 5: the changes sent whose answer had not come back (1 a statistics reset, 2 a
  // pacemaker reset), with their moments.
  std::vector<std::pair<int, qint64>> changes;
};

// A file's bytes as a record; none when they are not one whole record of a known version.
std::optional<OwedFile> read_owed(const QByteArray& bytes);
// The bytes of `f` in the layout of `f.version` (1 to 4); version 1 drops the pacing byte,
// versions 1 and 2 what the test left, versions 1 to 3 the values but the four.
QByteArray write_owed(const OwedFile& f);

// The bits (element, mask) of `family`'s image that hold the four values the layouts 1 to 3 keep of
// an End (pulse widths and sensitivities); none when the explorer does not know where they sit.
std::optional<std::vector<std::pair<int, int>>> bits_of_old_layout_values(int family);

// Every record of the folder's "*.owe" files, by file name; unreadable files are left out.
std::vector<std::pair<QString, OwedFile>> read_owed_folder(const QString& folder);
// Rewrites every readable file of the folder in layout `version`; the names of those rewritten.
QStringList rewrite_owed_folder(const QString& folder, int version);

}  // namespace explorer
