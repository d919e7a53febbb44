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

// The text goes out through fputs, not as a printf format, so a percent sign in it needs no
// doubling. It is one raw string: a closing parenthesis directly followed by a double quote ends
// it, so no line of the help may hold that pair. Nothing ties it to the argument loop in main: a
// new option needs its lines here and its branch there.
const char* kHelp = R"(clinic-explorer --seed N --events M [--families LIST] [options]
clinic-explorer --replay FILE... [options]

Starts the real application (offscreen, or under the display that QT_QPA_PLATFORM names) against
interface-sim, in a data folder of its own, and plays a seeded sequence of clinic events. After
every event it checks:
  1 the program runs, and no sanitizer has reported;
  2 the panel shows as the implant's what a fresh read of the image of the implant in hand shows,
    unless the window says the values are not confirmed; with edits waiting ("  *"), the values
    it shows black (not pending); never the values of an implant in hand after the last urgent
    set went to another (the run says so, loudly, when its reference program cannot start; it
    counts the panels it checked and those it skipped, by why);
  3 every programming, urgent set and test step an implant took has one entry in its own log,
    never more and (once no box or link waits) never fewer, or is owed on disk as unconfirmed;
    an urgent set is filed in an implant's log only when that implant took it, or on evidence:
    its address, the identifications right before and right after an unaddressed set (nothing
    between, no restart) named the implant, or the clinician said Yes to a box naming it (for
    every set it lists); never by a guess (the implant named before it, the next one read: an
    identification after a set says who is under the wand now, not who took it); no slack
    for a set the program saw accepted (a kill forgives only what it could not have known: a
    reply not yet out, or out with no later request of the program); no log says a test was
    replaced by an urgent set its implant never took; no log is in another implant's file;
  4 no question box closes without an answer (Urgent may end a Retry box as Cancel, and a press
    on Urgent the question its own urgent call asked, to ask for the call again), Urgent's own
    click included; a reset's question ended once another implant is in hand is told, once the
    boxes above it are answered;
  5 no picker stays open across a change of implant, and the values chosen and programmed are
    what the implant holds; Cancel pressed while Program is on the wire leaves no value offered
    as a change once the implant has taken the set;
  6 every implant the simulator holds that is on a threshold test's values (a step, no End since),
    under the interface's running test or on temporary pacing is owed an end the program shows now
    (the implant in hand) or keeps in its data folder for after a restart;
  7 a click on Urgent puts an urgent set on the wire within a bound, whatever the program does;
    one that met a lost link is on the wire once Retry has found the interface;
  8 a value the clinician programmed (an urgent set too) stays until the clinician programs
    another: no End takes it back;
  9 a page printed or a document saved names the implant its window was opened for;
 10 one press, one command: quick clicks on Program (on Urgent) while its command is on the wire
    send one programming (one urgent set); a press with edits waiting ends in a programming, a
    refusal or a box;
 11 the program closes without its question only when nothing is unsaved (the implant in hand,
    read since it started, has its report saved, with the values it holds: a report saved before
    an urgent set or a reset changed them does not count; no edit waits);
 12 every open dialog follows the implant in hand: OK on an options dialog left as it opened makes
    nothing pending;
 13 after an End (or a read that settles the End owed), the implant holds its image from before
    the test, except the fields programmed since: nothing a step set is left;
 14 a confirmed change that is not a programming (the statistics reset, the pacemaker reset) is
    taken only by the implant in hand when its question was asked;
 15 a saved document (the report, the follow-up sheet, read by pdftotext) shows the values the
    implant holds (read fresh from its image), a value on a test's step named as the test's and
    never shown as programmed (a value named in a sentence beside its value before the test is
    one value, the test's; the page says "TEST NOT ENDED" where it shows the value before);
 16 typed patient data is never dropped at the close without a question naming its implant;
 17 once the implant under the wand has refused a request as another's (at any refusal point), or
    an identification named another implant than the one in hand, no recording file grows (the
    threshold test's too) unless a question names its implant (until an implant is read again,
    or the implant in hand is named under the wand or takes a request addressed to it);
 18 an urgent set (the program's, or the interface's that the program heard) leaves no temporary
    pacing and no threshold test of the interface running unless the clinician started it again:
    the program sends its end;
 19 a reply the interface sent whole and in time is never taken for a lost link ("Interface
    connection lost", the port closed);
 20 after a set the implant in hand took (urgent, the interface's key, a reset) whose read failed,
    the panel shows nothing black and enabled, as the implant's, that the implant does not hold,
    unless the window says the values are not confirmed;
 21 a value shown "---" that a rule pairs with a new value (the amplitude-energy rule's pairs too):
    Program says which choices went unchecked before it sends (no programming at the press itself);
 22 no set goes out on an answer to a question asked before a set the implant took since (an
    urgent set by either path, a reset): a Yes given over a later set is void;
 23 every urgent set and reset an implant took has a record in its own log or owed on disk,
    across a kill (the program's own urgent set is owed before it goes out: a kill forgives none);
 24 patient data shown for an implant (the title once no box or command stands over it, a saved
    report or sheet) is that implant's: nothing typed for another implant only (an unknown
    model's by its identification as read), unless typed into that document's own window;
    a viewed log's data is that log's (its statistics entry opened shows its statistics, not a
    box that the window shows the implant in hand);
 25 an open document saved or printed after its implant took a change (a step, an End, an urgent
    set, a reset) says what the implant holds then, as 15 holds it;
 26 after each step of a threshold test that programs the implant, the implant holds every value
    of the test's row as the row shows it (read fresh from its image: a switch such as 3.5 V too);
 27 a value of a dual-chamber image no list holds (shown "---") keeps its bits through every
    command that does not choose it (a programming of other values, a mode change, a test's step
    and its End), and a basic rate not read keeps the interval its count stands for (by the
    explorer's own reading of the image's layout);
 28 every panel control of every family shows a value the implant does not hold (a change
    waiting) blue, never black, and the implant's value never blue;
 29 a picker opened from the panel marks as the implant's the value a fresh read of the implant
    shows for its control (OFF when off);
 30 a lead impedance measured is the one a fresh program, with nothing pending, measures for the
    same implant.
On a break it prints the seed and the events shrunk to a short sequence that still breaks it,
writes that sequence where --out says (a file --replay plays) and exits 1. A seeded run ends with
what it reached, counted (commands, test steps and Ends, pacing, prints, obligations, ...).

Families (--families a,b,...; all by default): ui pickers boxes wand urgent faults implants life
  tests (a threshold test by name: Start, Next, End, its window closed), pacing (temporary
  pacing), stats (the statistics read, reset, printed), docs (the report and sheet typed into,
  saved and printed; logs and recordings opened), inside (a simulator line armed on a request
  code, or a click, a key or a kill once the simulator has received it), down (an interface event
  while the program is down, a start on records an earlier build wrote), clicks (double and
  triple clicks), image (an image element of the implant under the wand set as no programming
  set it: a mode, AV delay steps, a switch bit, a code no list holds). Now and then tests,
  pacing, stats and docs play a whole task instead of one event: the implant read, then every
  step of the task, with nothing else drawn in between; and now and then a family plays a chain
  of events one step away from a fault found before (a wand move and a lost read around one
  urgent set, the other urgent path, a kill inside a command, a box while a command is on the
  wire, Cancel during Program, a reset confirmed after another implant came, ...).

Event lines beyond the window's own (tool N, cmd N, panel N, win N M, box N, key escape|enter):
  bar N [C]             the toolbar's button N (1..20), clicked C times (2, 3: quick clicks)
  act CAPTION           the menu entry with this caption
  push CLASS CAPTION    the button with this caption in the open window of this class (* any)
  shut CLASS            the open window of this class closed by its title bar
  type CLASS N TEXT     TEXT typed into the N-th field of the open window of this class
  ctl NAME              the panel's control of this name
  logrow N [C]          the N-th row of the main window's log grid, clicked C times (2: opened)
  pick N                the N-th button of the picker opened last
  sim LINE              a line to interface-sim (see its --help; "when CODE LINE" arms one)
  down LINE             the program killed, LINE to interface-sim, the program started again
  during CODE A | B     A, then B as soon as interface-sim has received a request CODE (the
                        implant has acted on it); B "kill": the program killed then and started
                        again, "kill held": the same with that request's reply held back until
                        after the kill
  restart-old V         the program killed, the records of its Owed folder rewritten in the
                        layout version V (1, 2) an earlier build wrote, the program started again
A line "pass-over N,..." in a replay file passes over breaks of these invariants in that file
alone: a fault not yet mended (its own sequence in unsettled/) that the sequence meets on its way.
Events reach only what a person can: "win" and "shut" aimed at a window below a box or dialog
do nothing. A print dialog is answered by "win" as Cancel, onto a PDF file that exists (the
toolkit may ask about overwriting it) or by its file chooser; a file dialog as Cancel, with a
scratch name or with a real log or recording of the run's data folder.

Options:
  --work DIR            where the runs' folders go (default: a new folder in the temporary folder);
                        a seeded run writes each event as it plays it to DIR/seed-N.played
  --out FILE            the replay file of a break (default: DIR/seed-N.events)
  --shrink-seconds S    time given to shrinking (default 900; 0: no shrinking)
  --leave-out LIST      generated events starting with one of these (comma-separated, e.g.
                        "sim link-trouble") are drawn again: a known fault left out
  --pass-over LIST      breaks of these invariants (comma-separated numbers) are not told and stop
                        nothing: a fault found and not yet mended, passed over to reach another
  --shrink-replays      a replayed sequence that breaks is shrunk too (to --out, or FILE.short)
  --keep-going          a seeded run goes on past a break to its last event (the first break is
                        told and shrunk, the later ones listed)
  --keep                keep the work folder
  --verbose             every event and what it did, on standard error
)";

}  // namespace

// The exit status is what a calling script goes by: 0 when every sequence played held (or help was
// asked for), 1 when at least one broke, 2 when an argument was wrong, a replay file could not be
// read or a run could not start. The work goes in a fixed order: arguments, work folder, the
// replay files, then the seeded run, and last the removal of the folder.
int main(int argc, char** argv) {
  // The same executable serves as the driver process. The switch is looked for at every position
  // and before the QCoreApplication below exists, so a child hands its untouched argc and argv to
  // run_driver and creates none of the parent's objects.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--child") == 0) return explorer::run_driver(argc, argv);

  // The application object must exist before applicationDirPath and applicationPid are used below.
  // arguments() has the program's own name first, which is why the first entry is dropped before
  // the loop.
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  args.removeFirst();
  explorer::Options o;
  o.bin = QCoreApplication::applicationDirPath();
  // These defaults count only once --seed is given: seed 1 is not played by itself, and --events
  // alone starts nothing.
  std::uint64_t seed = 1;
  int events = 200;
  int shrink_seconds = 900;
  bool keep = false;
  // Set by --seed alone. It is kept apart from the seed's value because every number, 0 and 1 too,
  // is a seed that can be asked for.
  bool seeded = false;
  bool shrink_replays = false;
  QString out;
  QStringList replays;
  std::set<std::string> families;
  // An index is used, not a range loop, because an option that takes a value steps over it with
  // its own ++i. A branch that forgot this step would have its value read as the next argument and
  // refused as unknown. Arguments act in the order given, so --help returns at once, whatever
  // follows it.
  for (int i = 0; i < args.size(); ++i) {
    const QString a = args[i];
    // value() gives an empty string past the end of the list, where operator[] must not be used;
    // so the next argument can be fetched here before it is known whether this option takes one.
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
      // Each name is checked against event_families() before anything is played, so a misspelt
      // family ends the program with 2 and is not silently left out of the draw. The names gather
      // in a set: a repeated name counts once, and a second --families adds to the first. Without
      // the option the set reaches explore empty.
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
      // Takes every argument up to the next one that starts with two dashes, so a single-dash
      // argument such as -h among them counts as a file name.
      for (++i; i < args.size() && !args[i].startsWith("--"); ++i) replays << args[i];
      // The inner loop stops on the next option, and the outer loop's own ++i would jump over it.
      // With "--replay a b --keep", i stops at 3 and goes back to 2, so that the outer loop comes
      // to 3 and reads --keep.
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
      // A second --leave-out replaces the first list, unlike --pass-over below, whose numbers add
      // up over repeated options.
      o.leave_out = v.split(',', Qt::SkipEmptyParts);
      ++i;
    } else if (a == "--pass-over") {
      for (const QString& n : v.split(',', Qt::SkipEmptyParts)) o.passed_over.insert(n.toInt());
      ++i;
    } else if (a == "--shrink-replays") {
      shrink_replays = true;
    } else if (a == "--keep-going") {
      o.keep_going = true;
    } else if (a == "--keep") {
      keep = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else {
      std::fprintf(stderr, "clinic-explorer: unknown argument %s (try --help)\n", qPrintable(a));
      return 2;
    }
  }
  // Help asked for goes to standard output with status 0; the same text for a call that names
  // nothing to play goes to standard error with status 2.
  if (!seeded && replays.isEmpty()) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  // Must be noted before o.work is filled in on the next line: from then on, a folder named by the
  // user and one made here look the same, and only the latter may be removed at the end.
  const bool own_work = o.work.isEmpty();
  // The process number in the name keeps explorers running at the same time out of each other's
  // folders.
  if (own_work) o.work = QDir::tempPath() + QStringLiteral("/clinic-explorer-%1").arg(QCoreApplication::applicationPid());
  // mkpath makes the missing parents too and is content with a folder that already exists, so
  // --work may name one from an earlier run.
  QDir().mkpath(o.work);

  // Goes to 1 at the first break and is not set back, so one broken replay among several that held
  // still shows in the exit status.
  int rc = 0;
  // r.at counts events from 0 and people count from 1: a break at r.at 4 is told as "after event
  // 5". One event can break several invariants, and each gets its own line. Both the replays and
  // the seeded run report through this.
  const auto tell = [](const explorer::Outcome& r) {
    for (const explorer::Break& b : r.breaks)
      std::printf("invariant %d broken after event %zu: %s\n", b.invariant, r.at + 1, qPrintable(b.what));
  };
  // Replays and a seeded run can be asked for in one call; the files are played first, in the
  // order given. A file that cannot be read ends the whole program, and the files after it are not
  // played.
  for (const QString& file : replays) {
    explorer::Sequence s;
    QString why;
    if (!explorer::read_sequence(file, s, why)) {
      std::fprintf(stderr, "clinic-explorer: %s\n", qPrintable(why));
      return 2;
    }
    // The run is named after the file: baseName() stops at the first dot, so "seed-7.events.short"
    // gives "seed-7".
    const explorer::Outcome r = explorer::play(o, s, QFileInfo(file).baseName());
    // A run that could not start says nothing about the invariants, so this must come before
    // "held" or "BROKEN" is printed; otherwise a missing start could be told as a sequence that
    // held.
    if (!r.infra.isEmpty()) {
      std::fprintf(stderr, "clinic-explorer: %s: the run could not start: %s\n", qPrintable(file), qPrintable(r.infra));
      return 2;
    }
    std::printf("%s: %s\n", qPrintable(file), r.broke ? "BROKEN" : "held");
    tell(r);
    if (r.broke) rc = 1;
    if (r.broke && shrink_replays) {
      // A sequence written by hand or kept whole, made as short as it still breaks.
      s.events.resize(r.at + 1);
      // Shrinking aims at the first break of the event, even when that event broke several
      // invariants. The events after the break were cut off just before, so no time goes into
      // trying them.
      const explorer::Sequence best = explorer::shrink(o, s, r.breaks.front(), shrink_seconds);
      // Without --out every replay file gets a ".short" beside it, and the file itself stays as it
      // was. With --out the same path is used for each replay that is shrunk.
      const QString to = out.isEmpty() ? file + ".short" : out;
      explorer::write_sequence(to, best, QStringLiteral("%1, shrunk; invariant %2: %3")
                                             .arg(QFileInfo(file).fileName()).arg(r.breaks.front().invariant)
                                             .arg(r.breaks.front().what));
      std::printf("shrunk to %zu events: %s\n", best.events.size(), qPrintable(to));
    }
  }
  if (seeded) {
    explorer::Sequence played;
    // explore fills played with the events as they were drawn; everything below that cuts, shrinks
    // or writes a sequence starts from it. r.at is an index into its events.
    const explorer::Outcome r = explorer::explore(o, seed, events, families, played);
    if (!r.infra.isEmpty()) {
      std::fprintf(stderr, "clinic-explorer: the run could not start: %s\n", qPrintable(r.infra));
      return 2;
    }
    // Printed for a run that held as well as for one that broke: what was reached tells how much
    // "held" is worth. The cast makes the seed fit %llu on platforms where std::uint64_t is
    // another type of the same size.
    std::printf("reached in seed %llu:\n%s\n", (unsigned long long)seed, qPrintable(r.coverage));
    // Out before shrinking starts: a run ended from outside while it shrinks still says it.
    std::fflush(stdout);
    if (!r.broke) {
      std::printf("seed %llu: %d events, every invariant held\n", (unsigned long long)seed, events);
    } else {
      // Ends without a newline on purpose of layout: tell's first line completes it, and any
      // further break of the same event stands on a line of its own.
      std::printf("seed %llu: ", (unsigned long long)seed);
      tell(r);
      // r.later holds the breaks told after the first one, which a run has when it goes on past a
      // break. They are only listed: shrinking and the replay file below are for the first.
      for (const QString& l : r.later) std::printf("  later, %s\n", qPrintable(l));
      // Gone on past the break: every event played, so that a later break can be cut out of it.
      if (!r.later.isEmpty())
        explorer::write_sequence((out.isEmpty() ? o.work + QStringLiteral("/seed-%1.events").arg(seed) : out) + ".all",
                                 played, QStringLiteral("seed %1: every event played (breaks after the first too)").arg(seed));
      // The events up to and including the breaking one stay: with r.at 4, five of them. This must
      // come after the ".all" file is written, which needs the events beyond the break, and before
      // shrinking, which starts from what is left.
      played.events.resize(r.at + 1);
      // With --shrink-seconds 0 this copy stays as it is, and the replay file then holds the whole
      // sequence up to the break.
      explorer::Sequence best = played;
      if (shrink_seconds > 0) best = explorer::shrink(o, played, r.breaks.front(), shrink_seconds);
      // The default is put into out only now, but the ".all" name above was built from the same
      // default, so the three files of a break stand together: the short one, ".whole" and, after
      // later breaks, ".all".
      if (out.isEmpty()) out = o.work + QStringLiteral("/seed-%1.events").arg(seed);
      QString note = QStringLiteral("seed %1, invariant %2: %3").arg(seed).arg(r.breaks.front().invariant).arg(r.breaks.front().what);
      explorer::write_sequence(out, best, note);
      explorer::write_sequence(out + ".whole", played, note + "\nthe whole sequence played, up to the break");
      // A fault at a seam of timing may not show on every replay: how often the short one does.
      int again = 0;
      // The bool broke adds 0 or 1. Only that is looked at, not which invariant broke, so a replay
      // that breaks another one counts too. Without shrinking the loop does not run and the line
      // about it is left out.
      for (int k = 0; k < 2 && shrink_seconds > 0; ++k)
        again += explorer::play(o, best, QStringLiteral("again-%1").arg(k)).broke;
      if (shrink_seconds > 0) std::printf("the short sequence broke again in %d of 2 replays\n", again);
      std::printf("shortest sequence found (%zu events), replay with --replay %s:\n", best.events.size(), qPrintable(out));
      // The shortest sequence is also printed in full, so it can be read from the run's output
      // alone: first the start line with the family and serial number it begins with, then one
      // event on each line.
      std::printf("start %d %d\n", best.family, best.serial);
      for (const std::string& e : best.events) std::printf("%s\n", e.c_str());
      rc = 1;
      // By default the replay files just written lie in the work folder, and the removal below
      // would take them along.
      keep = true;
    }
  }
  // Only a folder made by this call is removed, and only after a seeded run without a break or a
  // call with replays alone. A folder given with --work stays, with or without --keep.
  if (own_work && !keep) QDir(o.work).removeRecursively();
  return rc;
}
