// What a threshold test leaves owed is settled only by evidence from the implant it is owed to,
// through the real window against the simulated interface:
//   {family 5, 10 (the steps program the implant), 12, 28 (the interface runs the test)}
//   x {owed: an End in an open window, after a refused End, after a close, after a kill and a
//      restart}
//   x {what came since: Urgent to the same implant accepted, refused, its reply lost; Urgent to
//      another implant of the same family, and of the family sharing the identification byte
//      (12 and 28 share theirs with none: another family of their group); the interface's urgent
//      key with no identification and its read failing; the clinician programming the tested
//      value; the interface's urgent key while the program is closed}
// then the implant read again, then End. On 5 and 10 the implant's ventricular pulse width is two
// steps longer than the power-on one before the test, so the urgent set, the test's value (one
// step longer than the power-on one) and the value before the test are three different values.
// Oracles: the simulator's image of each implant byte for byte (elements 19 on; the ventricular
// pulse width of 5 and 10 is the low nibble of element 22, 15 minus its index in the list of
// 0.122 ms steps) and its test state, the frames it received, the Owed folder by the test's own
// reader, the whole texts of the boxes and of the title, and each implant's command log by the
// test's own reader.

#include <QDateTime>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "app_on_sim.h"
#include "child_program.h"
#include "command_log_file.h"
#include "owed_end_child.h"
#include "owed_files.h"
#include "owed_texts.h"
#include "picker_steps.h"
#include "threshold/ui/threshold_window.h"
#include "urgent_checks.h"

using namespace e2e;

