#pragma once
// The characters of an entry's 60 that its message keeps beside the longest date and time its
// writer stamps: ":" CR "dd/mm/yy-hh:mm:ss" and, on the older families, " AM" or " PM". A
// message no longer than this is stored whole at any time of day; a command whose message can
// be longer words it shorter so that no value is lost.

#include "common/families.h"

inline constexpr int kEntryMessageRoom = 38;      // 149-byte entries
inline constexpr int kPlusEntryMessageRoom = 41;  // 189-byte entries

constexpr int entry_message_room(int family) {
  return is_plus_family(family) ? kPlusEntryMessageRoom : kEntryMessageRoom;
}
