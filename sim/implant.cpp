/*
 * Builds the simulated implant and restores its parameters, taking both from the family's power-on
 * image.
 */
#include "sim/implant.h"

#include <algorithm>

namespace sim {

void Implant::power_on_reset()
{
    // Only the first param_bytes elements are copied; the rest of the image keeps its current
    // values.
    std::vector<std::uint8_t> nominal = power_on_image(*family);
    std::copy_n(nominal.begin(), family->param_bytes, image.begin());
}

bool make_implant(int family_code, int serial, const std::vector<std::uint8_t>& image,
                  Implant& out, std::string& error)
{
    const Family* f = find_family(family_code);
    if (!f) {
        error = "no family has the code " + std::to_string(family_code);
        return false;
    }
    if (serial < 0)
        serial = f->default_serial;
    if (!serial_fits(*f, serial)) {
        error = "serial number " + std::to_string(serial) + " does not identify family " +
                std::to_string(family_code);
        return false;
    }
    if (image.size() > static_cast<std::size_t>(kImageBytes)) {
        error = "the image holds at most " + std::to_string(kImageBytes) + " bytes (elements 19..43)";
        return false;
    }
    // `out` is written only after the checks pass, so a failed call leaves it unchanged. The size
    // check above also keeps the overlay copy inside the image.
    out.family = f;
    out.serial = serial;
    out.image = power_on_image(*f);
    std::copy(image.begin(), image.end(), out.image.begin());
    return true;
}

}  // namespace sim