namespace {

enum class Owed { OpenWindow, RefusedEnd, AfterClose, AfterKill };
enum class Since {
  UrgentAccepted,
  UrgentRefused,
  UrgentReplyLost,
  UrgentOtherOfTheFamily,
  UrgentOtherSharingTheByte,
  KeyUnidentifiedReadFails,
  ProgrammedTestedValue,
  KeyWhileClosed,
};

const char* name_of(Owed o) {
  switch (o) {
    case Owed::OpenWindow: return "End in an open window";
    case Owed::RefusedEnd: return "after a refused End";
    case Owed::AfterClose: return "after a close";
    case Owed::AfterKill: return "after a kill";
  }
  return "";
}

const char* name_of(Since s) {
  switch (s) {
    case Since::UrgentAccepted: return "Urgent accepted";
    case Since::UrgentRefused: return "Urgent refused";
    case Since::UrgentReplyLost: return "Urgent, its reply lost";
    case Since::UrgentOtherOfTheFamily: return "Urgent to another of the family";
    case Since::UrgentOtherSharingTheByte: return "Urgent to another family";
    case Since::KeyUnidentifiedReadFails: return "urgent key, no identification, read fails";
    case Since::ProgrammedTestedValue: return "the tested value programmed";
    case Since::KeyWhileClosed: return "urgent key while closed";
  }
  return "";
}

// An implant of the table: family, serial number, identification byte and the main window's title
// with it in hand as a read of its power-on values shows it (12 and 24: with the note that the
// screen switches ARC off in DDD, a change until it is programmed).
struct Implant {
  int family, serial, id;
  const char* title;
};
const char* const kDualRrTitle = "Marvik-DR Dual Chamber Rate Responsive Pacemaker";
const char* const kDualRrPowerOnTitle =
    "Marvik-DR Dual Chamber Rate Responsive Pacemaker  * (ARC off: not available in DDD)";

struct Family {
  Implant a;           // the tested implant
  Implant same;        // another of its family
  Implant other;       // of the family sharing its identification byte (or of its group)
};

const Family& table_row(int family) {
  static const Implant k5{5, 4660, 6, "Marvik N561+ Dual Chamber Pacemaker"};
  static const Implant k10{10, 41500, 6, "Ruvel N318+ VDD Multi programmable Pacemaker"};
  static const Family rows[] = {
      {k5, {5, 4661, 6, k5.title}, {10, 41600, 6, k10.title}},
      {k10, {10, 41501, 6, k10.title}, {5, 4662, 6, k5.title}},
      {{12, 4660, 12, kDualRrPowerOnTitle}, {12, 4661, 12, kDualRrPowerOnTitle}, {24, 4662, 24, kDualRrPowerOnTitle}},
      {{28, 4660, 28, "Marvik-DR+ Dual Chamber Rate Responsive Pacemaker"},
       {28, 4661, 28, "Marvik-DR+ Dual Chamber Rate Responsive Pacemaker"},
       {21, 4662, 21, "Tesvora+  Cardiac Resynchronisation Therapy "}},
  };
  for (const Family& f : rows)
    if (f.a.family == family) return f;
  return rows[0];
}

bool programs(int family) { return family == 5 || family == 10; }

const QString kRead = QStringLiteral("Interrogation OK");
const QString kUrgentOk = QStringLiteral("Urgent Programming OK");
const QString kUrgentError = QStringLiteral("Urgent Programming Error");
const QString kUrgentUnknown = QStringLiteral("Urgent Programming outcome unknown");
const QString kUnknownBox = QStringLiteral(
    "Urgent Programming Error\nNo whole answer came back: the pacemaker may hold the urgent "
    "programming values.\nInterrogate to read what it holds.");
const QString kWandBox = QStringLiteral(
    "Please Reposition Wand\nNo read has confirmed which pacemaker took the set sent under the wand: "
    "it is kept as not confirmed, and stored once a read of the pacemaker that took it is confirmed.");
// What the title adds while such a set is owed.
const QString kUnconfirmedSetMark =
    QStringLiteral(" - a set sent is not confirmed as any pacemaker's, read the pacemaker that took it");
// The question of a read while it is owed (the interface's key names no implant before its set).
QString taker_question(qint64 at, int serial) {
  return QStringLiteral("No read has confirmed which pacemaker took what was sent here:\n- Urgent Programming "
                        "OK, %1, sent with no pacemaker named under the wand\nDid this pacemaker (serial "
                        "number %2) take it? Yes stores it in this pacemaker's log; No keeps it owed until "
                        "the pacemaker that took it is read.")
      .arg(QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
      .arg(serial);
}
const QString kReplaced = QStringLiteral("Threshold Test replaced by Urgent");
const QString kEndedForUrgent = QStringLiteral("Threshold Test ended for Urgent");
const QString kValuesGone = QStringLiteral("Threshold Test values no longer held");
const QString kEndOk = QStringLiteral("Threshold End OK");
const QString kEndNotSent = QStringLiteral("Threshold End not sent");

// The image with the low nibble of element 22 (the ventricular pulse width field of 5 and 10)
// set to `field`.
std::vector<int> with_pw_field(std::vector<int> image, int field) {
  image[22 - 19] = (image[22 - 19] & 0xF0) | field;
  return image;
}
int pw_field(const std::vector<int>& image) { return element(image, 22) & 0x0F; }
// The panel's caption of a pulse width of 5 and 10 by its field: 0.122 ms steps, the field 15
// minus the step's index.
QString pw_caption(int field) { return QString::number((16 - field) * 0.122, 'f', 3) + QStringLiteral(" ms"); }

// The frames received since `from` whose first bytes are `start`.
int frames_since(RunningSim& sim, std::size_t from, const std::vector<int>& start) {
  const Received got = received(sim.log_text());
  int n = 0;
  for (std::size_t i = from; i < got.frames.size(); ++i)
    n += got.frames[i].size() >= start.size() && std::equal(start.begin(), start.end(), got.frames[i].begin());
  return n;
}

QStringList boxes_since(const AppOnSim& a, std::size_t from) {
  QStringList out;
  for (std::size_t i = from; i < a.box.asked.size(); ++i)
    if (!a.box.asked[i].about_closing) out << QString::fromStdString(a.box.asked[i].text);
  return out;
}

bool idle(AppOnSim& a) {
  return QTest::qWaitFor([&] { return !a.st().command_running && !a.st().urgent_waits; }, kLoadedWaitMs);
}

// Waits until the simulator has seen the program's client leave (`left` times in all).
bool client_left(RunningSim& sim, int left) {
  return QTest::qWaitFor([&] { return count_of(sim.log_text(), "the client closed the device") >= left; },
                         kLoadedWaitMs);
}

// What the table expects of a row, from its family, what is owed and what came since.
struct Expected {
  bool programs;  // 5, 10: the steps program the implant
  Owed owed;
  Since since;

  bool urgent() const {
    return since == Since::UrgentAccepted || since == Since::UrgentRefused || since == Since::UrgentReplyLost ||
           another();
  }
  bool another() const {
    return since == Since::UrgentOtherOfTheFamily || since == Since::UrgentOtherSharingTheByte;
  }
  // The implant is read before what comes since: after a restart, and to program it.
  bool read_first() const {
    if (since == Since::KeyWhileClosed) return false;
    return owed == Owed::AfterClose || owed == Owed::AfterKill || since == Since::ProgrammedTestedValue;
  }
  // What came since settles the End itself: on 5 and 10 an urgent set the implant was named for
  // and took, or a programming it took; elsewhere the interface's end, sent before an urgent set
  // to the implant named.
  bool settled_since() const {
    if (programs) return since == Since::UrgentAccepted || since == Since::ProgrammedTestedValue;
    return since == Since::UrgentAccepted || since == Since::UrgentRefused || since == Since::UrgentReplyLost;
  }
  // The implant holds the urgent set (or the interface's power-on set) afterwards.
  bool holds_urgent_set() const {
    return since == Since::UrgentAccepted || since == Since::UrgentReplyLost ||
           since == Since::KeyUnidentifiedReadFails || since == Since::KeyWhileClosed;
  }
  // Still owed once it is read again: on 5 and 10 while its value is still the test's.
  bool owed_after_read() const {
    if (settled_since()) return false;
    return programs ? !holds_urgent_set() : true;
  }
  // The read finds no test value and settles the End.
  bool read_settles() const { return programs && !settled_since() && holds_urgent_set(); }

  // The boxes of what came since, whole (`a_serial` the tested implant's).
  QStringList boxes(int a_serial) const {
    QStringList out;
    if (since == Since::UrgentRefused) out << kUrgentError;
    if (since == Since::UrgentReplyLost) out << kUnknownBox;
    if (since == Since::KeyUnidentifiedReadFails) out << kWandBox;
    // The urgent call (or the read after the interface's own set) that settled nothing of the End
    // of the implant in hand says so.
    if ((urgent() || since == Since::KeyUnidentifiedReadFails) && !settled_since())
      out << urgent_left_test_box(a_serial, programs);
    return out;
  }
  // The entries of the tested implant's log that what came since adds.
  QStringList a_entries() const {
    QStringList out;
    if (!programs && settled_since()) out << kEndedForUrgent;
    switch (since) {
      case Since::UrgentAccepted:
        // Filed at once, before the read after it.
        if (programs) out << kReplaced;
        out << kUrgentOk << kRead;
        break;
      case Since::UrgentRefused: out << kUrgentError; break;
      case Since::UrgentReplyLost: out << kUrgentUnknown; break;
      case Since::KeyUnidentifiedReadFails:
        // The open window's End of the interface's test finds no implant under the wand: it does
        // not go out.
        if (!programs && owed == Owed::OpenWindow) out << kEndNotSent;
        break;
      case Since::ProgrammedTestedValue:
        out << QStringLiteral("Programming OK");
        if (programs) out << kValuesGone;
        break;
      default: break;
    }
    return out;
  }
  // Those the read again adds.
  QStringList a_read_entries() const {
    QStringList out = {kRead};
    if (read_settles()) out << kValuesGone;
    // No read confirmed which implant took the interface's set: it goes under this one on the
    // clinician's Yes.
    if (since == Since::KeyUnidentifiedReadFails) out << QStringLiteral("Taker confirmed by the clinician") << kUrgentOk;
    return out;
  }
  // The title after what came since (with the tested implant in hand).
  QString title_mark() const {
    const bool unconfirmed_before = owed == Owed::RefusedEnd && !read_first();
    switch (since) {
      case Since::UrgentAccepted: return {};
      case Since::UrgentReplyLost: return kNotConfirmedMark;
      case Since::KeyUnidentifiedReadFails:
        // The implant in hand may hold the interface's set: nothing shown is confirmed, and the set
        // is owed until evidence names its taker.
        return kNotConfirmedMark + kUnconfirmedSetMark;
      default:
        if (unconfirmed_before) return kNotConfirmedMark;
        return settled_since() ? QString() : kEndOwedMark;
    }
  }
};

}  // namespace

Q_DECLARE_METATYPE(Owed)
Q_DECLARE_METATYPE(Since)

class OwedEndEvidence : public QObject {
  Q_OBJECT

