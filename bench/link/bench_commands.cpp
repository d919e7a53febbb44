// Interrogation and programming against the simulated interface paced at 19200 baud with a
// fixed reply latency. Prints, per command, the mean time and its ratio to the least the link
// allows: the request and the reply on the wire (10 bits a byte) plus the latency.
//
//   bench_commands [rounds] [latency_ms]

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command_recorders.h"
#include "link/frames.h"
#include "link/implant_requests.h"
#include "link/interrogation.h"
#include "link/programming.h"
#include "link/serial_link.h"
#include "models/nominal_sets.h"
#include "sim/background.h"

namespace {

// Counts the request bytes written and the wire bytes of the reply frame read back.
class CountingPort : public SerialLink {
 public:
  std::size_t written = 0;
  std::size_t reply_bytes = 0;
  std::uint8_t code = 0;
  bool write(std::span<const std::uint8_t> bytes) override {
    written += bytes.size();
    if (!bytes.empty()) code = bytes[0];
    return SerialLink::write(bytes);
  }
  std::vector<std::uint8_t> read_all() override {
    std::vector<std::uint8_t> in = SerialLink::read_all();
    const FrameSplit split = parse_frames(in);
    if (const Frame* f = find_reply(split.frames, code)) reply_bytes += f->end - f->begin;
    return in;
  }
};

double wire_ms(std::size_t bytes) { return double(bytes) * 10.0 * 1000.0 / 19200.0; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
  const int latency = argc > 2 ? std::atoi(argv[2]) : 20;

  sim::Options o;
  o.family = 25;
  o.serial = 500;
  o.wire_rate = true;
  o.latency_min_ms = o.latency_max_ms = latency;
  sim::BackgroundSimulator sim;
  std::string error;
  if (!sim.start(o, error)) {
    std::fprintf(stderr, "simulator: %s\n", error.c_str());
    return 1;
  }
  CountingPort port;
  if (!port.open(QString::fromStdString(sim.device()))) {
    std::fprintf(stderr, "cannot open %s\n", sim.device().c_str());
    return 1;
  }
  port.wait_until([&] { return port.input_count() > 0; }, 2000);

  ProgramState st;
  POR_qorR(st);
  RecordingEffects fx;
  RecordingLog log;
  QueueBox box;
  set_message_box(&box);
  CommandContext ctx{st, port, fx, log};
  if (tbLvint_Click(ctx) != CommandEnd::Done) {
    std::fprintf(stderr, "first interrogation failed\n");
    return 1;
  }

  auto run = [&](const char* name, CommandEnd (*command)(CommandContext&)) {
    double total = 0, least = 0;
    for (int k = 0; k < rounds; ++k) {
      port.written = port.reply_bytes = 0;
      const auto t0 = std::chrono::steady_clock::now();
      if (command(ctx) != CommandEnd::Done) {
        std::fprintf(stderr, "%s failed\n", name);
        return;
      }
      total +=
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      least += wire_ms(port.written) + wire_ms(port.reply_bytes) + latency;
    }
    std::printf("%-14s %3d rounds  mean %7.1f ms  least %7.1f ms  ratio %.2f\n", name, rounds,
                total / rounds, least / rounds, total / least);
  };
  run("interrogation", tbLvint_Click);
  run("programming", tbLvprg_Click);
  set_message_box(nullptr);
  sim.stop();
  return 0;
}
