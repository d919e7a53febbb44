#pragma once
// The bits of each family's parameter image that no programming sets as a value of its own: the
// implant's status bits (magnet switch, noise, battery state), which a read reports once and every
// programming sends cleared or leaves to the implant, and family 8's A polarity, which goes out
// with its V polarity. Read from the families' layouts, apart from the program's codecs.

#include <utility>
#include <vector>

namespace explorer {

// The bits (element, mask) of `family`'s image that every programming writes from another value
// or from none, never on their own. A bit so written that a step changes is the programming's,
// not a value of the test: the End owes nothing back there.
std::vector<std::pair<int, int>> bits_written_with_others(int family);

}  // namespace explorer