 private slots:
  void anEndIsSettledOnlyByEvidence_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<Owed>("owed");
    QTest::addColumn<Since>("since");
    const Since all[] = {Since::UrgentAccepted,         Since::UrgentRefused,
                         Since::UrgentReplyLost,        Since::UrgentOtherOfTheFamily,
                         Since::UrgentOtherSharingTheByte, Since::KeyUnidentifiedReadFails,
                         Since::ProgrammedTestedValue,  Since::KeyWhileClosed};
    for (int family : {5, 10, 12, 28})
      for (Owed owed : {Owed::OpenWindow, Owed::RefusedEnd, Owed::AfterClose, Owed::AfterKill})
        for (Since since : all) {
          // While the test runs the clinician cannot program (the window holds the commands), and
          // closing the program ends the open test or tries the refused End again: the rows of a
          // close.
          if (since == Since::ProgrammedTestedValue && owed == Owed::OpenWindow) continue;
          if (since == Since::KeyWhileClosed && (owed == Owed::OpenWindow || owed == Owed::RefusedEnd)) continue;
          // A kill leaves on disk what a close leaves (the close's own End refused): the program
          // started next reads the same record. Its rows: the urgent key while nothing runs, and
          // Urgent to another implant.
          if (owed == Owed::AfterKill && since != Since::KeyWhileClosed && since != Since::UrgentOtherOfTheFamily)
            continue;
          QTest::addRow("%d, %s, %s", family, name_of(owed), name_of(since)) << family << owed << since;
        }
  }

