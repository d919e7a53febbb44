#pragma once
// The scramble of the text fields of stored records (command-log texts, patient and follow-up
// records): outer blanks removed, then every Windows-1252 byte transformed by one fixed
// involution, order and length kept. The same call scrambles and unscrambles.
//
// The transform is XOR with the key 0xA5, except that the blank is exchanged with DEL (0x7F)
// and the ellipsis (0x85, which XOR would turn into a blank) with 0xDA. So no printable character
// ever scrambles to a blank, and the trim that drops a field's padding on reading back never
// eats a character of the text.

#include <QString>
#include <cstdint>

inline constexpr std::uint8_t kScrambleKey = 0xA5;

std::uint8_t scramble_byte(std::uint8_t b);

QString scramble_text(const QString& text);
QString unscramble_text(const QString& text);

// Removes leading and trailing blanks (the space character only, not other white space).
QString trim_blanks(const QString& text);
