#pragma once
// What the simulated interface knows of each pacemaker family: the identification
// byte, the serial numbers that identify the family, the interrogation read, the
// number of programmed bytes, the power-on image and how its marker events look.
#include <cstdint>
#include <vector>

namespace sim {

// Image elements 19..43 of a reply frame, held as 25 bytes from element 19.
constexpr int kImageFirstElement = 19;
constexpr int kImageBytes = 25;

enum class MarkerGroup {
    DualPlus,        // 21, 28
    Dual,            // 5..8, 10, 12, 24
    Single,          // 1..4, 9, 11
    SingleRate,      // 13, 25, 27, 29, 30
    SinglePlus,      // 16, 19
};

struct Family {
    int code = 0;
    std::uint8_t model_id = 0;
    int default_serial = 0;
    int param_bytes = 0;           // n: the bytes a programming request carries
    std::uint8_t read_op = 0;      // interrogation operation for this model_id
    std::uint8_t read_count = 0;   // interrogation read length for this model_id
    std::vector<std::uint8_t> power_on;  // elements 19.. (nominal bytes, then battery/status)
    MarkerGroup markers = MarkerGroup::Single;
    bool urgent_addressed = false;  // urgent programming names the implant and sends its set
    std::uint8_t temp_end_code = 26;  // request that ends temporary pacing
    bool short_marker_on = false;      // the 15-byte marker-on request
    bool short_activity = false;       // the 15-byte activity request
    bool test_by_programming = false;  // the threshold test steps by programming (no code 27)
};

// nullptr when the code names no family.
const Family* find_family(int code);
// The serial number identifies this family under its identification byte.
bool serial_fits(const Family& f, int serial);
// The family's power-on image padded to kImageBytes.
std::vector<std::uint8_t> power_on_image(const Family& f);
// All family codes, ascending.
std::vector<int> family_codes();

}  // namespace sim
