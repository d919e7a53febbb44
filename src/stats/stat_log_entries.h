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

// The nine counters in the order the entry stores them (pace, noise, noise pacing, extra
// systoles, the five sensed-rate bins).
inline constexpr std::int64_t StatCounts::* kStoredCounters[9] = {
    &StatCounts::cnt_pace,         &StatCounts::cnt_noise,        &StatCounts::cnt_noise_pace,
    &StatCounts::cnt_extra_sys,    &StatCounts::cnt_sens_lt80,    &StatCounts::cnt_sens_80_100,
    &StatCounts::cnt_sens_100_120, &StatCounts::cnt_sens_120_140, &StatCounts::cnt_sens_gt140};

// What stands in place of a count a damaged field held (a grid cell, a bar label, a report line).
inline constexpr char kDamagedCountText[] = "damaged";

// One kind-9 entry of an older family's log.
struct OlderStatEntry {
  QString date_txt;
  qsizetype record = 0;  // its record number in the log
  // A damaged counter field (one that holds no count) reads 0 here and is marked in `damaged`,
  // by its place in kStoredCounters: it is shown as damaged, never as a count.
  StatCounts counts;
  std::array<bool, 9> damaged{};
  bool any_damaged() const {
    for (bool d : damaged)
      if (d) return true;
    return false;
  }
  bool is_damaged(std::int64_t StatCounts::* counter) const {
    for (std::size_t k = 0; k < 9; ++k)
      if (kStoredCounters[k] == counter) return damaged[k];
    return false;
  }
};
// Every kind-9 entry of a 149-byte log, oldest first (record 1 is the header).
std::vector<OlderStatEntry> older_stat_entries(const QByteArray& log_file);

// One entry of kind 61..66 of a plus family's log.
struct PlusStatEntry {
  QString date_txt;
  qsizetype record = 0;  // its record number in the log
  int kind = 0;
  std::array<std::uint8_t, 128> data{};
};
std::vector<PlusStatEntry> plus_stat_entries(const QByteArray& log_file);

// The latest statistics reset a log of `record_length`-byte entries records: the entry of a reset
// the implant confirmed (`reset_ok_text`, "Statistics Reset OK"), or of one whose answer never
// came ("Statistics Reset outcome unknown": it may have cleared the counters). The counts of the
// entries before it are no counts the implant holds now. Record 0 when the log holds none.
struct StoredStatReset {
  qsizetype record = 0;
  bool confirmed = false;  // the implant said it cleared its counters
  QString date_txt;        // the entry's date and time, as entry_date_text gives it
};
StoredStatReset latest_stat_reset(const QByteArray& log_file, int record_length, const QString& reset_ok_text);
// What a document prints in place of counts a reset cleared (or may have cleared) after the
// latest read of them.
QString stat_reset_notice(const StoredStatReset& reset);
