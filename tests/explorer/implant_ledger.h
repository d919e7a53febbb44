#pragma once
// Who last set each bit of every implant's parameter image, and which implants hold values a
// threshold test's step left in them. Fed with what the simulator saw each implant take and with
// what the explorer's own event was (a step of the test, its End, anything else the clinician
// did), it tells when an End or another command took back a value the clinician had programmed
// since, and which implants are owed an End.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "stored_logs.h"

namespace explorer {

// What put a programming into an implant.
enum class Writer : std::uint8_t {
  none,
  clinician,  // Program, an urgent set, a reset: a value the clinician chose
  step,       // a threshold test's step (Start, Next)
  end,        // the test's End, however it was asked for
};

// The bytes of an image as the simulator prints it ("A7 01 ...").
std::vector<std::uint8_t> image_bytes(const std::string& hex);

class ImplantLedger {
 public:
  // `who` took a programming that turned `before` into `after`. Returns what breaks (empty:
  // nothing): an End or a step that changed a bit the clinician programmed since the test began.
  std::string programmed(const Identity& who, const std::vector<std::uint8_t>& before,
                         const std::vector<std::uint8_t>& after, Writer by);
  // `who` took a programming whose image change is not known (the wand moved meanwhile).
  void programmed_unseen(const Identity& who, Writer by);
  // `who` took an urgent set or a reset: the power-on values, every one the clinician's.
  void power_on_set(const Identity& who, std::size_t bytes);
  // The implants holding values a step left, with no End or other programming since.
  const std::set<Identity>& tested() const { return tested_; }

 private:
  std::map<Identity, std::vector<Writer>> bits_;
  std::set<Identity> tested_;
  std::map<Identity, std::vector<std::uint8_t>> before_test_;  // the image before the first step
};

}  // namespace explorer
