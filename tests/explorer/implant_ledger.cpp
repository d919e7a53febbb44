#include "implant_ledger.h"

#include <sstream>

namespace explorer {

std::vector<std::uint8_t> image_bytes(const std::string& hex) {
  std::vector<std::uint8_t> out;
  std::istringstream in(hex);
  std::string b;
  while (in >> b) out.push_back(std::uint8_t(std::stoi(b, nullptr, 16)));
  return out;
}

namespace {

std::string name(const Identity& id) { return std::to_string(id.first) + "/" + std::to_string(id.second); }

}  // namespace

std::string ImplantLedger::programmed(const Identity& who, const std::vector<std::uint8_t>& before,
                                      const std::vector<std::uint8_t>& after, Writer by) {
  std::vector<Writer>& w = bits_[who];
  const std::size_t n = std::min(before.size(), after.size());
  if (w.size() < 8 * n) w.resize(8 * n, Writer::none);
  std::string taken_back;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t changed = before[i] ^ after[i];
    for (int bit = 0; bit < 8; ++bit) {
      if (!(changed & (1 << bit))) continue;
      Writer& was = w[8 * i + std::size_t(bit)];
      // A step starts from what the clinician programmed; only an End gives a value back, and
      // it gives back only what the test itself changed.
      if (by == Writer::end && was == Writer::clinician && taken_back.empty())
        taken_back = name(who) + ": the End changed element " + std::to_string(19 + i) + " from " +
                     std::to_string(before[i]) + " to " + std::to_string(after[i]) +
                     ", a value the clinician programmed since the test began";
      was = by;
    }
  }
  // A step keeps the image from before the test: the implant holds test values until it holds
  // that image again (an End sent in the same press as the last step, at the test's limit).
  if (by == Writer::step && !tested_.count(who)) before_test_[who] = before;
  programmed_unseen(who, by);
  if (by == Writer::step && before_test_.count(who) && before_test_.at(who) == after) tested_.erase(who);
  return taken_back;
}

void ImplantLedger::programmed_unseen(const Identity& who, Writer by) {
  if (by == Writer::step) {
    tested_.insert(who);
  } else {
    tested_.erase(who);
    before_test_.erase(who);
  }
}

void ImplantLedger::power_on_set(const Identity& who, std::size_t bytes) {
  bits_[who].assign(8 * bytes, Writer::clinician);
  tested_.erase(who);
  before_test_.erase(who);
}

}  // namespace explorer
