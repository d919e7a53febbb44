#pragma once
// Command line of interface-sim.
#include "sim/frame.h"

#include <string>

namespace sim {

struct Options {
    int family = 25;         // the application starts with family 25 in force
    int serial = -1;         // -1: the family's default serial number
    Bytes image;             // empty: the family's power-on image
    int period_ms = 100;     // stream pair period
    int latency_min_ms = 10; // reply delay after the request's terminator
    int latency_max_ms = 50;
    bool wire_rate = false;  // pace output at 19200 baud, 10 bits a byte
    bool immediate = false;  // reply at once, on its own, not with the next stream pair
    int heart_rate = 70;
    std::string link_path;   // symlink to the device, removed at exit
};

// false with a message in `error` on a bad command line; `help` set for --help.
bool parse_options(int argc, const char* const* argv, Options& out, std::string& error, bool& help);
std::string help_text();

}  // namespace sim
