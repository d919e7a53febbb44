// clinic-explorer: random, seeded clinic sequences against the simulated interface, with the
// program's invariants checked after every event. See the README ("Exploring clinic sequences").
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <set>

#include "driver.h"
#include "exploration.h"

namespace {

const char* kHelp = R"(clinic-explorer --seed N --events M [--families LIST] [options]
clinic-explorer --replay FILE... [options]

Starts the real application (offscreen, or under the display that QT_QPA_PLATFORM names) against
interface-sim, in a data folder of its own, and plays a seeded sequence of clinic events. After
every event it checks:
  1 the program runs, and no sanitizer has reported;
  2 the panel shows as the implant's what a fresh read of the image of the implant in hand shows,
    unless the window says the values are not confirmed or that edits wait ("  *");
  3 every programming and urgent set the implant took has one entry in its own log, never more
    (an urgent set no reply identified when sent: one entry, after a note saying so, in the log
    of the implant a later read identified), and no log is in another implant's file;
  4 no question box closes without an answer (Urgent may end boxes as Cancel);
  5 no picker stays open across a change of implant, and the values chosen and programmed are
    what the implant holds;
  6 no implant in hand runs a test or temporary pacing without the program saying so;
  7 a click on Urgent puts an urgent set on the wire within a bound.
On a break it prints the seed and the events shrunk to a short sequence that still breaks it,
writes that sequence where --out says (a file --replay plays) and exits 1.

Families (--families a,b,...; all by default): ui pickers boxes wand urgent faults implants life

Options:
  --work DIR            where the runs' folders go (default: a new folder in the temporary folder)
  --out FILE            the replay file of a break (default: DIR/seed-N.events)
  --shrink-seconds S    time given to shrinking (default 900; 0: no shrinking)
  --leave-out LIST      generated events starting with one of these (comma-separated, e.g.
                        "sim link-trouble") are drawn again: a known fault left out
  --keep                keep the work folder
  --verbose             every event and what it did, on standard error
)";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--child") == 0) return explorer::run_driver(argc, argv);

  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  args.removeFirst();
  explorer::Options o;
  o.bin = QCoreApplication::applicationDirPath();
  std::uint64_t seed = 1;
  int events = 200;
  int shrink_seconds = 900;
  bool keep = false;
  bool seeded = false;
  QString out;
  QStringList replays;
  std::set<std::string> families;
  for (int i = 0; i < args.size(); ++i) {
    const QString a = args[i];
    const QString v = args.value(i + 1);
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--seed") {
      seed = v.toULongLong();
      seeded = true;
      ++i;
    } else if (a == "--events") {
      events = v.toInt();
      ++i;
    } else if (a == "--families") {
      for (const QString& f : v.split(',', Qt::SkipEmptyParts)) {
        const auto& all = explorer::event_families();
        if (std::find(all.begin(), all.end(), f.toStdString()) == all.end()) {
          std::fprintf(stderr, "clinic-explorer: no family %s\n", qPrintable(f));
          return 2;
        }
        families.insert(f.toStdString());
      }
      ++i;
    } else if (a == "--replay") {
      for (++i; i < args.size() && !args[i].startsWith("--"); ++i) replays << args[i];
      --i;
    } else if (a == "--work") {
      o.work = v;
      ++i;
    } else if (a == "--out") {
      out = v;
      ++i;
    } else if (a == "--shrink-seconds") {
      shrink_seconds = v.toInt();
      ++i;
    } else if (a == "--leave-out") {
      o.leave_out = v.split(',', Qt::SkipEmptyParts);
      ++i;
    } else if (a == "--keep") {
      keep = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else {
      std::fprintf(stderr, "clinic-explorer: unknown argument %s (try --help)\n", qPrintable(a));
      return 2;
    }
  }
  if (!seeded && replays.isEmpty()) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  const bool own_work = o.work.isEmpty();
  if (own_work) o.work = QDir::tempPath() + QStringLiteral("/clinic-explorer-%1").arg(QCoreApplication::applicationPid());
  QDir().mkpath(o.work);

  int rc = 0;
  const auto tell = [](const explorer::Outcome& r) {
    for (const explorer::Break& b : r.breaks)
      std::printf("invariant %d broken after event %zu: %s\n", b.invariant, r.at + 1, qPrintable(b.what));
  };
  for (const QString& file : replays) {
    explorer::Sequence s;
    QString why;
    if (!explorer::read_sequence(file, s, why)) {
      std::fprintf(stderr, "clinic-explorer: %s\n", qPrintable(why));
      return 2;
    }
    const explorer::Outcome r = explorer::play(o, s, QFileInfo(file).baseName());
    if (!r.infra.isEmpty()) {
      std::fprintf(stderr, "clinic-explorer: %s: the run could not start: %s\n", qPrintable(file), qPrintable(r.infra));
      return 2;
    }
    std::printf("%s: %s\n", qPrintable(file), r.broke ? "BROKEN" : "held");
    tell(r);
    if (r.broke) rc = 1;
  }
  if (seeded) {
    explorer::Sequence played;
    const explorer::Outcome r = explorer::explore(o, seed, events, families, played);
    if (!r.infra.isEmpty()) {
      std::fprintf(stderr, "clinic-explorer: the run could not start: %s\n", qPrintable(r.infra));
      return 2;
    }
    std::printf("reached in seed %llu:\n%s\n", (unsigned long long)seed, qPrintable(r.coverage));
    if (!r.broke) {
      std::printf("seed %llu: %d events, every invariant held\n", (unsigned long long)seed, events);
    } else {
      std::printf("seed %llu: ", (unsigned long long)seed);
      tell(r);
      played.events.resize(r.at + 1);
      explorer::Sequence best = played;
      if (shrink_seconds > 0) best = explorer::shrink(o, played, r.breaks.front(), shrink_seconds);
      if (out.isEmpty()) out = o.work + QStringLiteral("/seed-%1.events").arg(seed);
      QString note = QStringLiteral("seed %1, invariant %2: %3").arg(seed).arg(r.breaks.front().invariant).arg(r.breaks.front().what);
      explorer::write_sequence(out, best, note);
      explorer::write_sequence(out + ".whole", played, note + "\nthe whole sequence played, up to the break");
      // A fault at a seam of timing may not show on every replay: how often the short one does.
      int again = 0;
      for (int k = 0; k < 2 && shrink_seconds > 0; ++k)
        again += explorer::play(o, best, QStringLiteral("again-%1").arg(k)).broke;
      if (shrink_seconds > 0) std::printf("the short sequence broke again in %d of 2 replays\n", again);
      std::printf("shortest sequence found (%zu events), replay with --replay %s:\n", best.events.size(), qPrintable(out));
      std::printf("start %d %d\n", best.family, best.serial);
      for (const std::string& e : best.events) std::printf("%s\n", e.c_str());
      rc = 1;
      keep = true;
    }
  }
  if (own_work && !keep) QDir(o.work).removeRecursively();
  return rc;
}
