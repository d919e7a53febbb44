#pragma once
// The command log's records: a 3-byte header naming the implant, then one fixed-length entry per
// logged event (149 bytes on the older families, 189 on the four plus families). Fields are
// written one by one; text fields are scrambled, one Windows-1252 byte per character, padded
// with unscrambled blanks.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr int kLogHeaderLen = 3;
inline constexpr int kLogEntryLen = 149;   // older families
inline constexpr int kLogEntryLenN = 189;  // families 16, 19, 21, 28
inline constexpr int kLogTextLen = 60;
inline constexpr int kLogParamCount = 16;    // image elements 19..34
inline constexpr int kLogDataCount = 128;    // image elements 19..146
inline constexpr int kLogCounterLen = 8;
inline constexpr int kLogCounterCount = 9;

// Entry length of a family's (or a header byte's) log.
int log_entry_len(int family_or_header_byte);

struct CommandLogHeader {
  std::uint8_t model_id = 0;
  std::uint8_t serial_hi = 0;
  std::uint8_t serial_lo = 0;
  int serial() const { return 256 * serial_hi + serial_lo; }
};

QByteArray encode_header(const CommandLogHeader& h);
std::optional<CommandLogHeader> decode_header(const QByteArray& bytes);

// One entry, as read back or as about to be written.
struct LogEntry {
  QString text;  // readable text (unscrambled), padded with blanks to 60 characters
  std::vector<std::uint8_t> bytes;  // 16 parameter bytes, or the 128 data bytes of a plus entry
  std::array<QString, kLogCounterCount> counters;  // older families: readable, trimmed
  int kind = 0;
};

// Kinds that carry a parameter image (interrogation, programming, accepted threshold step).
bool is_snapshot_kind(int kind);
// Kinds that carry statistics: 9 on the older families, 61..66 on the plus families.
bool is_stat_kind(int kind, bool plus);

// A stored text field: scramble_text(text) as Windows-1252 bytes, cut to `width`, padded with
// blanks. Characters outside Windows-1252 are stored as '?'.
QByteArray stored_text_field(const QString& text, int width);
// The readable text of a stored field: unscrambled (outer blanks gone), padded to `pad_to`.
QString read_text_field(const QByteArray& field, int pad_to);

// The bytes of an entry of length kLogEntryLen or kLogEntryLenN. `text` is the full message
// (scrambled, cut to 60 here); `bytes` must hold 16 or 128 values; counters are stored only
// for kind 9 of an older family (blanks otherwise).
QByteArray encode_entry(const QString& text, const std::vector<std::uint8_t>& bytes,
                        const std::array<QString, kLogCounterCount>& counters, int kind,
                        bool plus);
// The readable text of an entry's text field (its first 60 bytes), as decode_entry gives it, at
// the cost of one conversion: a log of any length is listed quickly.
QString entry_text_of(const char* record);
// An entry read back; nullopt when the record has the wrong length.
std::optional<LogEntry> decode_entry(const QByteArray& record, bool plus);

// A statistics counter as its 8-character field holds it: up to 99,999,999 the plain decimal text
// that entries have always carried; a larger count "#" and its digits in base 62 (0-9, A-Z, a-z),
// so that no digit of any count a reply carries (up to 40 bits) is lost. Negative counts do not
// occur and are stored as 0.
QString stat_counter_field(std::int64_t count);
// The count of a stored counter field, in either form: a plain field's decimal digits (an empty
// one reads 0), the base-62 digits after "#". nullopt when the field holds anything else (a sign,
// an exponent, a letter, a blank between digits, too many digits): it is damaged, and no count.
std::optional<std::int64_t> stat_counter_value(const QString& field);

// The stamp that ends an entry text: ":" CR "dd/mm/yy" "-" and the time, "h:m:s AM/PM" on the
// older families and "h:m:s" (0..23 hours) on the plus families, no leading zeros in the time.
QString entry_stamp(const QDateTime& now, bool plus);
// The text an entry stores in its 60 characters: the message and its stamp whole when they fit,
// else the message cut so that the stamp stays whole (leading blanks go, as the field drops them).
// The log list shows the whole text while the entry is new; every reader after it finds the date
// and time.
QString stored_entry_text(const QString& message, const QString& stamp);
// Where the stamp of a stored entry text begins: its last ":" CR (a message may hold colons,
// and run over lines, itself); -1 when the text holds none.
qsizetype entry_stamp_at(const QString& text);
