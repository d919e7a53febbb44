#pragma once
// The implant's statistics memory and how the implant sends it: the counter block of the older
// families (one read) and the thirteen pages of the plus families.
#include "sim/frame.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sim {

struct Episode {
    std::uint8_t start_day = 0, start_month = 0, start_year = 0, start_hour = 0, start_min = 0;
    std::uint8_t end_day = 0, end_month = 0, end_year = 0, end_hour = 0, end_min = 0;
};

struct TrendEntry {
    std::uint8_t month = 0, year = 0, a = 0, v = 0, lv = 0;  // impedance as raw bytes
};

struct Statistics {
    // Older single-chamber families. The long counter block keeps the paced count in five
    // 32-bit parts; the short one in one 40-bit field.
    std::array<std::uint32_t, 5> paced_parts{};
    std::uint64_t paced = 0;
    std::uint32_t noise = 0, noise_pacing = 0, extra_systoles = 0;
    std::array<std::uint32_t, 5> sensed_bins{};  // <80, 80..100, 100..120, 120..140, >140
    // Older dual-chamber families.
    std::uint32_t v_paced = 0, v_sensed = 0, a_paced = 0, a_sensed = 0, at_count = 0, af_count = 0;
    // Plus families.
    std::array<std::uint32_t, 5> ap_bins{}, as_bins{}, vp_bins{}, vs_bins{};
    std::array<std::uint32_t, 4> av{};  // AS-VP, AS-VS, AP-VS, AP-VP
    std::array<TrendEntry, 6> trend{};
    std::array<Episode, 12> at_episodes{}, af_episodes{};
    std::uint32_t pvc = 0;

    // A fixed, recognisable set of counts for a fresh implant.
    static Statistics sample();
    // Every counter back to 0; the impedance trend is a measurement history and stays.
    void clear_counters();
    // The sum of every counter (0 once they are cleared), the episodes' dates and the impedance
    // trend left out.
    std::uint64_t counter_sum() const;
};

// Counter block of the older families: 52 bytes (long), 36 bytes (short), least significant
// byte first; 27 bytes for the dual-chamber families, most significant byte first.
Bytes long_counter_block(const Statistics& s);
Bytes short_counter_block(const Statistics& s);
Bytes dual_counter_block(const Statistics& s, int family_code);

// Bytes of the plus families' page with this block code, or nothing for an unknown code.
// `count` is the byte count the page must be asked with.
std::optional<Bytes> stat_page(const Statistics& s, std::uint8_t block_code, std::uint8_t& count);

// Sets one counter by its control name ("paced", "noise", ..., "vp-0", "av-3", "pvc") to the
// value the text gives; false for an unknown name or a value the counter's field cannot hold.
bool set_stat_counter(Statistics& s, const std::string& name, const std::string& value);

}  // namespace sim
