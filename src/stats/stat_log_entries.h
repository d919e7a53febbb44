#pragma once
// The statistics entries stored in an implant's command log, read back for the replay.
// Records are taken from the file's bytes; a record that does not lie wholly in them is not read.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "common/state/stats_state.h"

inline constexpr int kOlderRecordLength = 149;
inline constexpr int kPlusRecordLength = 189;

// The entry's date and time: its unscrambled text after the first carriage return, or a
// single blank when there is none.
QString entry_date_text(const QString& unscrambled_text);

// One kind-9 entry of an older family's log.
struct OlderStatEntry {
  QString date_txt;
  StatCounts counts;
};
// Every kind-9 entry of a 149-byte log, oldest first (record 1 is the header).
std::vector<OlderStatEntry> older_stat_entries(const QByteArray& log_file);

// One entry of kind 61..66 of a plus family's log.
struct PlusStatEntry {
  QString date_txt;
  int kind = 0;
  std::array<std::uint8_t, 128> data{};
};
std::vector<PlusStatEntry> plus_stat_entries(const QByteArray& log_file);
