#include "sim/statistics.h"

namespace sim {

namespace {

void put_le(Bytes& b, std::uint64_t v, int width)
{
    for (int k = 0; k < width; ++k)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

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
    Bytes b;
    for (const auto& x : e) b.push_back(start ? x.start_day : x.end_day);
    for (const auto& x : e) b.push_back(start ? x.start_month : x.end_month);
    for (const auto& x : e) b.push_back(start ? x.start_year : x.end_year);
    return b;
}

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
    s.at_episodes[1] = {31, 12, 24, 23, 50, 1, 1, 25, 0, 10};
    s.af_episodes[0] = {28, 2, 24, 23, 0, 1, 3, 24, 1, 0};
    s.pvc = 10;
    return s;
}

void Statistics::clear_counters()
{
    const auto trend_kept = trend;
    *this = Statistics{};
    trend = trend_kept;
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
        put_be(b, s.noise, 2);
        put_be(b, s.noise_pacing, 4);
        put_be(b, s.pvc, 3);
        put_be(b, s.at_count, 3);
        put_be(b, s.af_count, 3);
        break;
    default:
        return std::nullopt;
    }
    count = static_cast<std::uint8_t>(b.size());
    return b;
}

}  // namespace sim
