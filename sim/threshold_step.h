#pragma once
// The threshold-step requests (code 27) as the interface checks them: the addressed first step
// that carries the whole parameter set, the one-value step that follows an interface-control
// "next" request, and the short one-value step of the single-chamber rate-responsive families.
#include "sim/families.h"
#include "sim/frame.h"

#include <cstdint>
#include <string>

namespace sim {

struct ThresholdStep {
    enum class Kind { Malformed, Opening, FollowUp, Short };
    Kind kind = Kind::Malformed;
    bool addressed_elsewhere = false;  // an opening step for another implant
    std::uint8_t reg = 0;              // follow-up steps: the register under test
    std::uint8_t value = 0;
    Bytes params;                      // opening step: the parameter bytes
    std::uint8_t chamber = 0;          // opening step of a plus family: 53 atrium, 54 ventricle, 55 LV
    std::string why;                   // what was wrong with a malformed one
};

ThresholdStep read_threshold_step(const Bytes& data, const Family& f, std::uint8_t model_id,
                                  std::uint8_t sn_hi, std::uint8_t sn_lo);

}  // namespace sim
