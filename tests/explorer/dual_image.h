#pragma once
// The explorer's own reading of the parameter image of the dual-chamber, VDD and CRT families
// (5, 6, 7, 8, 10), from their layout table, apart from the program's codec: where each value
// the panel shows sits in the image, which values hold a code no list holds (the program cannot
// read them: it shows "---" and must keep them as they are), and the basic interval the rate's
// interval count stands for (the AV delay taken off it in the modes that pace both chambers).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace explorer {

bool is_dual_image_family(int family);

// A value of the image: the panel control that shows it, and its bits (element 19 on).
struct DualValue {
  QString control;
  std::vector<std::pair<int, int>> bits;  // (element, mask)
};

// With dynamic AV delay off the dynamic rates have no effect on pacing, and every programming
// writes them as the rate that follows the upper rate (its code + 1; at the lowest upper rate,
// code 63, that code itself: six bits hold no 64). The bits (element, mask) of the dynamic rates
// that a programming from `before` to `after` changed to exactly that code, where `before` held
// dynamic AV delay off (every step the paced delay), an upper rate the list holds, kept, and a
// dynamic rate the list holds (one not read goes back as it came). Such a rewrite is the
// programming's, not a value of a test.
std::vector<std::pair<int, int>> dual_rates_following_upper_rate(int family, const std::vector<std::uint8_t>& before,
                                                                 const std::vector<std::uint8_t>& after);

// Family 6 has no dynamic AV delay: every programming writes the sensed AV delay (element 19
// bits 0..3) as the paced one (bits 4..7, stored + 1), whatever the implant held there. The bits
// (element, mask) a programming from `before` to `after` changed so, the paced delay kept: the
// programming's, not a value of a test.
std::vector<std::pair<int, int>> crt_sensed_delay_following_paced(int family, const std::vector<std::uint8_t>& before,
                                                                  const std::vector<std::uint8_t>& after);

// In VDD, with a sensed AV delay apart from the paced one, the paced delay is the first step:
// every programming of the dual families other than 6 writes the paced delay (element 19 bits
// 4..7, stored + 1) as the sensed one (bits 0..3), and the rate's interval count (element 25) so
// that the basic interval stays. The bits a programming from `before` to `after` changed so, in
// VDD before and after and the sensed delay kept: the programming's, not a value of a test.
std::vector<std::pair<int, int>> vdd_paced_delay_following_sensed(int family, const std::vector<std::uint8_t>& before,
                                                                  const std::vector<std::uint8_t>& after);

// The values of the family's image the explorer reads, in element order.
std::vector<DualValue> dual_values(int family);

// The controls whose value in `image` (element 19 first) is a code no list of the family holds.
std::set<QString> unread_dual_values(int family, const std::vector<std::uint8_t>& image);

// The basic interval in ms the image's interval count stands for: the count's interval, plus
// the paced AV delay in the modes that take it off (OVO, OAO and the modes pacing both
// chambers); none where the mode or the AV delay is not one the lists hold.
std::optional<int> dual_basic_interval(int family, const std::vector<std::uint8_t>& image);

// What a command that chose none of `chosen` (control names) changed of the values `before`
// could not be read from: each value's bits, and for a rate not read the basic interval its count
// stands for (a count kept beside another AV delay or mode is another rate). One text each.
QStringList unread_values_changed(int family, const std::vector<std::uint8_t>& before,
                                  const std::vector<std::uint8_t>& after, const std::set<QString>& chosen);

}  // namespace explorer
