#pragma once
// The one implant under the simulated wand.
#include "sim/families.h"
#include "sim/statistics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct Implant {
    const Family* family = nullptr;
    int serial = 0;
    std::vector<std::uint8_t> image;  // elements 19..43
    Statistics statistics = Statistics::sample();
    // The patient record kept inside the implant (51 bytes, three blocks of 17).
    std::vector<std::uint8_t> patient_record = std::vector<std::uint8_t>(51, 0);
    // The calendar clock of the plus families: second, minute, hour, day, month, two-digit year.
    std::vector<std::uint8_t> clock{0, 0, 12, 1, 1, 26};
    // Raw impedance byte per channel: atrial, ventricular, left ventricular.
    std::vector<std::uint8_t> impedance_raw{120, 130, 140};

    // An identification byte of the implant's own in place of the family's (an implant that no
    // family of the programmer takes); 0 keeps the family's.
    std::uint8_t own_id = 0;

    std::uint8_t model_id() const { return own_id ? own_id : family->model_id; }
    std::uint8_t sn_hi() const { return static_cast<std::uint8_t>(serial >> 8); }
    std::uint8_t sn_lo() const { return static_cast<std::uint8_t>(serial & 0xFF); }
    // The parameter bytes go back to their power-on values; battery and status stay.
    void power_on_reset();
};

// Builds an implant of the family; serial < 0 takes the family's default, an empty
// image the power-on image, a shorter one overlays it from element 19.
// Returns false with a reason in `error` when the family or the serial does not fit.
bool make_implant(int family_code, int serial, const std::vector<std::uint8_t>& image,
                  Implant& out, std::string& error);

}  // namespace sim
