#pragma once
// Statistics requests (read, page read, reset) and the decoding of their replies.

#include <cstdint>
#include <optional>
#include <span>

#include "common/program_state.h"

inline constexpr std::uint8_t kStatReadCode = 7;
inline constexpr std::uint8_t kStatResetCode = 8;

// Families 16, 19, 21 and 28 keep statistics pages; every other family answers one read.
bool is_plus_family(int model_code);
// 5, 6, 7, 8, 10, 12, 24: the dual-chamber counter layout.
bool is_dual_stat_family(int model_code);

enum class StatSet { Dual, SingleLong, SingleShort };
StatSet stat_set(int model_code);

// Builds the read request of the family set into tx_buf (code, L, data; CRC not yet added).
void build_stat_request(ProgramState& st);
// Builds the page request (page 0..12) into tx_buf.
void build_page_request(ProgramState& st, int page);
// Builds the reset frame into tx_buf.
void build_reset_request(ProgramState& st);

// ---- older families ----
enum class StatRefusal { None, NotInterrogated, ReadError };
// The first refusal block for code 7 in positions 0..90 of rx_buf.
StatRefusal scan_stat_refusal(std::span<const std::uint8_t> rx_buf);

enum class StatLayout { None, Long52, Dual, Short36 };
// Decodes the counter reply at position 0 of rx_buf into the counters of its layout; the
// counters a layout does not carry keep their values. Returns the layout decoded.
StatLayout decode_stat_reply(std::span<const std::uint8_t> rx_buf, int model_code,
                             StatCounts& c);
// Plain decimal texts of the nine counters, at most 8 characters each, in log order.
std::array<QString, 9> stat_counter_texts(const StatCounts& c);

// ---- plus families ----
struct StatPage {
  std::uint8_t block_code;
  int n;  // page bytes
};
const StatPage& stat_page(int page);  // page 0..12

// Data offset of page byte 0 within the 128 data bytes of the kind's log entry (-1: none).
int page_entry_offset(int page);

// Position i (0..90) of the page's reply block 4, n + 1, 7 in rx_buf whose n bytes lie wholly in
// rx_buf; nullopt when there is none.
std::optional<std::size_t> find_page_block(std::span<const std::uint8_t> rx_buf, int page);
// Decodes the n page bytes into the statistics.
void decode_page(std::span<const std::uint8_t> page_bytes, int page, StatCounts_N& s);
// Fills the statistics of a stored entry of kind 61..66 from its 128 data bytes; false for
// other kinds.
bool decode_stat_entry(std::span<const std::uint8_t> data, int kind, StatCounts_N& s);

// Raw lead-impedance trend byte to ohms.
int lead_imp_ohms_value(int raw);
// Converts trend entry j (0..5) of the three channels from raw bytes to ohms, in place.
void lead_imp_ohms(StatCounts_N& s, int j);
