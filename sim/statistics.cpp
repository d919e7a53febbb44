/*
 * Turns a Statistics record into the bytes an implant answers with, and sets single counters by
 * name. The older families get one block of fields laid end to end with no separators, so the
 * order and width of the writes are the format itself. The plus families get pages picked by block
 * code and built from the same record. Byte order goes with the family: put_le serves the two
 * single-chamber blocks, put_be everything else. The paced count is held both as a total and as
 * five parts, and the code that sets it has to keep the two in step.
 */
#include "sim/statistics.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace sim {

namespace {

// Appends the low `width` bytes of v, lowest first: 1000 in 4 bytes goes out as 232, 3, 0, 0.
// Higher bits are dropped.
void put_le(Bytes& b, std::uint64_t v, int width)
{
    for (int k = 0; k < width; ++k)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// The same bytes in the opposite order: 1000 in 4 bytes is 0, 0, 3, 232.
void put_be(Bytes& b, std::uint64_t v, int width)
{
    for (int k = width - 1; k >= 0; --k)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

Bytes bins_page(const std::array<std::uint32_t, 5>& paced, const std::array<std::uint32_t, 5>& sensed)
{
    Bytes b;
    for (auto v : paced) put_be(b, v, 4);
    for (auto v : sensed) put_be(b, v, 4);
    return b;
}

// Day, month and year of every slot, 12 bytes each.
Bytes dates_page(const std::array<Episode, 12>& e, bool start)
{
    // Written by column: twelve days, then twelve months, then twelve years, 36 bytes in all.
    // Empty slots go out as zeros, so the length is fixed.
    Bytes b;
    for (const auto& x : e) b.push_back(start ? x.start_day : x.end_day);
    for (const auto& x : e) b.push_back(start ? x.start_month : x.end_month);
    for (const auto& x : e) b.push_back(start ? x.start_year : x.end_year);
    return b;
}

// Column order as in dates_page: slot k has its hour at byte k and its minute at byte 12 + k.
Bytes times_page(const std::array<Episode, 12>& e, bool start)
{
    Bytes b;
    for (const auto& x : e) b.push_back(start ? x.start_hour : x.end_hour);
    for (const auto& x : e) b.push_back(start ? x.start_min : x.end_min);
    return b;
}

}  // namespace

Statistics Statistics::sample()
{
    Statistics s;
    // The parts must add up to the total below, 1000 + 200 + 30 + 4 + 70000 = 71234, because the
    // long block sends the parts and the short block the total.
    s.paced_parts = {1000, 200, 30, 4, 70000};
    s.paced = 71234;
    s.noise = 12;
    s.noise_pacing = 3;
    s.extra_systoles = 45;
    s.sensed_bins = {500, 400, 300, 200, 100};
    s.v_paced = 6000;
    s.v_sensed = 2000;
    s.a_paced = 3000;
    s.a_sensed = 5000;
    s.at_count = 7;
    s.af_count = 2;
    s.ap_bins = {100, 200, 300, 400, 0};
    s.as_bins = {50, 60, 70, 80, 90};
    s.vp_bins = {1000, 900, 800, 700, 600};
    s.vs_bins = {10, 20, 30, 40, 50};
    s.av = {10, 20, 30, 40};
    s.trend = {{{3, 24, 120, 140, 100}, {4, 24, 121, 141, 101}, {5, 24, 70, 170, 100},
                {6, 24, 122, 142, 102}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}};
    s.at_episodes[0] = {5, 3, 24, 9, 7, 5, 3, 24, 11, 30};
    // Start day, month, year, hour and minute, then the same for the end; this episode runs across
    // New Year, from 23:50 to 0:10.
    s.at_episodes[1] = {31, 12, 24, 23, 50, 1, 1, 25, 0, 10};
    s.af_episodes[0] = {28, 2, 24, 23, 0, 1, 3, 24, 1, 0};
    s.pvc = 10;
    return s;
}

// Assigning a default record also wipes the episode slots; only the trend is carried over.
void Statistics::clear_counters()
{
    const auto trend_kept = trend;
    *this = Statistics{};
    trend = trend_kept;
}

// Paced beats enter twice, as the total and as the parts, so the result is not a number of events.
// It shows whether any counter is non-zero.
std::uint64_t Statistics::counter_sum() const
{
    // The 64-bit paced count stands first, so the whole chain is added in 64 bits; two 32-bit
    // counts added first could wrap.
    std::uint64_t sum = paced + noise + noise_pacing + extra_systoles + v_paced + v_sensed + a_paced +
                        a_sensed + at_count + af_count + pvc;
    for (auto v : paced_parts) sum += v;
    for (auto v : sensed_bins) sum += v;
    for (const auto* bins : {&ap_bins, &as_bins, &vp_bins, &vs_bins})
        for (auto v : *bins) sum += v;
    for (auto v : av) sum += v;
    return sum;
}

Bytes long_counter_block(const Statistics& s)
{
    Bytes b;
    for (auto v : s.paced_parts) put_le(b, v, 4);
    put_le(b, s.noise, 4);
    put_le(b, s.noise_pacing, 4);
    put_le(b, s.extra_systoles, 4);
    for (auto v : s.sensed_bins) put_le(b, v, 4);
    return b;
}

Bytes short_counter_block(const Statistics& s)
{
    Bytes b;
    put_le(b, s.paced, 5);
    put_le(b, s.noise, 3);
    put_le(b, s.noise_pacing, 4);
    put_le(b, s.extra_systoles, 4);
    for (auto v : s.sensed_bins) put_le(b, v, 4);
    return b;
}

Bytes dual_counter_block(const Statistics& s, int family_code)
{
    Bytes b;
    put_be(b, s.v_paced, 4);
    put_be(b, s.v_sensed, 4);
    put_be(b, s.a_paced, 4);
    put_be(b, s.a_sensed, 4);
    // Both branches write four bytes, so the noise count starts at byte 20 either way. Outside
    // family 24 the AF count is not sent.
    if (family_code == 24) {
        put_be(b, s.af_count, 2);
        put_be(b, s.at_count, 2);
    } else {
        put_be(b, s.at_count, 4);
    }
    put_be(b, s.noise, 3);
    put_be(b, s.noise_pacing, 4);
    return b;
}

// `count` is written only when a page is built; for an unknown code, such as 209, it keeps the
// caller's value.
std::optional<Bytes> stat_page(const Statistics& s, std::uint8_t code, std::uint8_t& count)
{
    Bytes b;
    switch (code) {
    case 201: b = bins_page(s.ap_bins, s.as_bins); break;
    case 202: b = bins_page(s.vp_bins, s.vs_bins); break;
    case 205:
        for (auto v : s.av) put_be(b, v, 4);
        break;
    case 204:
        // Entry by entry, five bytes each, unlike the column order of the episode pages.
        for (const auto& t : s.trend) b.insert(b.end(), {t.month, t.year, t.a, t.v, t.lv});
        break;
    case 206: b = dates_page(s.at_episodes, true); break;
    case 207: b = times_page(s.at_episodes, true); break;
    case 208: b = dates_page(s.at_episodes, false); break;
    case 211: b = times_page(s.at_episodes, false); break;
    case 212: b = dates_page(s.af_episodes, true); break;
    case 213: b = times_page(s.af_episodes, true); break;
    case 214: b = dates_page(s.af_episodes, false); break;
    case 215: b = times_page(s.af_episodes, false); break;
    case 203:
        // Widths differ from the dual-chamber block: noise takes 2 bytes here and 3 there. The
        // page is 2 + 4 + 3 + 3 + 3 = 15 bytes.
        put_be(b, s.noise, 2);
        put_be(b, s.noise_pacing, 4);
        put_be(b, s.pvc, 3);
        put_be(b, s.at_count, 3);
        put_be(b, s.af_count, 3);
        break;
    default:
        return std::nullopt;
    }
    // The longest pages, the rate bins, have 40 bytes, so the size fits in one byte.
    count = static_cast<std::uint8_t>(b.size());
    return b;
}

namespace {

// A counter value: any the counter's field holds (32 bits; the paced count 40).
bool counter_value(const std::string& s, std::uint64_t hi, std::uint64_t& out)
{
    // strtoull would read an empty text as 0 and turn a negative number into a large unsigned one,
    // so both are refused first.
    if (s.empty() || s[0] == '-')
        return false;
    char* end = nullptr;
    // Base 0 takes the base from the prefix: "16" and "0x10" both give 16, while "010" is octal
    // and gives 8.
    const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    // Trailing characters fail here. A number too big for 64 bits comes back as the largest value,
    // which is above either limit.
    if (*end != '\0' || v > hi)
        return false;
    out = v;
    return true;
}

}  // namespace

// One counter of the implant's statistics by its control name.
bool set_stat_counter(Statistics& s, const std::string& name, const std::string& text)
{
    std::uint64_t v = 0;
    if (name == "paced") {
        // As much as both blocks hold: the long block's five 32-bit parts.
        if (!counter_value(text, 5 * std::uint64_t{0xFFFFFFFFu}, v))
            return false;
        s.paced = v;
        // The long block's five 32-bit parts add up to the count.
        for (std::uint32_t& part : s.paced_parts) {
            // Fills each part to its maximum before the next: 5000000000 becomes 4294967295,
            // 705032705, 0, 0, 0. The limit checked above ensures nothing is left over after the
            // fifth.
            part = static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xFFFFFFFFu));
            v -= part;
        }
        return true;
    }
    if (!counter_value(text, 0xFFFFFFFFu, v))
        return false;
    const auto c = static_cast<std::uint32_t>(v);
    struct Named {
        const char* name;
        std::uint32_t Statistics::*field;
    };
    static const Named named[] = {
        {"noise", &Statistics::noise},       {"noise-pacing", &Statistics::noise_pacing},
        {"extra-systoles", &Statistics::extra_systoles},
        {"v-paced", &Statistics::v_paced},   {"v-sensed", &Statistics::v_sensed},
        {"a-paced", &Statistics::a_paced},   {"a-sensed", &Statistics::a_sensed},
        {"at", &Statistics::at_count},       {"af", &Statistics::af_count},
    };
    for (const Named& f : named)
        if (name == f.name) {
            s.*(f.field) = c;
            return true;
        }
    // Same order as sensed_bins, since the position in this list is the index written.
    static const char* bins[] = {"sensed-lt80", "sensed-80", "sensed-100", "sensed-120", "sensed-gt140"};
    for (std::size_t k = 0; k < 5; ++k)
        if (name == bins[k]) {
            s.sensed_bins[k] = c;
            return true;
        }
    // The plus families' pages: rate bins "ap-K", "as-K", "vp-K", "vs-K" (K 0..4), the AV
    // sequences "av-K" (K 0..3: AS-VP, AS-VS, AP-VS, AP-VP) and "pvc".
    if (name == "pvc") {
        s.pvc = c;
        return true;
    }
    struct Series {
        const char* prefix;
        std::uint32_t* first;
        std::size_t count;
    };
    // Not static like the tables above: these pointers lead into the record passed in this call.
    const Series series[] = {{"ap-", s.ap_bins.data(), 5}, {"as-", s.as_bins.data(), 5},
                             {"vp-", s.vp_bins.data(), 5}, {"vs-", s.vs_bins.data(), 5},
                             {"av-", s.av.data(), 4}};
    // The name must be a three-character prefix and one digit below the series' length, so "av-3"
    // is taken and "av-4" is not.
    for (const Series& r : series)
        if (name.size() == 4 && name.compare(0, 3, r.prefix) == 0 && name[3] >= '0' &&
            static_cast<std::size_t>(name[3] - '0') < r.count) {
            r.first[name[3] - '0'] = c;
            return true;
        }
    return false;
}

}  // namespace sim
