// Interrogation and programming of a plus-family implant, started by the wand's keys, in the
// whole application (offscreen) against the simulated interface paced at 19200 baud in both
// directions with no added latency. Measures, per command, from the key event's last byte
// arriving at the port to the command's end (display updated, command logged, next command
// accepted) and prints that time over the wire time of the request and the reply at 10 bits a
// byte. Then Urgent: from the click to the urgent set received whole by the interface (its log's
// stamp), beside the wire time of the two exchanges that stand between them: the identification
// (request and reply) and the urgent request itself.
//
//   bench_commands [rounds]

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/wiring/programmer_app.h"
#include "common/message_box.h"
#include "sim/background.h"

namespace {

constexpr double kBitsPerByte = 10.0;
constexpr double kBaud = 19200.0;

double wire_ms(std::size_t bytes) { return double(bytes) * kBitsPerByte * 1000.0 / kBaud; }

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t hex_bytes(const std::string& hex) { return (hex.size() + 1) / 3; }

// Wire bytes of the last request whose unstuffed bytes the simulator logged as `rx_prefix`...,
// and of the reply it logged after it (already stuffed and terminated).
bool last_exchange(const std::string& log, const std::string& rx_prefix, std::size_t& request,
                   std::size_t& reply) {
  const std::size_t at = log.rfind(rx_prefix);
  if (at == std::string::npos) return false;
  const std::size_t eol = log.find(" : ", at);
  const std::string rx = log.substr(at + 3, eol - at - 3);
  request = hex_bytes(rx) + 1;  // the terminator
  for (std::size_t i = 0; i + 1 < rx.size(); i += 3) {
    const std::string b = rx.substr(i, 2);
    if (b == "5C" || b == "FF") ++request;  // each escaped on the wire
  }
  const std::size_t r = log.find("reply ", eol);
  if (r == std::string::npos) return false;
  const std::size_t r_end = log.find_first_not_of("0123456789ABCDEF ", r + 6);
  std::string wire = log.substr(r + 6, r_end - r - 6);
  while (!wire.empty() && wire.back() == ' ') wire.pop_back();
  reply = hex_bytes(wire);
  return true;
}

// Milliseconds since midnight UTC of the first log line at or after `from` that holds `what`
// (lines are stamped "HH:MM:SS.mmm", UTC); -1 when none.
long long stamp_of(const std::string& log, const std::string& what, std::size_t from) {
  const std::size_t at = log.find(what, from);
  if (at == std::string::npos) return -1;
  const std::size_t line = log.rfind('\n', at);
  const std::size_t b = line == std::string::npos ? 0 : line + 1;
  if (log.size() < b + 12) return -1;
  const std::string s = log.substr(b, 12);
  return ((std::stoll(s.substr(0, 2)) * 60 + std::stoll(s.substr(3, 2))) * 60 + std::stoll(s.substr(6, 2))) *
             1000 +
         std::stoll(s.substr(9, 3));
}

long long now_of_day_ms() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return ms % (24LL * 3600 * 1000);
}

