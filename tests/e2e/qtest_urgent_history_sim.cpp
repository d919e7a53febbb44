// Every urgent set, by the toolbar's Urgent or by the interface's own urgent key, is one event in
// the history of the implant that took it, through the real main window and its real boxes
// against the simulated interface, one table:
//   {the toolbar's Urgent, the interface's key}
//   x {nothing between; a question standing (the close's "Do you want to save parameters ?",
//      Program's "Program anyway?", Program's "... Interrogate?", a read's "Did this pacemaker ...
//      take it?"); an earlier read's box left open; inside another command (Program on the wire);
//      a threshold test running}
//   x {the wand still; moved to another implant of the family before the set; right after it;
//      while the key's read is held; for the key with nothing between, inside its read right after
//      the identification that follows a refusal; for the key with a test running, after the
//      test's end that follows its set (its identification named the implant that took it); for
//      the key with a test running, as the test's end asks which implant is there, its answer
//      short (it names nobody)}
//   x families {5, 12, 24, 28}
// and, for the toolbar's Urgent with nothing between, the set's own answer lost (the wand still,
// moved before the set, right after it) or late past the wait (moved before the set): the error
// entry goes under an implant only when the question asked again at once names the one named
// before the set;
// and a second table for a death between the set and the read after it (the program killed and
// started again), the interface's key pressed inside the toolbar's urgent call among its rows;
// and the question whether the implant read took a set, answered Yes after the interface's key
// set was heard above it: it files only the sets it named.
// The set is filed under an implant only on evidence: for the toolbar's Urgent the implant named
// right before the set and right after it, the same; for the interface's key the read that follows
// its result with nothing between, naming one implant only. Otherwise it stays owed as not
// confirmed (on disk, in the title), and the read's box asks whether the implant read took it,
// No its default: Enter answers it here. A question whose Yes sends, answered after the set, sends
// nothing and says so.
// Oracles: the simulator's image of each implant and the frames it received in order, each
// command log by the test's own reader, the Owed folder by the test's own reader, and the whole
// text and answer of every box the window showed.
//
// Trimmed, as the program cannot tell them apart: the interface's key with the wand moved right
// after its set and nothing between (its read is the first exchange after the set, as when the
// wand moved before it); the wand moved while a read is held, for the toolbar's Urgent (its read
// is never held) and for the key with nothing between or a test running (nothing holds it);
// the wand moved before the toolbar's set while a threshold test runs (the test's End asks which
// implant is under the wand first, so the move cannot be aimed between the urgent call's question
// and its set); "Program anyway?" on family 5 (no rule of its screens pairs a value it shows as
// "---"); a death with the wand moved (the read after the restart is never evidence, whoever it
// names).

#include <QDateTime>
#include <QElapsedTimer>
#include <QDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "app_on_sim.h"
#include "child_program.h"
#include "owed_end_child.h"
#include "owed_files.h"
#include "picker_steps.h"
#include "threshold/ui/threshold_window.h"
#include "urgent_checks.h"

using namespace e2e;

