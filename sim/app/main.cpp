// interface-sim: the simulated programming interface with one implant.
#include "sim/options.h"
#include "sim/simulator.h"

#include <csignal>
#include <cstdio>
#include <iostream>

namespace {

// A signal handler takes no user argument, so it reaches the simulator through this pointer, which
// is null except around run().
sim::Simulator* g_sim = nullptr;

void on_signal(int)
{
    if (g_sim)
        g_sim->stop();
}

}  // namespace

int main(int argc, char** argv)
{
    sim::Options options;
    std::string error;
    bool help = false;
    if (!sim::parse_options(argc, argv, options, error, help)) {
        std::cerr << "interface-sim: " << error << "\n";
        return 2;
    }
    if (help) {
        std::cout << sim::help_text();
        return 0;
    }
    // Writing to a pipe whose reader has gone then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    sim::Simulator simulator(options, 2, 1);
    if (!simulator.open(error)) {
        std::cerr << "interface-sim: " << error << "\n";
        return 1;
    }
    std::printf("%s\n", simulator.device_path().c_str());
    // Piped output is held back in a buffer, so a program waiting for the path would not see it
    // without this.
    std::fflush(stdout);

    // Set before the handlers are installed, so the first signal already finds the simulator.
    g_sim = &simulator;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    simulator.run(0);
    g_sim = nullptr;
    return 0;
}
