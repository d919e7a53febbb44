/*
 * Plays event sequences against the program and cuts a failing one down to a short one that fails
 * alike. explore() draws each event from an EventSource fed with the session's current scene,
 * records it in `played` and hands it to Session::step(), whose returned breaks decide whether the
 * run ends. play() runs a fixed Sequence through the same step() in a new session, and shrink()
 * calls it for each candidate. read_sequence() and write_sequence() keep a Sequence as text, one
 * event to a line. Session::open() has to succeed before a step is taken.
 */
#include "exploration.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <set>
#include <cstdio>

namespace explorer {

// `out` is cleared only once the file is open, so a failed read leaves the caller's sequence as it
// was and puts the reason in `why`.
bool read_sequence(const QString& path, Sequence& out, QString& why) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    why = "cannot read " + path;
    return false;
  }
  out = Sequence{};
  while (!f.atEnd()) {
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    // "start 28 4660" gives family 28 and serial 4660. value() yields an empty string for an
    // absent word, so "start 28" gives serial 0.
    if (line.startsWith("start ")) {
      const QStringList w = line.split(' ', Qt::SkipEmptyParts);
      out.family = w.value(1).toInt();
      out.serial = w.value(2).toInt();
      continue;
    }
    if (line.startsWith("pass-over ")) {
      // mid(10) skips "pass-over " with its space: "pass-over 3,7" adds 3 and 7 to the set.
      for (const QString& n : line.mid(10).split(',', Qt::SkipEmptyParts)) out.passed_over.insert(n.trimmed().toInt());
      continue;
    }
    out.events.push_back(line.toStdString());
  }
  return true;
}

// Writes what read_sequence() takes back. The note's lines get a "# " in front, so they are
// skipped on reading and never become events.
bool write_sequence(const QString& path, const Sequence& s, const QString& note) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) return false;
  QTextStream out(&f);
  for (const QString& l : note.split('\n', Qt::SkipEmptyParts)) out << "# " << l << "\n";
  out << "start " << s.family << " " << s.serial << "\n";
  if (!s.passed_over.empty()) {
    QStringList n;
    for (int i : s.passed_over) n << QString::number(i);
    out << "pass-over " << n.join(',') << "\n";
  }
  for (const std::string& e : s.events) out << QString::fromStdString(e) << "\n";
  return true;
}