  void anEndIsSettledOnlyByEvidence() {
    QFETCH(int, family);
    QFETCH(Owed, owed);
    QFETCH(Since, since);
    const Family& f = table_row(family);
    const Implant& a_implant = f.a;
    const Expected x{programs(family), owed, since};
    QString base = QString::fromLatin1(a_implant.title);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    RunningSim sim(options_for(family, a_implant.serial), false);
    QVERIFY(sim.opened());
    const std::vector<int> power_on = sim_image(sim);
    if (x.programs) {
      QVERIFY(pw_field(power_on) >= 2);
      QVERIFY(control(sim, "element 22 " + std::to_string(element(with_pw_field(power_on, pw_field(power_on) - 2), 22))));
    }
    const std::vector<int> programmed = sim_image(sim);
    const std::string end_code = x.programs ? "refuse-next 4" : "refuse-next 6";
    const QString owed_file = QStringLiteral("%1-%2.owe").arg(a_implant.id).arg(a_implant.serial);
    int clients_left = 0;

    // The implant read as the test begins: its title and the value the test lowers.
    auto app = std::make_unique<AppOnSim>(sim);
    QVERIFY(app->started());
    QVERIFY(app->interrogate(family, a_implant.serial));
    QCOMPARE(app->w().windowTitle(), base);
    const QString pw_before = app->caption(Ctl::ventricular_pulse_width_button).trimmed();
    if (x.programs) QCOMPARE(pw_before, pw_caption(pw_field(programmed)));

    // ---- what is owed
    QProcess child;
    const auto end_child = qScopeGuard([&child] {
      if (child.state() == QProcess::NotRunning) return;
      child.kill();
      child.waitForFinished(kLoadedWaitMs);
    });
    if (owed == Owed::AfterKill) {
      app.reset();
      QVERIFY(client_left(sim, ++clients_left));
      QVERIFY(start_child_program(child, sim.device(), data.path(), family, a_implant.serial));
      QCOMPARE(next_line(child), QStringLiteral("stepped"));
      QVERIFY(control(sim, end_code));
      child.write("end\n");
      QCOMPARE(next_line(child), QStringLiteral("owed 1"));
      child.kill();
      QVERIFY(child.waitForFinished(kLoadedWaitMs));
      QVERIFY(client_left(sim, ++clients_left));
    } else {
      AppOnSim& a = *app;
      QVERIFY(a.toolbar(9));
      ThresholdWindow* t = a.app().threshold_window();
      QVERIFY(t);
      if (x.programs) QVERIFY(t->option(ThrOption::PulseWidth)->isChecked());
      for (int k = 0; k < 2; ++k) {
        t->push(ThrCtl::start_button)->click();
        QVERIFY(idle(a));
      }
      if (owed != Owed::OpenWindow) {
        QVERIFY(control(sim, end_code));
        a.box.answer("Threshold Error", {2});
        t->push(ThrCtl::end_button)->click();
        QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && idle(a); }, kLoadedWaitMs));
      }
      if (owed == Owed::AfterClose) {
        // The close tries the End once more, refused: it stays open; the second close goes.
        QVERIFY(control(sim, end_code));
        a.box.when_empty = 2;  // No to the save question
        a.w().close();
        QVERIFY(idle(a));
        if (a.w().isVisible()) {
          QVERIFY(control(sim, end_code));
          a.w().close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!a.w().isVisible(), kLoadedWaitMs);
        app.reset();
        QVERIFY(client_left(sim, ++clients_left));
      }
    }
    // The test's value: on 5 and 10 the ventricular pulse width one step below the value before
    // the test; elsewhere the interface runs the test and the image is as programmed.
    const std::vector<int> on_test = sim_image(sim);
    if (x.programs)
      QCOMPARE(on_test, with_pw_field(programmed, pw_field(programmed) + 1));
    else
      QCOMPARE(on_test, programmed);
    QVERIFY(x.programs || in_threshold_test(sim));
    const int index_before = 15 - pw_field(programmed), index_on_test = 15 - pw_field(on_test);
    // The record of the End, by the test's own reader.
    const auto end_record_is_whole = [&](const OwedFile& r) {
      if (!r.whole || r.id != a_implant.id || r.serial != a_implant.serial || !r.end) return false;
      if (!x.programs) return r.values_owed().empty();
      return r.values_owed() == std::vector<int>{kOwedPwV} && r.before[kOwedPwV] == index_before &&
             r.left[kOwedPwV] == std::vector<double>{double(index_on_test)} && r.side[kOwedPwV] == 0;
    };
    {
      const std::map<QString, OwedFile> folder = owed_folder();
      QCOMPARE(int(folder.size()), 1);
      QVERIFY(folder.count(owed_file) == 1 && end_record_is_whole(folder.at(owed_file)));
    }

    if (since == Since::KeyWhileClosed) {
      // The interface's own key with no program to hear its result.
      QVERIFY(control(sim, "urgent-key"));
      QVERIFY(sim.log_has("not sent: no client"));
      QCOMPARE(sim_image(sim), x.programs ? power_on : programmed);
    }
    if (!app) {
      app = std::make_unique<AppOnSim>(sim);
      QVERIFY(app->started());
    }
    AppOnSim& a = *app;
    a.box.answer(kUrgentError.toStdString(), {2});
    a.box.answer("Please Reposition Wand", {2});
    const QString pw_on_test_box =
        owed_end_read_box(a_implant.serial, {value_on_test(QStringLiteral("V Pulse Width"),
                                                           pw_caption(pw_field(on_test)), pw_before)});
    const QString read_box = x.programs ? pw_on_test_box : owed_end_read_box(a_implant.serial);
    if (x.read_first()) {
      const std::size_t from = a.box.asked.size();
      QVERIFY(a.interrogate(family, a_implant.serial));
      QCOMPARE(boxes_since(a, from), QStringList{read_box});
      QCOMPARE(a.w().windowTitle(), base + kEndOwedMark);
    }

    // ---- what came since
    const QStringList a_log = entry_texts_of_serial(a_implant.serial);
    qint64 set_taken_at = 0;
    const Implant& b_implant = since == Since::UrgentOtherSharingTheByte ? f.other : f.same;
    std::vector<int> b_before;
    if (x.another()) {
      // Another implant under the wand; its first parameter byte changed, so its image shows
      // whether the urgent set reached it.
      QVERIFY(put_implant(sim, b_implant.family, b_implant.serial));
      const std::vector<int> fresh = sim_image(sim);
      QVERIFY(control(sim, "element 19 " + std::to_string(element(fresh, 19) ^ 1)));
      b_before = sim_image(sim);
    }
    const std::size_t boxes_from = a.box.asked.size();
    const std::size_t frames_from = received(sim.log_text()).frames.size();
    const std::size_t log_from = sim.log_text().size();
    switch (since) {
      case Since::UrgentRefused: QVERIFY(control(sim, "refuse-next 11")); break;
      case Since::UrgentReplyLost: QVERIFY(control(sim, "drop-reply-to 11")); break;
      case Since::KeyUnidentifiedReadFails: QVERIFY(control(sim, "urgent-key lift")); break;
      case Since::ProgrammedTestedValue:
        // The tested value, to one that is neither the test's nor the one before it.
        if (x.programs) {
          QVERIFY(choose_where(a, Ctl::ventricular_pulse_width_button, pickers::PickerKind::Fp,
                               [](const QString& c) { return leading_number(c) == QStringLiteral("0.976"); }));
        } else {
          const QString now = leading_number(a.caption(Ctl::ventricular_amplitude_button));
          QVERIFY(choose_where(a, Ctl::ventricular_amplitude_button, pickers::PickerKind::Fam,
                               [&](const QString& c) {
                                 const QString n = leading_number(c);
                                 return !n.isEmpty() && n != now && n.toDouble() >= 2 && n.toDouble() <= 4;
                               }));
        }
        QVERIFY(program(a));
        // What the screen switched off is programmed with it: no note any more.
        if (family == 12) base = QString::fromLatin1(kDualRrTitle);
        break;
      default: break;
    }
    if (x.urgent()) {
      QVERIFY(a.toolbar(12));
      QTRY_VERIFY_WITH_TIMEOUT(count_of(sim.log_text().substr(log_from), "rx 0B ") > 0, kLoadedWaitMs);
    }
    if (since == Since::KeyUnidentifiedReadFails)
      QTRY_VERIFY_WITH_TIMEOUT(a.asked("Please Reposition Wand") > 0, kLoadedWaitMs);
    QVERIFY(idle(a));
    QVERIFY(!a.app().threshold_window());
    QVERIFY(a.settled());

    // The boxes, the title, what each implant holds, what is owed and each log.
    if (since != Since::KeyWhileClosed) {
      QCOMPARE(boxes_since(a, boxes_from), x.boxes(a_implant.serial));
      if (x.another()) {
        // The implant the set reached is in hand: its own set stands; the first one is not.
        QCOMPARE(a.w().windowTitle(), QString::fromLatin1(b_implant.title));
        QCOMPARE(a.st().serial_no, b_implant.serial);
        const Received got = received(sim.log_text());
        QCOMPARE(urgent_set_stands(got, last_urgent_at(got, frames_from), sim_image(sim),
                                   power_on_of(b_implant.family, b_implant.serial)),
                 QString());
        QVERIFY(sim_image(sim) != b_before);
        QCOMPARE(entry_texts_of_serial(b_implant.serial), QStringList({kUrgentOk, kRead}));
        QVERIFY(control(sim, "swap-kept " + std::to_string(family) + " " + std::to_string(a_implant.serial)));
      } else {
        QCOMPARE(a.w().windowTitle(), base + x.title_mark());
      }
      std::vector<int> holds = on_test;
      if (x.holds_urgent_set()) holds = power_on;
      if (since == Since::ProgrammedTestedValue && x.programs)
        holds = with_pw_field(on_test, 15 - 7);  // 0.976 ms: the eighth step
      if (since == Since::ProgrammedTestedValue && !x.programs) {
        holds = sim_image(sim);
        QVERIFY(holds != on_test);
      }
      QCOMPARE(sim_image(sim), holds);
      QCOMPARE(frames_since(sim, frames_from, {0x04}), since == Since::ProgrammedTestedValue ? 1 : 0);
      // The interface's test ended only by its own end, sent before an urgent set or after the
      // interface's own: one it was named for, or one to another implant or to none named (then
      // the End stays owed); not while the program was closed.
      const bool ended_by_urgent = x.another() || since == Since::KeyUnidentifiedReadFails;
      QCOMPARE(in_threshold_test(sim), !x.programs && !x.settled_since() && !ended_by_urgent);
      const std::map<QString, OwedFile> folder = owed_folder();
      QCOMPARE(folder.count(owed_file), std::size_t(x.settled_since() ? 0 : 1));
      if (!x.settled_since()) QVERIFY(end_record_is_whole(folder.at(owed_file)));
      const bool entry_waits = since == Since::KeyUnidentifiedReadFails;
      QCOMPARE(folder.count(QStringLiteral("unidentified.owe")), std::size_t(entry_waits ? 1 : 0));
      if (entry_waits) {
        const OwedFile u = folder.at(QStringLiteral("unidentified.owe"));
        QCOMPARE(u.urgent, QStringList{kUrgentOk});
        QCOMPARE(u.urgent_what, std::vector<int>{1});
        set_taken_at = u.urgent_at[0];
      }
      QCOMPARE(entry_texts_of_serial(a_implant.serial).mid(a_log.size()), x.a_entries());
      if (entry_waits) QVERIFY(control(sim, "wand on"));
    }

    // ---- the implant read again
    const std::vector<int> before_read = sim_image(sim);
    const QStringList a_log_read = entry_texts_of_serial(a_implant.serial);
    std::size_t from = a.box.asked.size();
    a.box.answer("No read has confirmed", {1});
    QVERIFY(a.interrogate(family, a_implant.serial));
    QStringList read_boxes;
    if (x.owed_after_read()) read_boxes << read_box;
    if (since == Since::KeyUnidentifiedReadFails) read_boxes << taker_question(set_taken_at, a_implant.serial);
    QCOMPARE(boxes_since(a, from), read_boxes);
    QCOMPARE(a.w().windowTitle(), base + (x.owed_after_read() ? kEndOwedMark : QString()));
    QCOMPARE(entry_texts_of_serial(a_implant.serial).mid(a_log_read.size()), x.a_read_entries());
    {
      const std::map<QString, OwedFile> folder = owed_folder();
      QCOMPARE(int(folder.size()), x.owed_after_read() ? 1 : 0);
      if (x.owed_after_read()) QVERIFY(end_record_is_whole(folder.at(owed_file)));
    }
    QCOMPARE(sim_image(sim), before_read);

    // ---- End: it gives back only what is still the test's; with nothing owed it sends nothing.
    const std::size_t end_from = received(sim.log_text()).frames.size();
    const QStringList a_log_end = entry_texts_of_serial(a_implant.serial);
    from = a.box.asked.size();
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    t->push(ThrCtl::end_button)->click();
    QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && idle(a); }, kLoadedWaitMs));
    QVERIFY(a.settled());
    const bool end_owed = x.owed_after_read();
    QCOMPARE(frames_since(sim, end_from, {0x04}), end_owed && x.programs ? 1 : 0);
    QCOMPARE(frames_since(sim, end_from, {0x06, 0x03, 0x0D}), end_owed && !x.programs ? 1 : 0);
    QCOMPARE(frames_since(sim, end_from, {0x0B}), 0);
    QCOMPARE(sim_image(sim), end_owed && x.programs ? programmed : before_read);
    QVERIFY(!in_threshold_test(sim));
    QCOMPARE(boxes_since(a, from), QStringList{});
    QCOMPARE(a.w().windowTitle(), base);
    QStringList ended;
    if (end_owed) ended << kEndOk;
    if (end_owed && x.programs) ended << kRead;
    QCOMPARE(entry_texts_of_serial(a_implant.serial).mid(a_log_end.size()), ended);
    QVERIFY(owed_folder().empty());
  }

  // Urgent names another implant under the wand than the one in hand, which takes the set, and
  // the read after it fails: the implant before is out of hand as after a failed read that named
  // another (its values greyed under the notice, no life estimate, only Interrogate and Urgent),
  // its log gains nothing, and the entry goes under the implant that took the set.
  void urgentNamingAnotherLeavesTheFirstOutOfHand_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("sharing_the_byte");
    for (int family : {5, 10, 12, 28})
      for (bool sharing : {false, true})
        QTest::addRow("%d, another %s", family, sharing ? "family" : "of the family") << family << sharing;
  }
  void urgentNamingAnotherLeavesTheFirstOutOfHand() {
    QFETCH(int, family);
    QFETCH(bool, sharing_the_byte);
    const Family& f = table_row(family);
    const Implant& a_implant = f.a;
    const Implant& b_implant = sharing_the_byte ? f.other : f.same;
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    AppOnSim a(family, a_implant.serial);
    QVERIFY(a.started_and_interrogated(family));
    const QString life_line = a.panel()[Ctl::implant_info_label].caption;
    QVERIFY2(!life_line.startsWith(QStringLiteral("* Life (Approx) --- yrs")), qPrintable(life_line));
    const QStringList a_log = entry_texts_of_serial(a_implant.serial);

    QVERIFY(put_implant(a.sim(), b_implant.family, b_implant.serial));
    QVERIFY(control(a.sim(), "drop-reply-to 1"));
    a.box.answer("Telemetry Error", {2});
    const std::size_t from = a.box.asked.size();
    const std::size_t frames_from = received(a.sim().log_text()).frames.size();
    QVERIFY(a.toolbar(12));
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("Telemetry Error") > 0, kLoadedWaitMs);
    QVERIFY(idle(a));
    QVERIFY(a.settled());

    // The set went to the implant named, and stands.
    const Received got = received(a.sim().log_text());
    QCOMPARE(urgent_set_stands(got, last_urgent_at(got, frames_from), sim_image(a.sim()),
                               power_on_of(b_implant.family, b_implant.serial)),
             QString());
    QCOMPARE(boxes_since(a, from), QStringList{QStringLiteral("Telemetry Error")});
    // The implant before is out of hand: the notice names the one under the wand.
    const QString notice =
        QStringLiteral("Another pacemaker is under the wand (identification byte %1, serial number %2) "
                       "and it could not be read: the values shown are not its values.")
            .arg(b_implant.id)
            .arg(b_implant.serial);
    auto* label = a.w().findChild<QLabel*>(QStringLiteral("unread_implant_notice"));
    QVERIFY(label);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), notice);
    QVERIFY(!a.w().panel()->isEnabled());
    QVERIFY2(a.panel()[Ctl::implant_info_label].caption.startsWith(QStringLiteral("* Life (Approx) --- yrs")),
             qPrintable(a.panel()[Ctl::implant_info_label].caption));
    QCOMPARE(a.w().windowTitle(), QString::fromLatin1(a_implant.title) + kNotConfirmedMark);
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    QVERIFY(a.w().command_button(Ctl::interrogate_button)->isEnabled());
    QVERIFY(a.w().action(CommandStates::toolbar(12))->isEnabled());
    for (const char* m : {"life", "tbprog", "pinfo"})
      QVERIFY2(!a.w().action(QString::fromLatin1(m))->isEnabled(), m);
    // Nothing in the log of the implant before; the entry under the one that took the set.
    QCOMPARE(entry_texts_of_serial(a_implant.serial), a_log);
    QCOMPARE(entry_texts_of_serial(b_implant.serial), QStringList{kUrgentOk});
    QVERIFY(owed_folder().empty());

    // A read names it and ends the notice.
    QVERIFY(a.interrogate(b_implant.family, b_implant.serial));
    QVERIFY(!label->isVisible());
    QVERIFY(a.w().panel()->isEnabled());
    QCOMPARE(entry_texts_of_serial(b_implant.serial), QStringList({kUrgentOk, kRead}));
  }
};

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return run_owed_end_child(argc, argv);
  QApplication app(argc, argv);
  OwedEndEvidence test;
  return QTest::qExec(&test, argc, argv);
}

#include "qtest_owed_end_evidence_sim.moc"
