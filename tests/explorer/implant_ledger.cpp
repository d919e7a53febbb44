#include "implant_ledger.h"

#include <algorithm>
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

std::string ImplantLedger::left_on_test(const Identity& who, const std::vector<std::uint8_t>& image) const {
  const auto w = bits_.find(who);
  const auto was = before_test_.find(who);
  if (w == bits_.end() || was == before_test_.end()) return {};
  const std::size_t n = std::min({image.size(), was->second.size(), w->second.size() / 8});
  const auto since = set_since_test_.find(who);
  for (std::size_t i = 0; i < n; ++i) {
    if (since != set_since_test_.end() && i < since->second.size() && since->second[i]) continue;
    int mask = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (w->second[8 * i + std::size_t(bit)] == Writer::step && ((image[i] ^ was->second[i]) & (1 << bit))) mask |= 1 << bit;
    if (mask)
      return name(who) + ": element " + std::to_string(19 + i) + " holds " + std::to_string(image[i]) +
             ", before the test " + std::to_string(was->second[i]) + " (bits " + std::to_string(mask) +
             " a test step set, no one since)";
  }
  return {};
}

std::string ImplantLedger::programmed(const Identity& who, const std::vector<std::uint8_t>& before,
                                      const std::vector<std::uint8_t>& after, Writer by) {
  std::vector<Writer>& w = bits_[who];
  const std::size_t n = std::min(before.size(), after.size());
  if (w.size() < 8 * n) w.resize(8 * n, Writer::none);
  // A test begins where nothing of an earlier one is held any more: the image before it is kept.
  if (by == Writer::step && (!before_test_.count(who) || left_on_test(who, before).empty())) {
    before_test_[who] = before;
    set_since_test_[who].assign(n, false);
  }
  if (by != Writer::step && before_test_.count(who)) {
    std::vector<bool>& since = set_since_test_[who];
    if (since.size() < n) since.resize(n, false);
    // A byte set by no programming of the program (an image set outside) holds another's value
    // too: what the test left there is gone, whatever bit a step set.
    for (std::size_t i = 0; i < n; ++i)
      if (before[i] != after[i] && (by == Writer::clinician || by == Writer::none)) since[i] = true;
  }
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
  // The implant holds test values until it holds the image from before the test again (an End
  // sent in the same press as the last step, at the test's limit).
  // An image set by no programming (Writer::none) changes the bits, and ends what is owed only
  // where it leaves nothing of the test.
  // A step since the restart sends its values anew: they are the test's again.
  if (by == Writer::step) unread_since_restart_.erase(who);
  if (by != Writer::none) programmed_unseen(who, by);
  else if (left_on_test(who, after).empty()) tested_.erase(who);
  // (What was set since the test began, by another programming or outside, is not the test's.)
  if (by == Writer::step && before_test_.count(who) && left_on_test(who, after).empty()) tested_.erase(who);
  return taken_back;
}

void ImplantLedger::not_the_tests(const Identity& who, const std::set<std::size_t>& bytes,
                                  const std::vector<std::uint8_t>& image) {
  if (!before_test_.count(who)) return;
  std::vector<bool>& since = set_since_test_[who];
  for (std::size_t i : bytes) {
    if (since.size() <= i) since.resize(i + 1, false);
    since[i] = true;
  }
  if (left_on_test(who, image).empty()) tested_.erase(who);
}

void ImplantLedger::written_with_others(const Identity& who, std::size_t byte, int mask,
                                        const std::vector<std::uint8_t>& image) {
  std::vector<Writer>& w = bits_[who];
  for (int bit = 0; bit < 8; ++bit)
    if ((mask & (1 << bit)) && 8 * byte + std::size_t(bit) < w.size()) w[8 * byte + std::size_t(bit)] = Writer::none;
  if (left_on_test(who, image).empty()) tested_.erase(who);
}

void ImplantLedger::only_carried_is_the_tests(const Identity& who, const std::vector<std::pair<int, int>>& carried,
                                              const std::vector<std::uint8_t>& image) {
  std::vector<Writer>& w = bits_[who];
  std::vector<int> kept(w.size() / 8, 0);
  for (const auto& [element, mask] : carried)
    if (element >= 19 && std::size_t(element - 19) < kept.size()) kept[std::size_t(element - 19)] |= mask;
  for (std::size_t i = 0; i < kept.size(); ++i)
    for (int bit = 0; bit < 8; ++bit)
      if (!(kept[i] & (1 << bit)) && w[8 * i + std::size_t(bit)] == Writer::step) w[8 * i + std::size_t(bit)] = Writer::none;
  if (left_on_test(who, image).empty()) tested_.erase(who);
}

void ImplantLedger::programmed_unseen(const Identity& who, Writer by) {
  if (by == Writer::step) tested_.insert(who);
  else tested_.erase(who);
}

void ImplantLedger::restarted() { unread_since_restart_.insert(tested_.begin(), tested_.end()); }

void ImplantLedger::read(const Identity& who, const std::vector<std::uint8_t>& image,
                         const std::vector<std::uint8_t>& urgent_set) {
  if (!unread_since_restart_.erase(who) || urgent_set.empty() || image.size() < urgent_set.size() ||
      !std::equal(urgent_set.begin(), urgent_set.end(), image.begin()))
    return;
  // An urgent set writes every programmed byte: none still holds a value of the test's own.
  std::vector<bool>& since = set_since_test_[who];
  since.assign(std::max(since.size(), image.size()), true);
  tested_.erase(who);
}

void ImplantLedger::power_on_set(const Identity& who, std::size_t bytes) {
  bits_[who].assign(8 * bytes, Writer::clinician);
  tested_.erase(who);
  before_test_.erase(who);
  set_since_test_.erase(who);
}

}  // namespace explorer