namespace {

void say(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

// Drops the breaks whose invariant the options or `also` name. play() passes the sequence's own
// set as `also`; explore() filters by the options alone.
std::vector<Break> not_passed_over(const Options& o, std::vector<Break> b, const std::set<int>& also = {}) {
  b.erase(std::remove_if(b.begin(), b.end(),
                         [&](const Break& x) {
                           return o.passed_over.count(x.invariant) > 0 || also.count(x.invariant) > 0;
                         }),
          b.end());
  return b;
}

// `name` picks the session's folder under the work folder, so runs with different names keep their
// data apart.
SessionConfig config_for(const Options& o, const Sequence& s, const QString& name) {
  SessionConfig c;
  c.bin = o.bin;
  c.folder = o.work + "/" + name;
  c.family = s.family;
  c.serial = s.serial;
  c.verbose = o.verbose;
  return c;
}


// What a report shows open: the title, the boxes with their buttons, the other windows, the
// panel's controls not shown black.
QString describe_report(const QJsonObject& r) {
  QStringList open;
  for (const QJsonValue& b : r["boxes"].toArray())
    open << QStringLiteral("box %1 [%2] \"%3\"")
                .arg(b["n"].toInt())
                .arg(b["buttons"].toVariant().toStringList().join("|"), b["text"].toString().replace('\n', ' ').left(120));
  for (const char* k : {"windows", "pickers"})
    for (const QJsonValue& w : r[k].toArray())
      open << QStringLiteral("%1 %2 %3 [%4]")
                  .arg(w["n"].toInt())
                  .arg(w["class"].toString(), w["title"].toString(),
                       w["buttons"].toVariant().toStringList().join('|').replace('\n', ' ').left(160));
  for (const QJsonValue& c : r["panel"].toArray())
    if (c[2].toString() != "black")
      open << QStringLiteral("panel %1 '%2' %3").arg(c[0].toString(), c[1].toString(), c[2].toString());
  QStringList bar;
  for (const QJsonValue& b : r["bar"].toArray()) bar << QString::number(b.toInt());
  return "    title: " + r["title"].toString() + (r["idle"].toBool() ? "" : " (not idle)") +
         (r["busy"].toBool() ? " (busy)" : "") + " [toolbar " + bar.join(' ') + "]" +
         (open.isEmpty() ? QString() : "\n    " + open.join("\n    "));
}
}  // namespace

// Stops at the first event that leaves a break after filtering; `at` is that event's index from 0,
// while the printed numbers count from 1. When the session does not open, no event is played and
// `infra` is what open() made of it.
Outcome play(const Options& o, const Sequence& s, const QString& name) {
  Outcome out;
  Session session(config_for(o, s, name));
  if (!session.open(out.infra)) return out;
  for (std::size_t i = 0; i < s.events.size(); ++i) {
    std::vector<Break> b = not_passed_over(o, session.step(s.events[i]), s.passed_over);
    if (o.verbose) {
      const QJsonObject& r = session.last_report();
      say(QStringLiteral("%1 %2 -> %3").arg(i + 1).arg(QString::fromStdString(s.events[i]), r["did"].toString()));
      say(describe_report(r));
    }
    if (!b.empty()) {
      out.broke = true;
      out.at = i;
      out.breaks = b;
      return out;
    }
  }
  return out;
}

Outcome explore(const Options& o, std::uint64_t seed, int events, const std::set<std::string>& families,
                Sequence& played) {
  Outcome out;
  const std::vector<int>& fam = implant_families();
  played = Sequence{};
  // The seed also picks the implant family: with 22 families, seed 25 gives index 3, family 4.
  played.family = fam[std::size_t(seed % fam.size())];
  played.serial = -1;
  Session session(config_for(o, played, QStringLiteral("seed-%1").arg(seed)));
  if (!session.open(out.infra)) return out;
  EventSource source(seed, families);
  // Every event as it is played, so that a long run can be looked into while it goes on.
  QFile log(o.work + QStringLiteral("/seed-%1.played").arg(seed));
  if (log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    log.write(QStringLiteral("start %1 %2\n").arg(played.family).arg(played.serial).toUtf8());
  QElapsedTimer t;
  t.start();
  std::set<QString> told;
  for (int i = 0; i < events; ++i) {
    std::string e = source.next(session.scene());
    // An event starting with a left-out prefix is drawn again, at most 100 times, so that a source
    // yielding nothing else cannot hang the run; the last draw is then played as it is. Each
    // redraw moves the generator, and any chain or episode under way, one event on.
    for (int k = 0; k < 100 && std::any_of(o.leave_out.begin(), o.leave_out.end(), [&](const QString& p) {
                      return QString::fromStdString(e).startsWith(p);
                    });
         ++k)
      e = source.next(session.scene());
    // Recorded and flushed to the log before the step, so an event that breaks or hangs the
    // program is already in both.
    played.events.push_back(e);
    if (log.isOpen()) {
      log.write(QByteArray::fromStdString(e) + '\n');
      log.flush();
    }
    if (!source.chain_started().empty())
      session.count(QStringLiteral("chain: %1").arg(QString::fromStdString(source.chain_started())));
    std::vector<Break> b = not_passed_over(o, session.step(e));
    if (o.verbose)
      say(QStringLiteral("%1 [%4 ms%5] %2 -> %3")
              .arg(i + 1)
              .arg(QString::fromStdString(e), session.last_report()["did"].toString())
              .arg(t.elapsed())
              .arg(session.last_report()["idle"].toBool() ? "" : ", not idle"));
    if ((i + 1) % 100 == 0)
      say(QStringLiteral("seed %1: %2 events, %3 s").arg(seed).arg(i + 1).arg(t.elapsed() / 1000));
    if (!b.empty()) {
      for (const Break& x : b)
        say(QStringLiteral("seed %1 broke invariant %2 after event %3: %4").arg(seed).arg(x.invariant).arg(i + 1).arg(x.what));
      // What stood before and after the event: a break the shrink cannot make again keeps its evidence.
      if (!out.broke) {
        say(QStringLiteral("  before event %1:\n").arg(i + 1) + describe_report(session.report_before_last()));
        say(QStringLiteral("  after it (did: %1):\n").arg(session.last_report()["did"].toString()) +
            describe_report(session.last_report()));
      }
      // `at` and `breaks` stay those of the first break; with keep_going the later ones go to
      // `later`, once per signature.
      if (o.keep_going && out.broke) {
        // A break that stays (a log short of an entry) is told once.
        for (const Break& x : b)
          if (told.insert(signature(x)).second)
            out.later << QStringLiteral("after event %1: invariant %2: %3").arg(i + 1).arg(x.invariant).arg(x.what);
        continue;
      }
      // The first break's signatures count as told, so a break that persists is not listed again
      // in `later`.
      for (const Break& x : b) told.insert(signature(x));
      out.broke = true;
      out.at = std::size_t(i);
      out.breaks = b;
      if (o.keep_going) continue;
      out.coverage = session.coverage().lines();
      return out;
    }
  }
  out.coverage = session.coverage().lines();
  return out;
}

// Digits go before the cut to 60 characters, so a longer number cannot shift where the text ends:
// "entry 9 lost" and "entry 12 lost" sign alike. The invariant's own number is kept in front.
QString signature(const Break& b) {
  QString t = b.what;
  t.remove(QRegularExpression(QStringLiteral("[0-9]")));
  return QString::number(b.invariant) + ":" + t.left(60);
}

// Returns the shortest sequence found to break alike, or `s` itself if no shorter one did. The
// time limit is checked between replays, so one under way still runs to its end.
Sequence shrink(const Options& o, const Sequence& s, const Break& broken, int seconds) {
  QElapsedTimer t;
  t.start();
  int tries = 0;
  const QString wanted = signature(broken);
  // The same break: the same invariant, told alike (numbers aside).
  const auto breaks = [&](const Sequence& c) {
    const Outcome r = play(o, c, QStringLiteral("shrink-%1").arg(++tries));
    // play() ends at its first break, so a candidate that breaks differently earlier on counts as
    // not breaking.
    for (const Break& b : r.breaks)
      if (signature(b) == wanted) return true;
    return false;
  };
  Sequence best = s;
  // The faults are at seams: most need only the last few events from a fresh start.
  for (std::size_t n = 1; n < best.events.size() && t.elapsed() < seconds * 1000LL; n *= 2) {
    // Tails of 1, 2, 4, 8 events and so on: for 10 events the last try is 8. Copying `best` keeps
    // the family, serial and passed-over set.
    Sequence tail = best;
    tail.events.assign(best.events.end() - std::ptrdiff_t(n), best.events.end());
    if (breaks(tail)) {
      best = tail;
      break;
    }
  }
  // Then plain delta debugging: drop chunks while it still breaks.
  std::size_t chunks = 2;
  while (best.events.size() > 1 && t.elapsed() < seconds * 1000LL) {
    // Rounded up, so the last chunk may be short: 10 events in 4 chunks give size 3, starting at
    // 0, 3, 6 and 9, the last holding one event. Hence the std::min in the erase.
    const std::size_t size = (best.events.size() + chunks - 1) / chunks;
    bool dropped = false;
    for (std::size_t start = 0; start < best.events.size() && t.elapsed() < seconds * 1000LL; start += size) {
      Sequence c = best;
      c.events.erase(c.events.begin() + std::ptrdiff_t(start),
                     c.events.begin() + std::ptrdiff_t(std::min(start + size, c.events.size())));
      if (!c.events.empty() && breaks(c)) {
        best = c;
        dropped = true;
        // One chunk fewer keeps the size about the same: 8 events in 4 chunks lose 2, leaving 6 in
        // 3 chunks. The pass then starts over from the front, as an event needed before may now be
        // droppable.
        chunks = std::max<std::size_t>(chunks - 1, 2);
        break;
      }
    }
    if (!dropped) {
      // At size 1 each event was tried alone, time allowing, so no finer split is left. Otherwise
      // the chunks double, at most to one per event.
      if (size == 1) break;
      chunks = std::min(chunks * 2, best.events.size());
    }
  }
  say(QStringLiteral("shrunk to %1 events in %2 replays, %3 s").arg(best.events.size()).arg(tries).arg(t.elapsed() / 1000));
  return best;
}

}  // namespace explorer
