#pragma once
// Which window a "win N M" event reached: the box it answered, when it was a box.

#include <QString>
#include <string>
#include <vector>

namespace explorer {

// The number of the window the event `event` ("win N M") acted on: the one the driver named in
// what it did (`did`, "... [window K]"); where it named none, counted among the windows open in
// the report before the event (`open_before`, their numbers in the order "win" counts them; -1:
// none open).
int window_answered(const std::string& event, const QString& did, const std::vector<int>& open_before);

}  // namespace explorer