namespace {

constexpr int kA = 4660;
constexpr int kB = 4661;

enum class Trigger { Click, Key };
enum class Between { Nothing, Close, ProgramAnyway, InterrogateAsked, TakerAsked, BoxOpen, InCommand, TestRunning };
enum class Wand { Still, MovedBefore, MovedAfter, MovedWhileHeld, MovedInRead, MovedAfterTestEnd, MovedAtShortAnswer, MovedAtDroppedAnswer };
// The answer to the toolbar's set: whole, not sent, or sent after the program stopped waiting.
enum class Answer { Whole, Lost, Late };

const char* name_of(Between b) {
  switch (b) {
    case Between::Nothing: return "nothing between";
    case Between::Close: return "the close's question";
    case Between::ProgramAnyway: return "Program anyway?";
    case Between::InterrogateAsked: return "Interrogate?";
    case Between::TakerAsked: return "the taker question";
    case Between::BoxOpen: return "an earlier read's box open";
    case Between::InCommand: return "inside Program";
    case Between::TestRunning: return "a test running";
  }
  return "";
}
const char* name_of(Wand w) {
  switch (w) {
    case Wand::Still: return "wand still";
    case Wand::MovedBefore: return "moved before the set";
    case Wand::MovedAfter: return "moved right after it";
    case Wand::MovedWhileHeld: return "moved during the held read";
    case Wand::MovedInRead: return "moved in its read after a refusal";
    case Wand::MovedAfterTestEnd: return "moved after the test's end";
    case Wand::MovedAtShortAnswer: return "moved as the test's end asked, answered short";
    case Wand::MovedAtDroppedAnswer: return "moved as the test's end asked, not answered";
  }
  return "";
}
const char* name_of(Answer a) {
  switch (a) {
    case Answer::Whole: return "";
    case Answer::Lost: return ", its answer lost";
    case Answer::Late: return ", its answer late";
  }
  return "";
}

const QString kUrgentOk = QStringLiteral("Urgent Programming OK");
const QString kUrgentUnknown = QStringLiteral("Urgent Programming outcome unknown");
const QString kUrgentUnanswered = QStringLiteral("may hold the urgent programming values");
const QString kCloseAsked = QStringLiteral("Do you want to save parameters ?");
const QString kProgramAnyway = QStringLiteral("Program anyway?");
const QString kInterrogateAsked = QStringLiteral("Pacemaker is not Interrogated, Interrogate?");
const QString kTakerAsked = QStringLiteral("Did this pacemaker (serial number");
const QString kReadError = QStringLiteral("Interrogation Error");
const QString kNotSent = QStringLiteral(
    "Programming not sent: Urgent Programming reached the pacemaker under the wand after the question "
    "was asked, so the answer was given over values it may no longer hold. Read the pacemaker to see "
    "what it holds now, then choose again.");
const QString kUnconfirmedMark =
    QStringLiteral(" - a set sent is not confirmed as any pacemaker's, read the pacemaker that took it");

int id_of(int family) { return family == 5 ? 6 : family; }
QString implant(int family, int serial) { return QStringLiteral("%1/%2").arg(id_of(family)).arg(serial); }
std::string line(const char* what, int family, int serial) {
  return std::string(what) + " " + std::to_string(family) + " " + std::to_string(serial);
}

// The unread rate of 12, 24 (element 28 bits 5..0, 63 no entry; element 26 bit 7 ARC off) and 28
// (element 28 bits 6..0): a new upper rate chosen beside it goes unchecked and Program asks.
std::vector<Bits> unread_rate(int family) {
  if (family == 28) return {{19, 0x03, 124}, {28, 0x80, 127}};
  return {{19, 0x03, 0x7C}, {26, 0x7F, 0}, {28, 0xC0, 63}};
}

// An urgent set some implant under the wand took before the program last ended, which no read
// confirmed the taker of, as the Owed folder keeps it (the test's own writer of the layout).
QByteArray earlier_unconfirmed_set(int id, int serial, qint64 at_ms) {
  QByteArray b("OWED", 4);
  const auto u8 = [&](int v) { b.append(char(v & 0xFF)); };
  const auto u16 = [&](int v) {
    u8(v);
    u8(v >> 8);
  };
  u8(4);      // layout
  u8(0);      // no implant: the entries no reply identified
  u8(0);
  u16(0);
  u8(0);      // no End
  u8(0);      // no pacing
  u16(1);     // one entry
  u8(0);      // not an error
  u8(1);      // a set no read confirmed the taker of
  u8(3);      // kind
  for (int k = 0; k < 8; ++k) u8(int((quint64(at_ms) >> (8 * k)) & 0xFF));
  u8(1);      // named when sent
  u8(id);
  u8(serial >> 8);
  u8(serial & 0xFF);
  const QByteArray text = kUrgentOk.toUtf8();
  u16(int(text.size()));
  b.append(text);
  return b;
}

// Answers the real boxes from a timer, by their text, as a clinician would: a box whose text holds
// a rule's part gets that rule's answer (1 the first button, 2 the second, 3 Enter), unless the
// rule is held; a held box stands until released. Records every box's whole text and answer.
class Clinician {
 public:
  explicit Clinician(AppOnSim& a) : shown_(a.app().message_box_window()) {
    qApp->installEventFilter(&texts_);
    timer_.setInterval(30);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start();
  }
  ~Clinician() { qApp->removeEventFilter(&texts_); }
  void rule(const QString& part, int answer, bool held = false) { rules_.push_back({part, answer, held}); }
  void release(const QString& part) {
    for (Rule& r : rules_)
      if (r.part == part) r.held = false;
  }
  // The box on top now whose text holds `part`, if any.
  MessageBoxDialog* standing(const QString& part) const {
    MessageBoxDialog* d = shown_.visible() ? shown_.current() : nullptr;
    return d && d->text_label()->text().contains(part) ? d : nullptr;
  }
  bool any_box() const { return shown_.visible(); }
  // Runs at every tick before the boxes are answered (never waits).
  std::function<void()> step;
  // The answers of the boxes whose text holds `part`, in order.
  std::vector<int> answers_of(const QString& part) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < texts_.hidden.size(); ++i)
      if (texts_.hidden[i].first.contains(part)) out.push_back(texts_.hidden[i].second);
    return out;
  }
  QStringList shown() const { return texts_.texts; }

 private:
  struct Rule {
    QString part;
    int answer;
    bool held;
  };
  struct Shown : QObject {
    QStringList texts;
    std::vector<std::pair<QString, int>> hidden;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (auto* d = qobject_cast<MessageBoxDialog*>(o)) {
        if (e->type() == QEvent::Show) texts << d->text_label()->text();
        if (e->type() == QEvent::Hide) hidden.emplace_back(d->text_label()->text(), d->answer());
      }
      return false;
    }
  };
  void tick() {
    if (step) step();
    MessageBoxDialog* d = shown_.visible() ? shown_.current() : nullptr;
    // A box no rule answers, or one held past the loaded-machine bounds, goes unanswered, so
    // that the test ends and says what stood.
    if (d != standing_) {
      standing_ = d;
      since_.start();
    }
    if (d && since_.elapsed() > 2 * kLoadedWaitMs) {
      gave_up << d->text_label()->text();
      d->reject();
      return;
    }
    if (!d || d == answering_) return;
    for (const Rule& r : rules_) {
      if (!d->text_label()->text().contains(r.part)) continue;
      if (r.held) return;
      answering_ = d;
      QPointer<MessageBoxDialog> box = d;
      const int answer = r.answer;
      // From a timer of its own: the answer's code may open the next box inside this call.
      QTimer::singleShot(0, d, [this, box, answer] {
        answering_ = nullptr;
        if (!box || !box->isVisible()) return;
        if (answer == 3) {
          QTest::keyClick(box, Qt::Key_Return);
          return;
        }
        click(box->findChild<QPushButton*>(answer == 1 ? QStringLiteral("Cretry") : QStringLiteral("Ccncl")));
      });
      return;
    }
  }
  MessageBoxWindow& shown_;
  Shown texts_;
  QTimer timer_;
  std::vector<Rule> rules_;
  QPointer<MessageBoxDialog> answering_;
  QPointer<MessageBoxDialog> standing_;
  QElapsedTimer since_;

 public:
  // The boxes that stood past the bound.
  QStringList gave_up;
};

