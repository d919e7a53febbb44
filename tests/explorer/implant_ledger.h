#pragma once
// Who last set each bit of every implant's parameter image, and which implants hold values a
// threshold test's step left in them. Fed with what the simulator saw each implant take and with
// what the explorer's own event was (a step of the test, its End, anything else the clinician
// did), it tells when an End or another command took back a value the clinician had programmed
// since, and which implants are owed an End.

#include <cstdint>
#include <map>
#include <optional>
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
  // `who` took a programming that turned `before` into `after` (Writer::none: its image was set
  // by no programming: a byte so set holds nothing of a test any more). Returns what breaks (empty: nothing): an End or a step that changed a bit
  // the clinician programmed since the test began.
  std::string programmed(const Identity& who, const std::vector<std::uint8_t>& before,
                         const std::vector<std::uint8_t>& after, Writer by);
  // What `who`, now holding `image`, holds in `bytes` (counted from element 19) is not the test's:
  // a step wrote there what the program held, over a value set outside it had not read.
  void not_the_tests(const Identity& who, const std::set<std::size_t>& bytes, const std::vector<std::uint8_t>& image);
  // The bits `mask` of byte `byte` (counted from element 19) of `who`, now holding `image`, are
  // written by every programming from another value: whatever a step did to them is no test value.
  void written_with_others(const Identity& who, std::size_t byte, int mask, const std::vector<std::uint8_t>& image);
  // The End owed to `who`, now holding `image`, is kept only in a record that carries the bits
  // `carried` (element, mask) of what the test changed: whatever a step set elsewhere can no
  // longer be told from the clinician's values, and no End can give it back.
  void only_carried_is_the_tests(const Identity& who, const std::vector<std::pair<int, int>>& carried,
                                 const std::vector<std::uint8_t>& image);
  // `who` took a programming whose image change is not known (the wand moved meanwhile).
  void programmed_unseen(const Identity& who, Writer by);
  // `who` took an urgent set or a reset: the power-on values, every one the clinician's.
  void power_on_set(const Identity& who, std::size_t bytes);
  // The program started again: while none listened, the interface's own key may have put its
  // urgent set into any implant holding a test's values (the program cannot know it did not).
  void restarted();
  // The program read `who`, holding `image`. After a restart, an implant holding its family's
  // urgent set (`urgent_set`, its programmed bytes) byte for byte may have taken it: nothing a step
  // left there is evidence of the test any more. Any other image is evidence again.
  void read(const Identity& who, const std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& urgent_set);
  // The implants holding values a step left, with no End or other programming since.
  const std::set<Identity>& tested() const { return tested_; }
  // What `who`, holding `image`, still holds of a test: every bit a step set last (in a byte no
  // other programming has changed since the test began) that differs from the image before the
  // test; empty when none. After an End, or once the program has settled the End owed to it,
  // nothing of a test may be left.
  std::string left_on_test(const Identity& who, const std::vector<std::uint8_t>& image) const;
  // The image before the test whose values `who`, holding `image`, still holds; none when it
  // holds none.
  std::optional<std::vector<std::uint8_t>> before_test(const Identity& who, const std::vector<std::uint8_t>& image) const {
    if (left_on_test(who, image).empty()) return std::nullopt;
    return before_test_.at(who);
  }

 private:
  std::map<Identity, std::vector<Writer>> bits_;
  std::set<Identity> tested_;
  // Implants on test values when the program last started, not read or stepped since.
  std::set<Identity> unread_since_restart_;
  // The image before the first step of the test whose values may still be held.
  std::map<Identity, std::vector<std::uint8_t>> before_test_;
  // The bytes a programming other than the test's changed since it began: a value is a field,
  // a few bits of a byte; a field the clinician set is the clinician's, whatever bit a step set.
  std::map<Identity, std::vector<bool>> set_since_test_;
};

}  // namespace explorer
