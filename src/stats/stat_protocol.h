#pragma once
// Statistics requests (read, page read, reset) and the decoding of their replies.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/lead_impedance.h"
#include "common/program_state.h"
#include "models/model_family.h"

inline constexpr std::uint8_t kStatReadCode = 7;
inline constexpr std::uint8_t kStatResetCode = 8;

// The plus families (is_plus_family) keep statistics pages; every other family answers one read,
// laid out by its set: the older two-chamber families the dual-chamber counters, 11 and the
// single-chamber rate-responsive families the long single-chamber form, the rest the short one.
enum class StatSet { Dual, SingleLong, SingleShort };
StatSet stat_set(int model_code);

// Builds the read request of the family set into tx_buf (code, L, data; CRC not yet added).
void build_stat_request(ProgramState& st);
// Builds the page request (page 0..12) into tx_buf.
void build_page_request(ProgramState& st, int page);
// Builds the reset frame into tx_buf.
void build_reset_request(ProgramState& st);

// A reply frame as it lies in rx_buf: status, length and echo at `pos`, data after them.
struct RxBlock {
  std::size_t pos = 0;
  std::uint8_t status = 0, length = 0, echo = 0;
  int reason = -1;  // first data byte after the echo, -1 when there is none
};
// The reply frames of rx_buf, walked frame by frame from position 0 (each whole, ending in its
// end byte), that start at or before `last_pos`. A data byte is never taken for a status.
std::vector<RxBlock> rx_blocks(std::span<const std::uint8_t> rx_buf, std::size_t last_pos);

// ---- older families ----
enum class StatRefusal { None, NotInterrogated, ReadError };
// The first refusal for code 7 among the frames starting in positions 0..90 of rx_buf.
StatRefusal scan_stat_refusal(std::span<const std::uint8_t> rx_buf);

// The reset's reply: the first frame for code 8 in positions 0..97.
enum class ResetReply { None, Done, NotInterrogated, Refused };
ResetReply scan_reset_reply(std::span<const std::uint8_t> rx_buf);

// True when the reply frames to code 7 in rx_buf are exactly the ones the family's read asks
// for, in order: one frame (status 4, L 28) for the dual set; three frames (status 3, 3, 4)
// with the lengths of the three sub-reads for the single sets. A frame left out or damaged
// (and so not extracted) shifts the counters of the next one into its place.
bool stat_reply_whole(std::span<const std::uint8_t> rx_buf, int model_code);

enum class StatLayout { None, Long52, Dual, Short36 };
// Decodes the counter reply at position 0 of rx_buf into the counters of its layout; the
// counters a layout does not carry keep their values. Returns the layout decoded.
StatLayout decode_stat_reply(std::span<const std::uint8_t> rx_buf, int model_code, StatCounts& c);
// The nine counters as their 8-character log fields hold them (every digit kept), in log order.
std::array<QString, 9> stat_counter_texts(const StatCounts& c);

// ---- plus families ----
struct StatPage {
  std::uint8_t block_code;
  int n;  // page bytes
};
const StatPage& stat_page(int page);  // page 0..12

// Data offset of page byte 0 within the 128 data bytes of the kind's log entry (-1: none).
int page_entry_offset(int page);

// Position (0..90) of the first reply frame 4, n + 1, 7 of the page in rx_buf; nullopt when
// there is none.
std::optional<std::size_t> find_page_block(std::span<const std::uint8_t> rx_buf, int page);
// Decodes the n page bytes into the statistics.
void decode_page(std::span<const std::uint8_t> page_bytes, int page, StatCounts_N& s);
// Fills the statistics of a stored entry of kind 61..66 from its 128 data bytes; false for
// other kinds.
bool decode_stat_entry(std::span<const std::uint8_t> data, int kind, StatCounts_N& s);

// Converts trend entry j (0..5) of the three channels from raw bytes to ohms, in place.
void lead_imp_ohms(StatCounts_N& s, int j);
