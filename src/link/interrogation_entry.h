#pragma once
// The command-log entry of an interrogation: "Interrogation OK" and the notes the family screen
// left for it (the magnet switch, noise on a channel), worded so that every note stays whole
// beside the entry's date and time.

#include <QString>

#include "common/state/link_state.h"

// "Interrogation OK" followed by `notes` ("(Magnet Switch On)", "(V Noise)", "(A Noise)",
// "( Noise)", in the screen's order) when that fits in `room` characters (entry_message_room);
// else the magnet note as "(Magnet On)"; else, too, the noise notes of the two channels as one
// "(V+A Noise)" in their order and a note that names no channel as "(Noise)". Every combination
// a family screen leaves fits its entry. Notes of any other form are kept as they stand.
QString interrogation_entry(const LinkState& st, const QString& notes, int room);