// A program on the real boxes over A of `family`, in a data folder of its own whose Owed folder
// holds an earlier urgent set A took an hour ago that no read confirmed: the start's boxes are
// answered OK, and every question whether the implant read took a set stands for the test to
// answer.
class EarlierSetOwedRun {
 public:
  explicit EarlierSetOwedRun(int family)
      : owed_(data_.valid() &&
              put_owed_file(QStringLiteral("unidentified.owe"),
                            earlier_unconfirmed_set(id_of(family), kA,
                                                    QDateTime::currentDateTime().addSecs(-3600).toMSecsSinceEpoch()))),
        a(family, kA, /*real_boxes=*/true),
        c(a) {
    c.rule(QStringLiteral("Interface not Found"), 1);
    c.rule(QStringLiteral("When the program last ended"), 1);
    c.rule(kTakerAsked, 3, true);
  }
  // The set owed in the data folder, and the program started.
  bool started() { return owed_ && a.started(); }

 private:
  ScopedDataFolder data_;
  bool owed_;

 public:
  AppOnSim a;
  Clinician c;
};

// A table of one row per family, its column "family".
void a_row_per_family() {
  QTest::addColumn<int>("family");
  for (int family : {5, 12, 24, 28}) QTest::addRow("%d", family) << family;
}

// Each implant's image as the simulator holds it: `serial` brought under the wand as it is, then
// `back` put back.
std::vector<int> image_of(RunningSim& sim, int family, int serial, int back) {
  if (!control(sim, line("swap-kept", family, serial))) return {};
  const std::vector<int> image = sim_image(sim);
  control(sim, line("swap-kept", family, back));
  return image;
}

// The urgent entries of the Owed folder (all in the file of entries no reply identified).
OwedFile owed_entries() {
  for (const auto& [name, file] : owed_folder())
    if (!file.urgent.isEmpty()) return file;
  return {};
}

struct Row {
  Trigger trigger;
  Between between;
  Wand wand;
  int family;
  Answer answer = Answer::Whole;
};

}  // namespace

Q_DECLARE_METATYPE(Row)

class UrgentHistory : public QObject {
  Q_OBJECT

 private slots:
  void oneHistoryPerImplant_data() {
    QTest::addColumn<Row>("row");
    const Between all[] = {Between::Nothing,  Between::Close,   Between::ProgramAnyway, Between::InterrogateAsked,
                           Between::TakerAsked, Between::BoxOpen, Between::InCommand,     Between::TestRunning};
    for (int family : {5, 12, 24, 28})
      for (Trigger t : {Trigger::Click, Trigger::Key})
        for (Between b : all)
          for (Wand w : {Wand::Still, Wand::MovedBefore, Wand::MovedAfter, Wand::MovedWhileHeld, Wand::MovedInRead,
                         Wand::MovedAfterTestEnd, Wand::MovedAtShortAnswer, Wand::MovedAtDroppedAnswer}) {
            const bool key = t == Trigger::Key;
            if (w == Wand::MovedInRead && !(key && b == Between::Nothing)) continue;
            // The test's end asks which implant is under the wand and sends the end before the
            // key's read; on 5 the end is left owed, and nothing is sent before the read.
            if ((w == Wand::MovedAfterTestEnd || w == Wand::MovedAtShortAnswer || w == Wand::MovedAtDroppedAnswer) &&
                !(key && b == Between::TestRunning && family != 5))
              continue;
            const bool held = key && b != Between::Nothing && b != Between::TestRunning;
            if (w == Wand::MovedWhileHeld && !held) continue;
            if (key && w == Wand::MovedAfter) continue;
            if (!key && b == Between::TestRunning && w == Wand::MovedBefore) continue;
            if (b == Between::ProgramAnyway && family == 5) continue;
            QTest::addRow("%d, %s, %s, %s", family, key ? "interface key" : "toolbar", name_of(b), name_of(w))
                << Row{t, b, w, family};
          }
    // The toolbar's set whose answer does not come whole; late only with the wand moved before
    // it (with the wand still, whether the question after it is answered in time is the load's).
    for (int family : {5, 12, 24, 28})
      for (const auto& [w, answer] : {std::pair{Wand::Still, Answer::Lost}, std::pair{Wand::MovedBefore, Answer::Lost},
                                      std::pair{Wand::MovedAfter, Answer::Lost},
                                      std::pair{Wand::MovedBefore, Answer::Late}})
        QTest::addRow("%d, toolbar, %s, %s%s", family, name_of(Between::Nothing), name_of(w), name_of(answer))
            << Row{Trigger::Click, Between::Nothing, w, family, answer};
  }

