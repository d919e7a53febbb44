/*
 * Recognises a threshold-step request by its first byte and takes the variable values out of it.
 * Each reader builds the full byte string it expects, with the request's own variable bytes copied
 * in, and compares the two, so a single wrong fixed byte or a wrong length refuses the step. The
 * family's layout decides which forms are accepted and which fixed bytes they carry. Refusals are
 * returned as a Malformed step with a reason.
 */
#include "sim/threshold_step.h"

namespace sim {

namespace {

// Families grouped by the fixed bytes their steps carry. SingleRate takes the short step in place
// of the one-value step, and None takes no step at all.
enum class Layout { Single, DualRate, SingleRate, Plus, None };

Layout layout_of(int code)
{
    switch (code) {
    case 1: case 2: case 3: case 4: case 9: case 11: return Layout::Single;
    case 12: case 24: return Layout::DualRate;
    case 13: case 25: case 27: case 29: case 30: return Layout::SingleRate;
    case 16: case 19: case 21: case 28: return Layout::Plus;
    default: return Layout::None;
    }
}

bool is_register(std::uint8_t r) { return r == 45 || r == 23 || r == 26; }

// The kind is left at its default, Malformed.
ThresholdStep malformed(std::string why)
{
    ThresholdStep s;
    s.why = std::move(why);
    return s;
}

// The request is a 17-byte header, n parameter bytes, five bytes that repeat n, and an ending that
// depends on the layout.
ThresholdStep opening(const Bytes& d, const Family& f, std::uint8_t id, std::uint8_t hi, std::uint8_t lo)
{
    const Layout lay = layout_of(f.code);
    if (lay == Layout::None)
        return malformed("no threshold test on this family");
    const auto n = static_cast<std::uint8_t>(f.param_bytes);
    // Must come before the header is built, which reads d[5] to d[7], and before the comparison
    // over 17 bytes.
    if (d.size() < 17 + static_cast<std::size_t>(n))
        return malformed("first step too short");
    // The three address bytes are copied from the request, so another implant's address passes
    // this comparison and is only flagged at the end.
    Bytes head = {39, 3, 3, 5, 3, d[5], d[6], d[7], 1, 1, 1, 244,
                  static_cast<std::uint8_t>(lay == Layout::SingleRate ? 90 : 116), 1, n, 1, 244};
    if (!std::equal(head.begin(), head.end(), d.begin()))
        return malformed("first step with a wrong header");
    Bytes tail = {3, n, 4, 17, n};
    Bytes rest;
    std::uint8_t plus_chamber = 0;
    switch (lay) {
    case Layout::Single:
        rest = {1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 16, 139, 3, 1, 5, 1, 6, 40, 16, 139, 3, 1, 5, 1, 6, 6};
        rest.push_back(f.code == 9 ? 52 : f.code == 11 ? 50 : 47);
        break;
    case Layout::DualRate:
        rest = {1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 40, 16, 139, 3, 1, 5, 1, 6, 6, 48};
        break;
    case Layout::SingleRate:
        rest = {1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 16, 91, 2, 1, 40, 16, 91, 2, 1, 6, 48};
        break;
    default: {
        // The chamber: 53 atrium, 54 ventricle, 55 left ventricle.
        const std::size_t at = 17 + n + 6;
        // The chamber follows the header, the parameters, five tail bytes and the 16 that opens
        // the ending: with n = 20 it is byte 43. The length is not fully checked yet, hence the
        // bounds test.
        const std::uint8_t chamber = at < d.size() ? d[at] : 0;
        if (chamber < 53 || chamber > 55)
            return malformed("first step with an unknown chamber");
        rest = {16, chamber, 3, 1, 5, 1, 6, 40, 16, 139, 2, 1, 6, 54};
        plus_chamber = chamber;
        break;
    }
    }
    tail.insert(tail.end(), rest.begin(), rest.end());
    // The length is compared first, which keeps std::equal from reading past the end of the
    // request.
    if (d.size() != 17 + static_cast<std::size_t>(n) + tail.size() ||
        !std::equal(tail.begin(), tail.end(), d.begin() + 17 + n))
        return malformed("first step with wrong fixed bytes or length");
    ThresholdStep s;
    s.kind = ThresholdStep::Kind::Opening;
    // A step for another implant is still an Opening, with its parameters filled in; the caller
    // has to look at this flag.
    s.addressed_elsewhere = d[5] != id || d[6] != hi || d[7] != lo;
    s.params.assign(d.begin() + 17, d.begin() + 17 + n);
    s.chamber = plus_chamber;
    return s;
}

ThresholdStep follow_up(const Bytes& d, const Family& f)
{
    const bool plus = layout_of(f.code) == Layout::Plus;
    if (layout_of(f.code) == Layout::None || layout_of(f.code) == Layout::SingleRate)
        return malformed("no one-value step of this form on this family");
    // Bytes a short request lacks are taken as 0; the comparison below then fails on length, so
    // the later direct indexing stays in bounds.
    Bytes expected = {16, d.size() > 1 ? d[1] : std::uint8_t(0), 1, 1, 1, 244, d.size() > 6 ? d[6] : std::uint8_t(0),
                      1, 1, 1, 244, d.size() > 11 ? d[11] : std::uint8_t(0), 3, 1, 5, 1, 6, 40, 16, 139};
    const Bytes end = plus ? Bytes{2, 1, 6, 18} : Bytes{3, 1, 5, 1, 6, 6, 18};
    expected.insert(expected.end(), end.begin(), end.end());
    if (d != expected)
        return malformed("one-value step with wrong fixed bytes or length");
    if (!is_register(d[1]))
        return malformed("one-value step for an unknown register");
    // Register, value and check byte must add up to a multiple of 256: register 45 with value 100
    // needs 111.
    if ((d[1] + d[6] + d[11]) % 256 != 0)
        return malformed("one-value step with a wrong check byte");
    ThresholdStep s;
    s.kind = ThresholdStep::Kind::FollowUp;
    s.reg = d[1];
    s.value = d[6];
    return s;
}

ThresholdStep short_step(const Bytes& d, const Family& f)
{
    if (layout_of(f.code) != Layout::SingleRate)
        return malformed("short step on a family that does not take it");
    // Comes first because the expected bytes are built from d[2] and d[9].
    if (d.size() != 17)
        return malformed("short step of the wrong length");
    const Bytes expected = {13, 16, d[2], 2, 1, 1, 1, 1, 244, d[9], 40, 16, 91, 2, 1, 6, 11};
    if (d != expected || !is_register(d[2]))
        return malformed("short step with wrong fixed bytes");
    ThresholdStep s;
    s.kind = ThresholdStep::Kind::Short;
    s.reg = d[2];
    s.value = d[9];
    return s;
}

}  // namespace

// Only the opening form carries an address, so the model and serial bytes go to that reader alone.
ThresholdStep read_threshold_step(const Bytes& data, const Family& f, std::uint8_t model_id,
                                  std::uint8_t sn_hi, std::uint8_t sn_lo)
{
    if (data.empty())
        return malformed("empty step");
    switch (data[0]) {
    case 39: return opening(data, f, model_id, sn_hi, sn_lo);
    case 16: return follow_up(data, f);
    case 13: return short_step(data, f);
    default: return malformed("step of an unknown form");
    }
}

}  // namespace sim
