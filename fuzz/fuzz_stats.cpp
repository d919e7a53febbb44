// Random reply bytes and random command-log files through the statistics decoders and the
// statistics windows' models. Nothing may crash or read outside a buffer.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "stats/older_stats_model.h"
#include "stats/plus_stats_model.h"
#include "stats/stat_log_entries.h"
#include "stats/stat_protocol.h"

// The same input plays several parts. Its first 101 bytes stand for a reply, the whole of it for a
// log file, and bytes 0 to 2 also choose the family, the mode and the biv flag.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, 101> rx{};
  // Input shorter than 101 bytes leaves the rest of rx at zero; longer input is cut here but still
  // reaches the models whole through file.
  for (std::size_t i = 0; i < rx.size() && i < size; ++i) rx[i] = data[i];
  // Gives 0 to 30, for example 35 becomes 4, so numbers that name no family are tried too.
  const int family = size > 0 ? data[0] % 31 : 0;

  StatCounts c;
  decode_stat_reply(rx, family, c);
  scan_stat_refusal(rx);
  StatCounts_N s;
  // A page is decoded only if its block is found; its n data bytes start three past the block's
  // offset.
  for (int page = 0; page < 13; ++page)
    if (const auto at = find_page_block(rx, page))
      decode_page(
          std::span<const std::uint8_t>(rx.data() + *at + 3, std::size_t(stat_page(page).n)), page,
          s);

  const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
  ProgramState st;
  st.model_code = family;
  st.par.mode_idx = size > 1 ? data[1] % 26 : 0;
  st.par.biv_on = size > 2 && (data[2] & 1) ? -1 : 0;
  OlderStatsModel older(family);
  older.replay(st, file);
  for (int r = 0; r < older.grid().rows(); ++r) older.click(st, r);
  // The plus model needs one of these four codes, so family picks by remainder: 30 gives index 2,
  // code 21.
  constexpr int kPlus[] = {16, 19, 21, 28};
  PlusStatsModel plus(kPlus[family % 4]);
  plus.replay(st, file);
  for (int r = 0; r < plus.counts.rows(); ++r) {
    plus.click_counts(r);
    plus.draw_rate_histogram(8895, 4935);
  }
  for (int r = 0; r < plus.imp.rows(); ++r) {
    plus.click_imp(r);
    plus.draw_imp_graph(st, 9015, 4935);
  }
  plus.draw_av_counts(8775, 5175);
  return 0;
}