  void oneHistoryPerImplant() {
    QFETCH(Row, row);
    const int family = row.family;
    const bool key = row.trigger == Trigger::Key;
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    const std::vector<int> power_on = power_on_of(family, kA);

    // An earlier set no read confirmed, owed from the last run: the read of A asks about it.
    if (row.between == Between::TakerAsked)
      QVERIFY(put_owed_file(QStringLiteral("unidentified.owe"),
                            earlier_unconfirmed_set(id_of(family), kA,
                                                    QDateTime::currentDateTime().addSecs(-3600).toMSecsSinceEpoch())));
    AppOnSim a(family, kA, /*real_boxes=*/true);
    RunningSim& sim = a.sim();
    // B, another implant of the family, beside the wand with a value of its own; A too holds one
    // of its own, so that the image of each says whether it took the urgent set.
    QVERIFY(control(sim, line("swap-kept", family, kB)));
    QVERIFY(control(sim, "element 21 " + std::to_string(element(sim_image(sim), 21) ^ 1)));
    const std::vector<int> b_before = sim_image(sim);
    QVERIFY(control(sim, line("swap-kept", family, kA)));
    if (row.between == Between::ProgramAnyway) {
      for (const Bits& b : unread_rate(family)) {
        const int v = (element(sim_image(sim), b.element) & b.keep) | b.set;
        QVERIFY(control(sim, "element " + std::to_string(b.element) + " " + std::to_string(v)));
      }
    } else {
      QVERIFY(control(sim, "element 21 " + std::to_string(element(sim_image(sim), 21) ^ 1)));
    }
    std::vector<int> a_before = sim_image(sim);
    QVERIFY(a_before != power_on && b_before != power_on);

    Clinician c(a);
    c.rule(QStringLiteral("Interface not Found"), 1);
    c.rule(QStringLiteral("When the program last ended"), 1);
    c.rule(QStringLiteral("Not readable"), 1);
    c.rule(QStringLiteral("not sent"), 1);
    c.rule(QStringLiteral("changed while the urgent set went out"), 1);
    c.rule(QStringLiteral("threshold test"), 1);
    // The set's answer did not come whole: Cancel, as the clinician who reads the pacemaker next.
    c.rule(kUrgentUnanswered, 2);
    // Whether this pacemaker took it: Enter, the clinician's quickest answer, is No.
    c.rule(kTakerAsked, 3, row.between == Between::TakerAsked);
    c.rule(kCloseAsked, 2, row.between == Between::Close);
    c.rule(kProgramAnyway, 1, row.between == Between::ProgramAnyway);
    c.rule(kInterrogateAsked, 1, row.between == Between::InterrogateAsked);
    c.rule(kReadError, 2, row.between == Between::BoxOpen);
    QVERIFY(a.started());
    if (row.between == Between::TakerAsked)
      QTRY_VERIFY_WITH_TIMEOUT(c.answers_of(QStringLiteral("When the program last ended")).size() == 1, kLoadedWaitMs);
    else
      QVERIFY(a.interrogate(family, kA));

    ThresholdWindow* test = nullptr;
    if (row.between == Between::ProgramAnyway) {
      QVERIFY(QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs));
      const QString upper = leading_number(a.caption(Ctl::upper_rate_button));
      QVERIFY(choose_where(a, Ctl::upper_rate_button, pickers::PickerKind::Furd,
                           [&](const QString& t) { return !leading_number(t).isEmpty() && leading_number(t) != upper; }));
      QTRY_VERIFY_WITH_TIMEOUT(leading_number(a.caption(Ctl::upper_rate_button)) != upper && !c.any_box(), kLoadedWaitMs);
    }
    if (row.between == Between::TestRunning) {
      QVERIFY(a.toolbar(9));
      test = a.app().threshold_window();
      QVERIFY(test);
      if (family == 5) test->option(ThrOption::PulseWidth)->click();
      test->push(ThrCtl::start_button)->click();
      QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running && a.st().thr.running; }, kLoadedWaitMs));
    }
    if (row.between == Between::InCommand) {
      // Program once first: A then holds its values as the program writes them, and the Program the
      // urgent set comes inside of changes nothing of it.
      QVERIFY(program_by(a, false));
      QVERIFY(control(sim, "delay-next 4 1500"));
    }
    if (row.between == Between::InterrogateAsked) QVERIFY(control(sim, "refuse-next 4 79"));
    if (row.between == Between::BoxOpen) QVERIFY(control(sim, "bad-crc"));
    // What A holds as the set comes (what was set up since the first look at it included).
    if (row.between != Between::TestRunning) a_before = sim_image(sim);

    const std::size_t log_from = sim.log_text().size();
    const std::size_t frames_from = received(sim.log_text()).frames.size();
    const int owed_before = int(owed_entries().urgent.size());
    QToolButton* urgent = toolbar_button(a.w(), 12);
    QVERIFY(urgent);

    // The steps, from the clinician's timer: what stands between, the urgent set, the wand, and
    // what was held let go.
    enum Phase { Asking, Standing, Sent, Released, Done };
    Phase phase = Asking;
    const QString between_box = row.between == Between::Close              ? kCloseAsked
                                : row.between == Between::ProgramAnyway    ? kProgramAnyway
                                : row.between == Between::InterrogateAsked ? kInterrogateAsked
                                : row.between == Between::TakerAsked       ? kTakerAsked
                                : row.between == Between::BoxOpen          ? kReadError
                                                                           : QString();
    // The toolbar's request on the wire; the key's result heard (owed on disk at once, or already
    // filed by the read right after it).
    const auto set_went = [&] {
      if (!key) return count_of(sim.log_text().substr(log_from), "rx 0B ") > 0;
      return int(owed_entries().urgent.size()) > owed_before || !entries_by_implant(kUrgentOk).empty();
    };
    c.step = [&] {
      switch (phase) {
        case Asking: {
          const bool stands = between_box.isEmpty() ? (row.between != Between::InCommand ||
                                                       (a.st().command_running &&
                                                        count_of(sim.log_text().substr(log_from), "rx 04 ") > 0))
                                                    : c.standing(between_box) != nullptr;
          if (!stands) return;
          phase = Standing;
          // The wand moves as the row says, armed just before the press (the simulator takes its
          // control lines before the requests that follow them): for the key before it, for the
          // toolbar's set between the question which implant is there and the set, or right after
          // the set.
          if (key && row.wand == Wand::MovedBefore) sim.command(line("swap-kept", family, kB));
          // The key's read: its interrogation refused as another implant's, the identification names
          // A, and the wand moves to B right after it.
          if (row.wand == Wand::MovedInRead) {
            sim.command("refuse-next 1 79");
            sim.command("when 2 " + line("swap-kept", family, kB));
          }
          // The key's set ends the test: its identification names A, its end goes out, and the
          // wand moves to B right after it; the read then names B, which never took the set.
          if (row.wand == Wand::MovedAfterTestEnd) sim.command("when 6 " + line("swap-kept", family, kB));
          // The test's end asks which implant is there: the wand moves to B as it asks, and the
          // answer comes short or not at all, naming nobody; the end still goes out, then the read names B. A
          // failed read stands between the set and that read: nothing shows who took it.
          if (row.wand == Wand::MovedAtShortAnswer || row.wand == Wand::MovedAtDroppedAnswer) {
            sim.command(row.wand == Wand::MovedAtShortAnswer ? "short-reply 2" : "drop-reply");
            sim.command("when 2 " + line("swap-kept", family, kB));
          }
          if (!key && row.wand == Wand::MovedBefore) sim.command("swap-after 2 " + std::to_string(family) + " " + std::to_string(kB));
          if (!key && row.wand == Wand::MovedAfter) sim.command("when 11 " + line("swap-kept", family, kB));
          if (row.answer == Answer::Lost) sim.command("drop-reply-to 11");
          if (row.answer == Answer::Late) sim.command("delay-next 11 4000");
          if (key)
            sim.command("urgent-key");
          else
            QTimer::singleShot(0, urgent, [urgent] { click(urgent); });
          return;
        }
        case Standing:
          if (!set_went()) return;
          if (row.wand == Wand::MovedWhileHeld) sim.command(line("swap-kept", family, kB));
          phase = Sent;
          return;
        case Sent:
          // The key's read waits behind what stands: the wand moves while it waits.
          if (row.wand == Wand::MovedWhileHeld &&
              count_of(sim.log_text(), "control: " + line("swap-kept", family, kB)) < 2)
            return;
          if (!between_box.isEmpty()) c.release(between_box);
          phase = Released;
          return;
        case Released:
          if (a.st().command_running || a.st().urgent_waits || c.any_box()) return;
          phase = Done;
          return;
        case Done: return;
      }
    };
    // What stands between is asked for from the event loop: its box's loop runs under the
    // clinician's timer.
    QTimer::singleShot(0, &a.w(), [&] {
      switch (row.between) {
        case Between::Close: a.w().close(); break;
        case Between::ProgramAnyway:
        case Between::InterrogateAsked:
        case Between::InCommand: a.program(); break;
        case Between::TakerAsked:
        case Between::BoxOpen: QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton); break;
        default: break;
      }
    });
    QTRY_VERIFY2_WITH_TIMEOUT(phase == Done, qPrintable(QStringLiteral("phase %1; boxes: %2").arg(phase).arg(c.shown().join(" | "))),
                              4 * kLoadedWaitMs);
    QVERIFY(a.settled());
    c.step = nullptr;

    // Who took the set, as the simulator says: A, unless the wand went to B before it.
    const int took = row.wand == Wand::MovedBefore ? kB : kA;
    const bool moved = row.wand != Wand::Still;
    const int under_wand = moved ? kB : kA;
    const std::vector<int> a_now = under_wand == kA ? sim_image(sim) : image_of(sim, family, kA, kB);
    const std::vector<int> b_now = under_wand == kB ? sim_image(sim) : image_of(sim, family, kB, kA);
    QCOMPARE(took == kA ? a_now : b_now, power_on);
    QCOMPARE(took == kA ? b_now : a_now, took == kA ? b_before : a_before);

    // The frames: one urgent set (the toolbar's request, or none but the key), and no set after it.
    const Received got = received(sim.log_text());
    const std::size_t urgent_at = last_urgent_at(got, frames_from);
    QVERIFY2(urgent_at > 0, qPrintable(frames_since(got, frames_from).join(" | ")));
    QVERIFY2(set_after(got, urgent_at).isEmpty(), qPrintable(frames_since(got, frames_from).join(" | ")));
    int urgent_requests = 0;
    for (std::size_t i = frames_from; i < got.frames.size(); ++i)
      urgent_requests += !got.frames[i].empty() && got.frames[i][0] == 0x0B;
    QCOMPARE(urgent_requests, key ? 0 : 1);

    // Filed on evidence only: the toolbar's set named before and after it, the same, with the wand
    // still; the key's set read right after it, nothing standing or running before the read, and
    // that read naming no other implant than the one named right after the set.
    const bool filed = key ? (row.between == Between::Nothing || row.between == Between::TestRunning) &&
                                 row.wand != Wand::MovedInRead && row.wand != Wand::MovedAfterTestEnd &&
                                 row.wand != Wand::MovedAtShortAnswer && row.wand != Wand::MovedAtDroppedAnswer
                           : row.wand == Wand::Still;
    // A set whose answer did not come whole is filed as such: its outcome is unknown.
    const QString entry = row.answer == Answer::Whole ? kUrgentOk : kUrgentUnknown;
    const std::map<QString, int> entries = entries_by_implant(entry);
    if (row.answer != Answer::Whole) QCOMPARE(entries_by_implant(kUrgentOk), (std::map<QString, int>{}));
    const OwedFile owed = owed_entries();
    QStringList owed_sets;
    for (int i = 0; i < owed.urgent.size(); ++i)
      if (owed.urgent_what[std::size_t(i)] == 1 && owed.urgent[i] == entry) owed_sets << owed.urgent[i];
    // The earlier set of the taker question's rows stays owed too: its question was answered No.
    const int earlier = row.between == Between::TakerAsked ? 1 : 0;
    if (filed) {
      QCOMPARE(entries, (std::map<QString, int>{{implant(family, took), 1}}));
      QCOMPARE(int(owed_sets.size()), earlier);
    } else {
      QCOMPARE(entries, (std::map<QString, int>{}));
      QCOMPARE(int(owed_sets.size()), earlier + 1);
      QVERIFY2(a.w().windowTitle().endsWith(kUnconfirmedMark), qPrintable(a.w().windowTitle()));
      // The implant named right before the toolbar's set is kept with it; the key names none.
      QCOMPARE(owed.urgent_named.back(), key ? -1 : kA);
    }
    // Every question whether the implant read took a set was answered by Enter: No.
    for (int answer : c.answers_of(kTakerAsked)) QCOMPARE(answer, 2);
    if (!filed) QVERIFY2(!c.answers_of(kTakerAsked).empty(), qPrintable(c.shown().join(" | ")));
    // A question whose Yes sends, answered Yes after the set: nothing sent, and said.
    // (Once the read after the set has put another implant in hand, the box says that instead.)
    if (row.between == Between::ProgramAnyway)
      QVERIFY2(c.shown().contains(kNotSent) || (moved && !c.shown().filter(QRegularExpression("^Programming not sent: it was asked for")).isEmpty()),
               qPrintable(c.shown().join(" | ")));
    // The box that says so is the clinician's to read: the read the interface's set owes waits for
    // its OK, never closes it.
    if (key)
      for (int answer : c.answers_of(QStringLiteral("not sent"))) QCOMPARE(answer, 1);
    if (row.between == Between::Close) QVERIFY(a.w().isVisible());
  }

  // The urgent call's own read asks whether the implant it read took an earlier set; the
  // interface's key is pressed while that question stands; the clinician clicks Urgent. The
  // urgent set goes out at once, before any question is asked again, and every click is heard.
  void urgentNeverWaitsOnItsOwnQuestion_data() {
    a_row_per_family();
  }
  void urgentNeverWaitsOnItsOwnQuestion() {
    QFETCH(int, family);
    EarlierSetOwedRun run(family);
    AppOnSim& a = run.a;
    RunningSim& sim = a.sim();
    Clinician& c = run.c;
    QVERIFY(run.started());
    QToolButton* urgent = toolbar_button(a.w(), 12);
    QVERIFY(urgent);
    const std::size_t log_from = sim.log_text().size();
    const auto urgent_sets = [&] { return count_of(sim.log_text().substr(log_from), "rx 0B "); };
    // 0: the first click's question; 1: the key pressed; 2: the second click; 3: its set out.
    int phase = -1;
    int questions_at_click = 0;
    bool asked_again_first = false;
    c.step = [&] {
      if (phase == -1) {
        phase = 0;
        // The first Urgent by the Tools menu: its call, and the question it asks, run from a timer
        // (a call run inside the press of a test's mouse click keeps the next test click from the
        // button).
        QTimer::singleShot(0, urgent, [&a] { a.w().action(QStringLiteral("ugp"))->trigger(); });
        return;
      }
      if (phase == 0 && c.standing(kTakerAsked) && urgent_sets() == 1) {
        sim.command("urgent-key");
        phase = 1;
        return;
      }
      if (phase == 1 && a.st().urgent_waits) {
        questions_at_click = int(c.shown().filter(kTakerAsked).size());
        QTimer::singleShot(0, urgent, [urgent] { click(urgent); });
        phase = 2;
        return;
      }
      if (phase == 2 && urgent_sets() == 2) {
        // Out before any question was asked again.
        asked_again_first = int(c.shown().filter(kTakerAsked).size()) > questions_at_click;
        phase = 3;
        c.release(kTakerAsked);
      }
    };
    QTRY_VERIFY2_WITH_TIMEOUT(phase == 3, qPrintable(QStringLiteral("phase %1; boxes: %2").arg(phase).arg(c.shown().join(" | "))),
                              4 * kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && !a.st().urgent_waits && !c.any_box(), 4 * kLoadedWaitMs);
    QVERIFY(a.settled());
    c.step = nullptr;
    QCOMPARE(urgent_sets(), 2);
    QVERIFY(!asked_again_first);
    const Received got = received(sim.log_text());
    QVERIFY(set_after(got, last_urgent_at(got, 0)).isEmpty());
    // The question the second click ended stood for the clinician; the one asked after the set
    // went out was answered by Enter: No.
    for (int answer : c.answers_of(kTakerAsked)) QVERIFY(answer != 1);
  }

  // A read's question whether this implant took an earlier set stands; the clinician clicks
  // Urgent above it, and the interface's key goes off right after the call's identification (its
  // result comes with the call's reply, owed at once). The call's own read asks again (No); the
  // question below it is then answered Yes: it files only the set it named, never the key's set
  // heard while it stood, which stays owed (and the read after it asks about it: No again).
  void aYesFilesOnlyTheSetsItNamed_data() {
    a_row_per_family();
  }
  void aYesFilesOnlyTheSetsItNamed() {
    QFETCH(int, family);
    EarlierSetOwedRun run(family);
    AppOnSim& a = run.a;
    RunningSim& sim = a.sim();
    Clinician& c = run.c;
    // Every question whether this implant took a set, which the run holds, is answered below, box by box.
    QVERIFY(run.started());
    QTRY_VERIFY_WITH_TIMEOUT(c.answers_of(QStringLiteral("When the program last ended")).size() == 1, kLoadedWaitMs);
    QToolButton* urgent = toolbar_button(a.w(), 12);
    QVERIFY(urgent);
    const std::size_t log_from = sim.log_text().size();
    const auto answer = [](MessageBoxDialog* box, bool yes) {
      QPointer<MessageBoxDialog> p = box;
      QTimer::singleShot(0, box, [p, yes] {
        if (!p || !p->isVisible()) return;
        if (yes)
          click(p->findChild<QPushButton*>(QStringLiteral("Cretry")));
        else
          QTest::keyClick(p, Qt::Key_Return);
      });
    };
    // 0: the read's question standing; 1: Urgent clicked; 2: the call's own question answered No;
    // 3: the first question answered Yes; then each question after it No.
    int phase = 0;
    QPointer<MessageBoxDialog> first;
    // Guarded: a box lives on its asker's stack, and the next one asked from the same depth takes
    // the address of the one answered before it.
    QPointer<MessageBoxDialog> answered;
    c.step = [&] {
      MessageBoxDialog* on_top = c.standing(kTakerAsked);
      if (phase == 0 && on_top) {
        first = on_top;
        QVERIFY(control(sim, "when 2 urgent-key"));
        QTimer::singleShot(0, urgent, [urgent] { click(urgent); });
        phase = 1;
        return;
      }
      if (!on_top || on_top == answered) return;
      if (phase == 1 && on_top != first) {
        answered = on_top;
        answer(on_top, false);
        phase = 2;
      } else if (phase == 2 && on_top == first) {
        answered = on_top;
        answer(on_top, true);
        phase = 3;
      } else if (phase == 3 && on_top != first) {
        answered = on_top;
        answer(on_top, false);
      }
    };
    QTimer::singleShot(0, &a.w(), [&a] { QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton); });
    QTRY_VERIFY2_WITH_TIMEOUT(phase == 3, qPrintable(QStringLiteral("phase %1; boxes: %2").arg(phase).arg(c.shown().join(" | "))),
                              4 * kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && !a.st().urgent_waits && !c.any_box(), 4 * kLoadedWaitMs);
    QVERIFY(a.settled());
    c.step = nullptr;
    QVERIFY2(c.gave_up.isEmpty(), qPrintable(c.gave_up.join(" | ")));
    const std::string since = sim.log_text().substr(log_from);
    QCOMPARE(count_of(since, "control: urgent-key"), 1);
    QCOMPARE(count_of(since, "rx 0B "), 1);
    // In A's log: the set the Yes named and the toolbar's, which its own read filed; the key's set
    // stays owed, named with no implant.
    QCOMPARE(entries_by_implant(kUrgentOk), (std::map<QString, int>{{implant(family, kA), 2}}));
    const OwedFile owed = owed_entries();
    QCOMPARE(owed.urgent, QStringList{kUrgentOk});
    QCOMPARE(owed.urgent_what, std::vector<int>{1});
    QCOMPARE(owed.urgent_named, std::vector<int>{-1});
    const std::vector<int> answers = c.answers_of(kTakerAsked);
    QVERIFY2(answers.size() >= 2 && std::count(answers.begin(), answers.end(), 1) == 1, qPrintable(c.shown().join(" | ")));
  }

  // A death between the set and the read after it: the program started next tells the set owed,
  // and its read is no evidence of who took it: the box asks, Enter answers No, and it stays owed.
  // So too when the records are found in the layout an earlier build wrote (`layout` 1 or 2; 0
  // today's), which does not say that an entry is a set: the entry owed there waited for a read
  // because no reply had named its taker. And for the interface's key pressed inside the toolbar's
  // urgent call (`key_in_call`: right after its identification): its result comes with that
  // call's reply, and the death comes while the call still holds the gate, before the read the
  // key's result asks for: both sets are owed.
  void aDeathBetweenTheSetAndItsRead_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("key_in_call");
    for (int family : {5, 12, 24, 28})
      for (Trigger t : {Trigger::Click, Trigger::Key})
        for (int layout : {0, 1, 2}) {
          // The earlier layouts on two families, one each way round.
          if (layout != 0 && !(family == 5 && (t == Trigger::Key) == (layout == 1)) &&
              !(family == 28 && (t == Trigger::Key) == (layout == 2)))
            continue;
          QTest::addRow("%d, %s%s", family, t == Trigger::Key ? "interface key" : "toolbar",
                        layout == 0 ? "" : layout == 1 ? ", records of layout 1" : ", records of layout 2")
              << family << t << layout << false;
        }
    for (int family : {5, 12, 24, 28})
      QTest::addRow("%d, interface key inside the toolbar's call", family) << family << Trigger::Click << 0 << true;
  }
  void aDeathBetweenTheSetAndItsRead() {
    QFETCH(int, family);
    QFETCH(Trigger, trigger);
    QFETCH(int, layout);
    QFETCH(bool, key_in_call);
    const bool key = trigger == Trigger::Key;
    // The sets owed at the death: the key's (heard first, named with none) and the toolbar's.
    const int sets = key_in_call ? 2 : 1;
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    RunningSim sim(options_for(family, kA), false);
    QVERIFY(sim.opened());
    const std::vector<int> power_on = sim_image(sim);
    QVERIFY(control(sim, "element 21 " + std::to_string(element(power_on, 21) ^ 1)));
    QProcess child;
    const auto end_child = qScopeGuard([&child] {
      if (child.state() == QProcess::NotRunning) return;
      child.kill();
      child.waitForFinished(kLoadedWaitMs);
    });
    QVERIFY(start_child_program(child, sim.device(), data.path(), family, kA, {QStringLiteral("urgent-history")}));
    QCOMPARE(next_line(child), QStringLiteral("ready"));
    // The question after the toolbar's set, and the key's read, get their answers late: the
    // program dies while it waits for them.
    QVERIFY(control(sim, "delay-next 1 8000"));
    if (!key) QVERIFY(control(sim, "when 11 delay-next 2 8000"));
    // The key right after the call's identification: its result comes with the call's reply.
    if (key_in_call) QVERIFY(control(sim, "when 2 urgent-key"));
    const std::size_t log_from = sim.log_text().size();
    if (key)
      QVERIFY(control(sim, "urgent-key"));
    else
      child.write("go\n");
    const bool seen = QTest::qWaitFor(
        [&] {
          const std::string since = sim.log_text().substr(log_from);
          const std::size_t set = key ? since.find("control: urgent-key") : since.find("rx 0B ");
          return set != std::string::npos && since.find(key ? "rx 01 " : "rx 02 ", set) != std::string::npos;
        },
        kLoadedWaitMs);
    child.kill();
    child.waitForFinished(kLoadedWaitMs);
    QVERIFY(seen);
    // Whatever was held back and not asked for is let go for the program started next.
    QVERIFY(control(sim, "delay-next 1 1"));
    QVERIFY(control(sim, "delay-next 2 1"));
    QVERIFY(control(sim, "when-clear"));
    QVERIFY(QTest::qWaitFor([&] { return count_of(sim.log_text(), "the client closed the device") >= 1; }, kLoadedWaitMs));
    QCOMPARE(sim_image(sim), power_on);
    QCOMPARE(entries_by_implant(kUrgentOk), (std::map<QString, int>{}));
    if (key_in_call) QVERIFY(count_of(sim.log_text().substr(log_from), "control: urgent-key") == 1);
    QCOMPARE(int(owed_entries().urgent.size()), sets);
    if (layout != 0) {
      // Written again as the earlier build wrote it, in place of today's.
      QString name;
      for (const auto& [n, file] : owed_folder())
        if (!file.urgent.isEmpty()) name = n;
      const OwedFile today = read_owed(name);
      QVERIFY(today.whole && today.id == -1 && !today.end);
      QVERIFY(QFile::remove(owed_folder_path() + QLatin1Char('/') + name));
      QVERIFY(put_owed_file(name, old_owed_entries_record(layout, today)));
    }

    AppOnSim a(sim, /*real_boxes=*/true);
    Clinician c(a);
    c.rule(QStringLiteral("Interface not Found"), 1);
    c.rule(QStringLiteral("When the program last ended"), 1);
    c.rule(kTakerAsked, 3);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, kA));
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && !a.st().urgent_waits && !c.any_box(), kLoadedWaitMs);
    QVERIFY(a.settled());
    QCOMPARE(c.answers_of(kTakerAsked), std::vector<int>{2});
    QCOMPARE(entries_by_implant(kUrgentOk), (std::map<QString, int>{}));
    const OwedFile owed = owed_entries();
    QCOMPARE(owed.urgent, (key_in_call ? QStringList{kUrgentOk, kUrgentOk} : QStringList{kUrgentOk}));
    QCOMPARE(owed.urgent_what, std::vector<int>(std::size_t(sets), 1));
    QCOMPARE(owed.urgent_named, (key_in_call ? std::vector<int>{-1, kA} : std::vector<int>{key ? -1 : kA}));
    QVERIFY2(a.w().windowTitle().endsWith(kUnconfirmedMark), qPrintable(a.w().windowTitle()));
  }
};

namespace {

// The child: the program reads the implant, says "ready", and on "go" clicks Urgent; it is killed
// inside what follows.
int run_child(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 5) return 2;
  const int family = std::atoi(argv[3]);
  const int serial = std::atoi(argv[4]);
  std::atomic<int> gos{0};
  count_lines_from_stdin("go", gos);
  const auto say = [](const std::string& s) { std::cout << s << std::endl; };
  ProgrammerApp programmer([] { return std::vector<PortEntry>{}; });
  AnsweringBox box;
  box.answer("Interface not Found", {1});
  set_message_box(&box);
  if (const std::string why = child_started_and_read(programmer, family, serial); !why.empty()) {
    say(why);
    return 3;
  }
  say("ready");
  QTimer go;
  go.setInterval(20);
  QObject::connect(&go, &QTimer::timeout, [&] {
    if (gos == 0) return;
    go.stop();
    AppOnSim::trigger_when_enabled(programmer.window().action(CommandStates::toolbar(12)));
  });
  go.start();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return run_child(argc, argv);
  QApplication app(argc, argv);
  UrgentHistory test;
  return QTest::qExec(&test, argc, argv);
}

#include "qtest_urgent_history_sim.moc"
