#pragma once
// The scramble of the text fields of stored records (command-log texts, patient and follow-up
// records): outer blanks removed, then every Windows-1252 byte combined by XOR with one fixed
// key, order and length kept. The same call scrambles and unscrambles.
//
// The only byte that XOR turns into a blank is blank ^ key. With 0xAD that is 0x8D, which is no
// printable Windows-1252 character, so the trim that drops a field's padding on reading back
// never eats a character of the text. (0xA5 would turn the ellipsis 0x85 into a blank.)

#include <QString>
#include <cstdint>

inline constexpr std::uint8_t kScrambleKey = 0xAD;

std::uint8_t scramble_byte(std::uint8_t b);

QString scramble_text(const QString& text);
QString unscramble_text(const QString& text);

// Removes leading and trailing blanks (the space character only, not other white space).
QString trim_blanks(const QString& text);
