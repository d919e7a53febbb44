// The live strip as the main window runs it: packets of a steady rhythm (the simulator's heart,
// 70 beats a minute, with marker events) drawn by the strip and painted by its widget offscreen,
// at the strip size of a 1280 x 1024 screen. Prints the CPU time the process spends per second of
// stream (10 packets), as a share of one core.
// Usage: bench_live_strip [seconds of stream, default 60]

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

#include "common/program_state.h"
#include "ecg/live_strip.h"
#include "ecg/ui/live_strip_widget.h"
#include "sim/heart.h"

namespace {

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  // Offscreen unless a platform is named (xcb under a display counts the drawing to the server).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;

  // The stream: samples of each pair's ECG frame (bytes 2..34 of the frame are the samples).
  sim::Heart heart;
  std::vector<std::vector<std::uint8_t>> packets;
  for (int i = 0; i < 10 * seconds; ++i) {
    const auto bytes = heart.pair(100.0 * i, 100.0 * (i + 1), 0, true, sim::MarkerGroup::Single);
    std::vector<std::uint8_t> samples;
    // Unstuffed enough for samples: the first frame starts 06 22 and carries 33 sample bytes.
    for (std::size_t k = 2; k < bytes.size() && samples.size() < 33; ++k) samples.push_back(bytes[k]);
    packets.push_back(samples);
  }

  ProgramState st;
  LiveStrip strip;
  LiveStripWidget widget(strip);
  widget.resize(985, 345);  // the strip of a 1280 x 1024 screen
  widget.show();
  app.processEvents();
  widget.setup(st);

  const double cpu0 = cpu_seconds();
  QElapsedTimer wall;
  wall.start();
  int beats = 0;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    StripEvents ev;
    if (i % 9 == 0) {
      ev.v_code = 2;
      ev.v_col = 5;
    }
    strip.draw_packet(st, packets[i], ev, {}, "0", "857");
    widget.refresh(st);
    app.processEvents();
    beats += strip.heart_visible();
  }
  const double cpu = cpu_seconds() - cpu0;
  std::printf("packets %zu (%d s of stream), beats %d, rate %s\n", packets.size(), seconds, beats,
              qPrintable(strip.heart_rate_text()));
  std::printf("cpu %.3f s, wall %.3f s: %.2f %% of one core at 10 packets a second\n", cpu,
              wall.elapsed() / 1000.0, 100.0 * cpu / seconds);
  return 0;
}
