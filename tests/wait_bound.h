#pragma once
// The bound of every wait of a window or end-to-end test on the program or the simulator: far
// above what any of them takes on an idle machine, so that a loaded machine (the sanitizers, other
// builds on the same cores) is still within it. A wait that succeeds ends at once.
constexpr int kLoadedWaitMs = 60000;
