// A command log of 100 MB (an older family's 149-byte entries, about 700,000 of them: the
// entries a busy clinic writes in many years, mixed as the commands write them) opened in the
// log browser and shown in the log grid, then 100 entries appended through the command-log
// writer with the grid following. Prints the time to the first painted list, the time per
// appended entry (slowest and mean) and the peak memory of the process.
// Targets: open at most 1 s, at most 5 ms an entry, at most 100 MB.
// Usage: bench_logs [size in MB, default 100]
// Ends with an error (exit status 1) when the log does not open, an entry is not stored or the
// grid does not show it: a run that measures nothing says so.

#include <sys/resource.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "logs/command_log_format.h"
#include "logs/implant_logs.h"
#include "logs/log_loader.h"
#include "logs/log_paths.h"
#include "logs/ui/log_list_view.h"

namespace {

long peak_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Counts the paints of the grid.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class Hooks : public LogLoaderHooks {
 public:
  explicit Hooks(CommandLogWriter& w) : w_(w) {}
  void show_view(LogView& v) override { w_.show_summary(v.values, v.summary_entries, v.plus); }
  void report(const QString& text) override { std::printf("told: %s\n", qPrintable(text)); }

 private:
  CommandLogWriter& w_;
};

// Runs the event loop until `done`; false when it is not done within a minute (the grid never
// shows what it waits for), so the run ends instead of hanging.
template <class Done>
bool run_until(QApplication& app, Done done) {
  const QDeadlineTimer deadline(60'000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    app.processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

int fail(const char* what) {
  std::fprintf(stderr, "bench_logs: %s\n", what);
  return 1;
}

struct Kind {
  const char* text;
  int kind;
};

}  // namespace

int main(int argc, char** argv) {
  // Each figure is seen when it is printed, also through a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  QApplication app(argc, argv);
  const long mb = argc > 1 ? std::atol(argv[1]) : 100;
  if (mb < 1) return fail("the size is a whole number of MB, at least 1");
  create_family_folders();

  // The log, written in blocks.
  const QString path = log_root() + QStringLiteral("/Marvik/1234.iex");
  const long long entries = mb * 1024 * 1024 / kLogEntryLen;
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return fail("the log cannot be written");
    f.write(encode_header({12, 0x04, 0xD2}).leftJustified(kLogEntryLen, '\0'));
    const Kind kinds[] = {{"Interrogation OK", 1},
                          {"Program OK", 2},
                          {"Marker On OK", 0},
                          {"Marker Off OK", 0},
                          {"V Impedance 520 ohms", 0},
                          {"V Pace(Amplitude) Threshold  OK", 8},
                          {"Statistics Read OK", 9}};
    const std::vector<std::uint8_t> image(16, 0);
    std::array<QString, kLogCounterCount> counters;
    counters.fill(QStringLiteral("1234"));
    QByteArray block;
    for (long long i = 0; i < entries; ++i) {
      const Kind& k = kinds[i % 7];
      const QString text = QString::fromLatin1(k.text) + QStringLiteral(":\r03/03/21-2:5:9 PM");
      block += encode_entry(text, image, counters, k.kind, false);
      if (block.size() > (4 << 20)) {
        f.write(block);
        block.clear();
      }
    }
    f.write(block);
  }
  std::printf("log: %s, %lld entries, %lld bytes\n", qPrintable(path), entries,
              (long long)QFileInfo(path).size());
  std::printf("peak memory before opening: %.1f MB\n", peak_kb() / 1024.0);

  CommandLogEffects fx;
  ImplantLogs logs(fx);
  LogListView view(logs.list);
  view.resize(400, 600);
  view.show();
  PaintCounter counter;
  view.viewport()->installEventFilter(&counter);
  app.processEvents();

  // The log's implant is in hand: its log is viewed, then its entries are appended to it.
  ProgramState st;
  st.model_code = 12;
  st.model_id = 12;
  st.sn_hi = 0x04;
  st.sn_lo = 0xD2;
  st.serial_no = 1234;
  st.listed_serial = 1234;
  st.listed_log_path = path;
  // The identity a read's reply confirmed: the writer files every entry under it.
  st.param_buf[7] = 12;
  st.param_buf[8] = 0x04;
  st.param_buf[9] = 0xD2;
  st.answered_implant = ImplantIdentity{12, 12, 1234};
  Hooks hooks(logs.writer);
  LogView log_view;
  log_view.picked = path;
  QElapsedTimer t;
  t.start();
  const LogLoad outcome = OpenLogFile(st, logs.file, logs.list, log_view, hooks);
  const qint64 loaded_ms = t.elapsed();
  if (outcome != LogLoad::snapshot || logs.list.rows() != entries)
    return fail("the log did not open with all its entries listed");
  const int painted_before = counter.paints;
  if (!run_until(app, [&] { return view.rowCount() == logs.list.rows() && counter.paints > painted_before; }))
    return fail("the grid never showed the opened log");
  const qint64 open_ms = t.elapsed();
  std::printf("opened (outcome %d, %d rows): read in %lld ms, first painted list after %lld ms "
              "(target 1000)\n",
              int(outcome), logs.list.rows(), (long long)loaded_ms, (long long)open_ms);

  // 100 entries appended, each until the grid has painted it; the writer's own part apart.
  qint64 worst = 0, total = 0, worst_write = 0, total_write = 0;
  std::vector<qint64> each;
  for (int i = 0; i < 100; ++i) {
    st.log_msg = QStringLiteral("Program OK");
    st.log_rec_type = 2;
    QElapsedTimer e;
    e.start();
    const int rows = logs.list.rows();
    const int paints = counter.paints;
    logs.writer.show_log_entry(st);
    const qint64 written = e.nsecsElapsed();
    if (!logs.writer.last_ok()) {
      std::fprintf(stderr, "bench_logs: entry %d not stored: %s\n", i, qPrintable(logs.writer.last_error()));
      return 1;
    }
    if (!run_until(app, [&] { return view.rowCount() == rows + 1 && counter.paints > paints; }))
      return fail("the grid never showed an appended entry");
    const qint64 ns = e.nsecsElapsed();
    worst = std::max(worst, ns);
    total += ns;
    worst_write = std::max(worst_write, written);
    total_write += written;
    each.push_back(ns);
  }
  std::sort(each.begin(), each.end());
  std::printf("append: mean %.2f ms, median %.2f ms, slowest %.2f ms an entry (target 5); "
              "the writer alone: mean %.2f ms, slowest %.2f ms\n",
              total / 100 / 1e6, each[50] / 1e6, worst / 1e6, total_write / 100 / 1e6,
              worst_write / 1e6);
  std::printf("log now %lld bytes, %d rows\n", (long long)QFileInfo(path).size(),
              logs.list.rows());
  std::printf("peak memory: %.1f MB (target 100)\n", peak_kb() / 1024.0);
  std::printf("panel: %s\n", qPrintable(QString(logs.panel.caption).replace('\r', " | ")));
  return 0;
}
