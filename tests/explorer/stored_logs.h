#pragma once
// The command logs of the data folder read straight from their bytes by the record layout, with
// none of the program's own reading code: a 3-byte header (identification byte, serial high,
// serial low), then one entry per record from byte L on (L 189 for headers 16, 19, 21, 28, else
// 149): 60 text bytes, each XOR 0xAD, padded with blanks.

#include <QString>
#include <QStringList>
#include <map>
#include <utility>

namespace explorer {

using Identity = std::pair<int, int>;  // identification byte, serial number

struct ImplantEntries {
  QStringList files;  // the logs whose header names this implant
  QStringList texts;  // their entry texts, stamps cut off
  int starting(const QString& prefix) const {
    int n = 0;
    for (const QString& t : texts) n += t.startsWith(prefix);
    return n;
  }
};

struct LogTree {
  std::map<Identity, ImplantEntries> by_implant;
  QStringList misfiled;  // a log whose file name does not carry its header's serial number
};

LogTree read_log_tree(const QString& root);

}  // namespace explorer
