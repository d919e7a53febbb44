/*
 * Keeps one table of pacemaker families and serves lookups by code, serial number checks and
 * padded image copies from it. The table is built on first use from rows of constants, after which
 * a second pass sets the flags that follow from the code or marker group. It never changes
 * afterwards, so a pointer from find_family() stays good until the program exits.
 */
#include "sim/families.h"

#include <algorithm>

namespace sim {

namespace {

using B = std::vector<std::uint8_t>;

// Single-chamber image: 7 parameter bytes, battery byte (count 50: 2.74 V, no flags), 0.
const B kS23 = {88, 15, 208, 0, 176, 40, 66, 50, 0};
// Differs from kS23 only in the second to fourth bytes.
const B kS4 = {88, 12, 16, 11, 176, 40, 66, 50, 0};
// Family 9: 12 parameter bytes, battery byte, 0.
const B kS9 = {88, 15, 208, 0, 176, 40, 66, 50, 195, 50, 180, 30, 50, 0};
// Family 11: 7 nominal bytes, the fixed 45, 4, 15 the encoder writes, battery byte, 0.
const B kS11 = {91, 15, 16, 0, 176, 40, 66, 45, 4, 15, 50, 0};
// Dual-chamber: 11 parameter bytes, then the battery byte (status "OK" 128 on 5 and 10,
// count 52 on 6, 7, 8).
const B kD5 = {101, 85, 73, 187, 246, 48, 54, 159, 32, 32, 0, 128};
// kD5 with another fourth byte and a battery count in place of the status.
const B kD78 = {101, 85, 73, 51, 246, 48, 54, 159, 32, 32, 0, 52};
// kD78 with another second and eleventh byte.
const B kD6 = {101, 101, 73, 51, 246, 48, 54, 159, 32, 32, 48, 52};
// kD5 with another fourth and sixth byte.
const B kD10 = {101, 85, 73, 221, 246, 33, 54, 159, 32, 32, 0, 128};
// Dual rate-responsive: 15 parameter bytes, battery byte 143 (2.80 V).
const B kDR = {124, 68, 80, 208, 80, 98, 84, 148, 201, 15, 8, 71, 20, 99, 0, 143};
// Single rate-responsive: 11 parameter bytes, battery 144, status 0, then 0.
const B kR = {90, 208, 64, 1, 8, 1, 14, 44, 44, 10, 4, 144, 0, 0};
// Plus families: 24 parameter bytes, battery byte 143.
const B kN2821 = {124, 68, 244, 116, 80, 98, 84, 20, 17, 15, 8, 71,
                  20, 99, 10, 22, 6, 0, 168, 7, 37, 75, 66, 20, 143};
// Differs from kN2821 only in the first byte. Both fill all 25 image bytes, so padding adds
// nothing.
const B kN1916 = {84, 68, 244, 116, 80, 98, 84, 20, 17, 15, 8, 71,
                  20, 99, 10, 22, 6, 0, 168, 7, 37, 75, 66, 20, 143};

// The arguments follow the columns of the table in build(). The int values for id, op and count
// are cut to a byte, and the request flags keep their defaults until build() sets them.
Family make(int code, int id, int serial, int n, int op, int count, const B& image, MarkerGroup g)
{
    Family f;
    f.code = code;
    f.model_id = static_cast<std::uint8_t>(id);
    f.default_serial = serial;
    f.param_bytes = n;
    f.read_op = static_cast<std::uint8_t>(op);
    f.read_count = static_cast<std::uint8_t>(count);
    f.power_on = image;
    f.markers = g;
    return f;
}

std::vector<Family> build()
{
    using G = MarkerGroup;
    // In each row the read count equals the length of the image, for example 9 for kS23 and 25 for
    // kN2821, and the default serial passes serial_fits(). Codes 1 to 4 share identification byte
    // 14, and 5 and 10 share 6, so only the serial tells them apart. Rows stay in ascending code
    // order because family_codes() returns them as they stand.
    std::vector<Family> t = {
        make(1, 14, 50001, 7, 156, 9, kS23, G::Single),
        make(2, 14, 1234, 7, 156, 9, kS23, G::Single),
        make(3, 14, 21234, 7, 156, 9, kS23, G::Single),
        make(4, 14, 31234, 7, 156, 9, kS4, G::Single),
        make(5, 6, 1234, 11, 156, 12, kD5, G::Dual),
        make(6, 26, 1234, 11, 156, 12, kD6, G::Dual),
        make(7, 7, 1234, 11, 156, 12, kD78, G::Dual),
        make(8, 8, 1234, 11, 156, 12, kD78, G::Dual),
        make(9, 46, 8500, 12, 156, 14, kS9, G::Single),
        make(10, 6, 41234, 11, 156, 12, kD10, G::Dual),
        make(11, 9, 1234, 10, 156, 12, kS11, G::Single),
        make(12, 12, 1234, 15, 28, 16, kDR, G::Dual),
        make(13, 13, 1234, 11, 28, 14, kR, G::SingleRate),
        make(16, 16, 1234, 24, 28, 25, kN1916, G::SinglePlus),
        make(19, 19, 1234, 24, 28, 25, kN1916, G::SinglePlus),
        make(21, 21, 1234, 24, 28, 25, kN2821, G::DualPlus),
        make(24, 24, 1234, 15, 28, 16, kDR, G::Dual),
        make(25, 25, 1234, 11, 28, 14, kR, G::SingleRate),
        make(27, 27, 1234, 11, 28, 14, kR, G::SingleRate),
        make(28, 28, 1234, 24, 28, 25, kN2821, G::DualPlus),
        make(29, 29, 1234, 11, 28, 14, kR, G::SingleRate),
        make(30, 30, 1234, 11, 28, 14, kR, G::SingleRate),
    };
    for (Family& f : t) {
        // Families 12 and 24 are addressed in urgent programming like 5 to 8 and 10, but they keep
        // end code 26 and are not tested by programming.
        f.urgent_addressed = (f.code >= 5 && f.code <= 8) || f.code == 10 || f.code == 12 || f.code == 24;
        f.temp_end_code = ((f.code >= 5 && f.code <= 8) || f.code == 10) ? 29 : 26;
        f.test_by_programming = (f.code >= 5 && f.code <= 8) || f.code == 10;
        f.short_marker_on = f.markers == MarkerGroup::SingleRate;
        // Narrower than short_marker_on: 27, 29 and 30 have the short marker request but not the
        // short activity one.
        f.short_activity = f.code == 13 || f.code == 25;
    }
    return t;
}

const std::vector<Family>& table()
{
    static const std::vector<Family> t = build();
    return t;
}

}  // namespace

const Family* find_family(int code)
{
    for (const Family& f : table())
        if (f.code == code)
            return &f;
    return nullptr;
}

// Separates families that share an identification byte. Under byte 14, serial 21234 fits family 3
// alone, while 9000, 20000 or 45000 fits none of 1 to 4. Families 5 and 10 split their range
// without a gap: 41001 to 41999 belongs to 10, the rest to 5.
bool serial_fits(const Family& f, int s)
{
    if (s < 0 || s >= 65535)
        return false;  // 65535 means no implant
    switch (f.code) {
    case 1: return s > 50000;
    case 2: return s < 8000 || (s > 10000 && s < 20000);
    case 3: return s > 20000 && s < 30000;
    case 4: return s > 30000 && s < 40000;
    case 5: return !(s > 41000 && s < 42000);
    case 10: return s > 41000 && s < 42000;
    case 9: return s < 10000;  // a log of identification byte 46 names family 9 only below 10000
    default: return true;
    }
}

std::vector<std::uint8_t> power_on_image(const Family& f)
{
    std::vector<std::uint8_t> img(kImageBytes, 0);
    // The smaller length bounds the copy; a 9-byte image is followed by 16 zeros.
    std::copy_n(f.power_on.begin(), std::min<std::size_t>(f.power_on.size(), kImageBytes), img.begin());
    return img;
}

std::vector<int> family_codes()
{
    std::vector<int> codes;
    for (const Family& f : table())
        codes.push_back(f.code);
    return codes;
}

}  // namespace sim