bool wait_for(QApplication& app, const std::function<bool()>& done, int timeout_ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeout_ms) return false;
    app.processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  const std::string log_path = data.path().toStdString() + "/sim.log";
  const int log_fd = ::open(log_path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);

  sim::Options o;
  o.family = 28;
  o.serial = 4660;
  o.wire_rate = true;
  o.immediate = true;
  o.latency_min_ms = o.latency_max_ms = 0;
  sim::BackgroundSimulator sim;
  std::string error;
  if (!sim.start(o, error, log_fd)) {
    std::fprintf(stderr, "simulator: %s\n", error.c_str());
    return 1;
  }
  qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(sim.device()));

  ScriptedMessageBox box;
  ProgrammerApp programmer([] { return std::vector<PortEntry>{}; });
  set_message_box(&box);
  programmer.start();
  ProgramState& st = programmer.state();
  MainWindow& w = programmer.window();
  if (!wait_for(app, [&] { return st.link_seen && w.view().panel[Ctl::interrogate_button].enabled; }, 10000)) {
    std::fprintf(stderr, "the interface was not found\n");
    return 1;
  }

  // The key event's last byte arriving at the port starts the clock; the command's end stops it.
  QElapsedTimer clock;
  bool key_seen = false;
  double elapsed_ms = -1;
  std::vector<std::uint8_t> tail;
  const std::vector<std::uint8_t> keys[] = {{0x08, 0x01, 0x06, 0xCA, 0x36, 0xFF},
                                            {0x08, 0x01, 0x0C, 0x80, 0x97, 0xFF}};
  programmer.link().set_arrival_observer([&](std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
      tail.push_back(b);
      if (tail.size() > 6) tail.erase(tail.begin());
      if (tail == keys[0] || tail == keys[1]) {
        clock.start();
        key_seen = true;
      }
    }
  });
  auto timed = [&](std::function<void()>& handler) {
    handler = [&, inner = handler] {
      inner();
      if (key_seen) elapsed_ms = double(clock.nsecsElapsed()) / 1e6;
      key_seen = false;
    };
  };
  timed(w.handlers().interrogate);
  timed(w.handlers().program);

  // First read: the identification sequence from family 25 to 28, not measured.
  w.handlers().interrogate();
  if (st.model_code != 28 || !w.view().panel[Ctl::program_button].enabled) {
    std::fprintf(stderr, "first interrogation failed\n");
    return 1;
  }

  struct Figures {
    std::vector<double> ms;
    double wire = 0;
  };
  auto run = [&](const char* name, const char* key, const std::string& rx_prefix,
                 const std::function<void()>& before, Figures& f) {
    for (int k = 0; k < rounds; ++k) {
      before();
      elapsed_ms = -1;
      sim.command(std::string("key ") + key);
      if (!wait_for(app, [&] { return elapsed_ms >= 0 && !st.command_running; }, 10000)) {
        std::fprintf(stderr, "%s: round %d did not end\n", name, k);
        return false;
      }
      f.ms.push_back(elapsed_ms);
    }
    std::size_t request = 0, reply = 0;
    if (!last_exchange(read_file(log_path), rx_prefix, request, reply)) {
      std::fprintf(stderr, "%s: no exchange in the simulator's log\n", name);
      return false;
    }
    f.wire = wire_ms(request) + wire_ms(reply);
    std::sort(f.ms.begin(), f.ms.end());
    double sum = 0;
    for (double v : f.ms) sum += v;
    const double mean = sum / double(f.ms.size());
    const double median = f.ms[f.ms.size() / 2];
    std::printf("%-14s %3d rounds  request %3zu B  reply %3zu B  wire %6.1f ms  mean %6.1f ms"
                "  median %6.1f ms  min %6.1f ms  max %6.1f ms  ratio mean %.2f  median %.2f\n",
                name, rounds, request, reply, f.wire, mean, median, f.ms.front(), f.ms.back(),
                mean / f.wire, median / f.wire);
    return true;
  };

  Figures interrogation, programming;
  bool ok = run("interrogation", "interrogate", "rx 01 0D ", [] {}, interrogation);
  ok = ok && run("programming", "program", "rx 04 ",
                 [&] {
                   // A pending edit each round, so the implant takes a changed set.
                   st.par.rate_idx += st.par.rate_idx > 5 ? -1 : 1;
                   w.update_screen();
                 },
                 programming);

  // Urgent by its click: the identification, then the set; the read after it is not measured.
  if (ok) {
    std::vector<double> to_wire;
    std::size_t id_req = 0, id_reply = 0, set_req = 0, set_reply = 0;
    for (int k = 0; k < rounds && ok; ++k) {
      const std::size_t from = read_file(log_path).size();
      const long long clicked = now_of_day_ms();
      w.handlers().urgent();
      if (!wait_for(app, [&] { return !st.command_running; }, 20000)) {
        std::fprintf(stderr, "urgent: round %d did not end\n", k);
        ok = false;
        break;
      }
      const std::string log = read_file(log_path);
      const long long set_at = stamp_of(log, "rx 0B ", from);
      if (set_at < 0 || stamp_of(log, "rx 02 ", from) < 0) {
        std::fprintf(stderr, "urgent: round %d sent no identification or no set\n", k);
        ok = false;
        break;
      }
      const long long day = 24LL * 3600 * 1000;
      to_wire.push_back(double(((set_at - clicked) % day + day) % day));
      ok = last_exchange(log, "rx 02 ", id_req, id_reply) && last_exchange(log, "rx 0B ", set_req, set_reply);
    }
    if (ok) {
      std::sort(to_wire.begin(), to_wire.end());
      double sum = 0;
      for (double v : to_wire) sum += v;
      const double wire = wire_ms(id_req) + wire_ms(id_reply) + wire_ms(set_req);
      std::printf("%-14s %3d rounds  identification %zu + %zu B  set %3zu B  wire %6.1f ms  click to set"
                  " mean %6.1f ms  median %6.1f ms  min %6.1f ms  max %6.1f ms (log stamps, 1 ms)\n",
                  "urgent", rounds, id_req, id_reply, set_req, wire, sum / double(to_wire.size()),
                  to_wire[to_wire.size() / 2], to_wire.front(), to_wire.back());
    }
  }
  if (!box.asked.empty())
    std::fprintf(stderr, "a box was shown: %s\n", box.asked.front().text.c_str());
  set_message_box(nullptr);
  sim.stop();
  ::close(log_fd);
  return ok && box.asked.empty() ? 0 : 1;
}
