// Every kind of box and window with a loop of its own, open over the real program against the
// simulated interface, while something from outside arrives: the wand's keys, the interface's
// urgent result, the toolbar's Urgent clicked once or twice, Escape, another implant named by a
// read. Nothing runs inside the box's loop: a question stays open until the test answers it, a
// key's command waits until the clinician has answered (and a question is no key's to answer),
// one Urgent press sends one urgent set, and the program lives on. The read after the interface's
// own set that waited behind a box or dialog files nothing: the set stays owed. Oracles: the simulator's
// received frames and its image, the command logs and the patient record as this test's own
// readers read them, the window's own boxes as they stand.

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWindow>

#include "app_on_sim.h"
#include "owed_files.h"
#include "ecg/ecg_records.h"
#include "ecg/record_file.h"
#include "ecg/ui/ecg_viewer.h"
#include "logs/implant_file.h"
#include "record_readers.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_window.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"
#include "threshold/ui/threshold_window.h"
#include "urgent_checks.h"

namespace {

using e2e::AppOnSim;

constexpr int kFamily = 28;
constexpr int kSerial = 4660;
constexpr int kOtherSerial = 4661;
const QString kTyped = QStringLiteral("Grace Hopper");

enum class Kind {
  notice,            // a message box with one button
  closing_question,  // "Do you want to save parameters ?"
  text_box,          // the recording's serial number
  open_dialog,       // the command log to open
  report,            // the patient report itself
  sheet,             // the follow-up sheet over the report
  report_print,      // the report's print dialog
  replace_question,  // the save dialog's question about replacing a file
  typed_question,    // the report's question about its typed data
  viewer_question,   // the recording viewer's print question
  viewer_print,      // the recording viewer's print dialog
};

enum class Event { interrogate_key, program_key, urgent_result, urgent_click, urgent_double, escape, other_implant, link_lost };

// The implant read, then the button of Program or Interrogate once it takes a press; nullptr
// when it does not.
QWidget* read_and_ready(AppOnSim& a, bool program) {
  a.box.answer("save parameters", {2});
  if (!a.started_and_interrogated(kFamily)) return nullptr;
  QWidget* b = a.w().command_button(program ? Ctl::program_button : Ctl::interrogate_button);
  return QTest::qWaitFor([&] { return b->isEnabled() && !a.st().command_running; }, kLoadedWaitMs) ? b : nullptr;
}

bool is_question(Kind k) {
  return k == Kind::closing_question || k == Kind::replace_question || k == Kind::typed_question;
}
// Ended as Cancel by an urgent call (a notice, a dialog that asks for something).
bool urgent_ends(Kind k) {
  return !is_question(k) && k != Kind::report && k != Kind::sheet;
}
// A box or dialog holds back every command and read until it has gone; the report is a window
// the clinician works in, under which the wand's commands run as ever.
bool holds_commands(Kind k) { return k != Kind::report && k != Kind::sheet; }
bool in_report(Kind k) {
  return k == Kind::report || k == Kind::sheet || k == Kind::report_print ||
         k == Kind::replace_question || k == Kind::typed_question;
}
bool in_viewer(Kind k) { return k == Kind::viewer_question || k == Kind::viewer_print; }

QString report_text(ReportWindow* r, const QString& text) {
  auto* bar = r->findChild<QToolBar*>(QStringLiteral("print_toolbar"));
  if (!bar) return {};
  for (QAction* a : bar->actions())
    if (a->text() == text) {
      QTimer::singleShot(0, bar->widgetForAction(a), [w = bar->widgetForAction(a)] { e2e::click(w); });
      return text;
    }
  return {};
}

// Whether the kind stands open on top now.
bool kind_open(Kind k, AppOnSim& a) {
  MessageBoxWindow& box = a.app().message_box_window();
  QWidget* top = blocking::top();
  const auto box_says = [&](const char* part) {
    return box.visible() && box.current()->text_label()->text().contains(QString::fromLatin1(part));
  };
  switch (k) {
    case Kind::notice:
      return box.visible() && !box.current()->second_button()->isVisible();
    case Kind::closing_question:
      return box_says("save parameters");
    case Kind::text_box:
    case Kind::viewer_question:
      return qobject_cast<QInputDialog*>(top) && top->isVisible();
    case Kind::open_dialog:
      return qobject_cast<QFileDialog*>(top) && top->isVisible();
    case Kind::report:
      return qobject_cast<ReportWindow*>(top) && top->isVisible();
    case Kind::sheet:
      return qobject_cast<FollowupWindow*>(top) && top->isVisible();
    case Kind::report_print:
    case Kind::viewer_print:
      return qobject_cast<QPrintDialog*>(top) && top->isVisible();
    case Kind::replace_question:
      return box_says("already exists");
    case Kind::typed_question:
      return box_says("Save it to the record");
  }
  return false;
}

// The clinician's answer to whatever stands on top: YES to the save question (the program goes
// on with the report) and to the typed data, NO to replacing a file, OK to a notice, Cancel to a
// dialog, Close to the report. False when nothing blocks any more.
bool answer_top(AppOnSim& a) {
  MessageBoxWindow& box = a.app().message_box_window();
  if (box.visible()) {
    MessageBoxDialog* d = box.current();
    const QString text = d->text_label()->text();
    if (text.contains(u"save parameters") || text.contains(u"Save it to the record") ||
        !d->second_button()->isVisible())
      d->press_first();
    else
      d->press_second();
    return true;
  }
  QWidget* top = blocking::top();
  if (auto* d = qobject_cast<QDialog*>(top)) {
    QTimer::singleShot(0, d, [d] { d->reject(); });
    return true;
  }
  return false;
}


}  // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Event)

class EventsOverBoxes : public QObject {
  Q_OBJECT

 private slots:
  void nothingRunsInsideABoxAndOnlyTheClinicianAnswers_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Event>("event");
    const std::pair<Kind, const char*> kinds[] = {
        {Kind::notice, "notice"},
        {Kind::closing_question, "closing question"},
        {Kind::text_box, "text box"},
        {Kind::open_dialog, "open dialog"},
        {Kind::report, "report"},
        {Kind::sheet, "follow-up sheet"},
        {Kind::report_print, "report print dialog"},
        {Kind::replace_question, "replace question"},
        {Kind::typed_question, "typed-data question"},
        {Kind::viewer_question, "viewer print question"},
        {Kind::viewer_print, "viewer print dialog"},
    };
    const std::pair<Event, const char*> events[] = {
        {Event::interrogate_key, "Interrogate key"}, {Event::program_key, "Program key"},
        {Event::urgent_result, "interface urgent"}, {Event::urgent_click, "Urgent click"},
        {Event::urgent_double, "Urgent double click"}, {Event::escape, "Escape"},
        {Event::other_implant, "another implant read"}, {Event::link_lost, "link lost"},
    };
    for (const auto& [kind, kname] : kinds)
      for (const auto& [event, ename] : events) QTest::addRow("%s, %s", kname, ename) << kind << event;
  }

  void nothingRunsInsideABoxAndOnlyTheClinicianAnswers() {
    QFETCH(Kind, kind);
    QFETCH(Event, event);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(kFamily, kSerial, /*real_boxes=*/true);
    const std::vector<int> power_on = e2e::sim_image(a.sim());
    QVERIFY(a.started_and_interrogated(kFamily));
    const QString under = QString::number(a.st().model_id) + "/" + QString::number(kSerial);
    const QString record = ImplantFile().name_file(a.st(), ".imd", false);
    QToolButton* urgent_button = e2e::toolbar_button(a.w(), 12);
    QVERIFY(urgent_button);
    // A file the save dialog is pointed at, so that it asks about replacing it.
    const QString existing = data.path() + "/kept.pdf";
    {
      QFile f(existing);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("kept");
    }
    // A recording for the viewer, written record by record as the program writes one.
    const QString mex = a.st().listed_log_path.chopped(4) + ".mex";
    if (in_viewer(kind))
      for (int r = 1; r <= 40; ++r) {
        MarkerLogRecord rec;
        for (int i = 0; i < 33; ++i) rec.samples[std::size_t(i)] = std::uint8_t(128 + (i * 3 + r) % 50);
        QVERIFY(record_file::write_record(mex, r, kMarkerRecordLen, rec.bytes()));
      }
    // Packets drawn on the live strip: each is a turn of the event loop with the stream read.
    int drawn = 0;
    int last_x = a.app().strip().cursor_x();
    QTimer strip_watch;
    strip_watch.setInterval(5);
    QObject::connect(&strip_watch, &QTimer::timeout, [&] {
      if (a.app().strip().cursor_x() != last_x) {
        last_x = a.app().strip().cursor_x();
        ++drawn;
      }
    });
    strip_watch.start();

    // 0 opening; 1 open, the event fired; 2 taken, checked; 3 answering; 4 settling; 5 done.
    int phase = 0;
    int step = 0;  // within the opening
    QString wrong;
    QPointer<QWidget> opened;
    std::size_t mark = 0;
    std::size_t frames_at_open = 0;
    int drawn_at = 0;
    int controls_before = 0;
    int turns_since_lost = -1;  // the watch's ticks since the watchdog found the stream gone
    bool question_stood = false;
    bool told_lost = false;
    QElapsedTimer since;
    since.start();
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      MessageBoxWindow& shown = a.app().message_box_window();
      if (shown.visible() && shown.current()->text_label()->text().contains(u"Interface connection lost"))
        told_lost = true;
      if (phase < 5 && since.elapsed() > 30000) {
        QWidget* top = blocking::top();
        wrong += QStringLiteral("stuck in phase %1.%2 (command running %3, on top %4, urgent at %5); ")
                     .arg(phase)
                     .arg(step)
                     .arg(a.st().command_running)
                     .arg(top ? QString::fromLatin1(top->metaObject()->className()) : QStringLiteral("nothing"))
                     .arg(e2e::last_urgent_at(e2e::received(a.sim().log_text()), frames_at_open));
        phase = 3;
        since.restart();
      }
      switch (phase) {
        case 0: {
          ReportWindow* r = a.app().report_window();
          if (in_report(kind) && kind != Kind::report && step == 1 && r && r->isVisible()) {
            step = 2;
            if (kind == Kind::report_print) report_text(r, QStringLiteral("Print"));
            if (kind == Kind::sheet) report_text(r, QStringLiteral("Follow-Up"));
            if (kind == Kind::replace_question) {
              e2e::pick_in_next_file_dialog(existing);
              report_text(r, QStringLiteral("Save As PDF"));
            }
            if (kind == Kind::typed_question) {
              r->findChild<QLineEdit*>(QStringLiteral("patient_name_line"))->setText(kTyped);
              QTimer::singleShot(0, r, [r] { r->reject(); });
            }
            return;
          }
          // No patient record yet: the sheet says so before it opens.
          if (kind == Kind::sheet && step == 2 && a.app().message_box_window().visible()) {
            a.app().message_box_window().current()->press_first();
            return;
          }
          if (in_viewer(kind) && step == 1) {
            auto* v = a.w().findChild<EcgViewer*>();
            if (!v || !v->isVisible()) return;
            step = 2;
            if (kind == Kind::viewer_print) e2e::accept_next_input_box();
            QTimer::singleShot(0, v, [v] { v->print_clicked(); });
            return;
          }
          if (!kind_open(kind, a)) return;
          opened = blocking::top();
          frames_at_open = e2e::received(a.sim().log_text()).frames.size();
          mark = a.sim().log_text().size();
          controls_before = e2e::count_of(a.sim().log_text(), "control: ");
          phase = 1;
          switch (event) {
            case Event::interrogate_key:
              a.sim().command("key interrogate");
              break;
            case Event::program_key:
              a.sim().command("key program");
              break;
            case Event::urgent_result:
              a.sim().command("urgent-key");
              break;
            case Event::other_implant:
              a.sim().command("swap " + std::to_string(kFamily) + " " + std::to_string(kOtherSerial));
              a.sim().command("key interrogate");
              break;
            case Event::urgent_click:
              e2e::click(urgent_button);
              break;
            case Event::urgent_double:
              // The second press arrives while the first one's call is on its way.
              QTimer::singleShot(0, urgent_button, [urgent_button] { e2e::click(urgent_button); });
              e2e::click(urgent_button);
              break;
            case Event::escape:
              if (opened) QTest::keyClick(opened, Qt::Key_Escape);
              break;
            case Event::link_lost:
              a.sim().command("vanish");
              break;
          }
          drawn_at = drawn;
          return;
        }
        case 1: {
          const std::string log = a.sim().log_text();
          const bool urgent = event == Event::urgent_click || event == Event::urgent_double;
          const int controls = event == Event::other_implant ? 2
                               : (urgent || event == Event::escape) ? 0
                                                                    : 1;
          if (e2e::count_of(log, "control: ") < controls_before + controls) return;
          if (urgent && (e2e::last_urgent_at(e2e::received(log), frames_at_open) == 0 ||
                         a.st().command_running))
            return;
          if (event == Event::link_lost) {
            // No stream comes: the watchdog finds it gone, and a few turns of the loop follow.
            if (turns_since_lost < 0 && !a.app().supervisor().watchdog().isActive()) turns_since_lost = 0;
            if (turns_since_lost < 0 || ++turns_since_lost < 5) return;
            // The session's end (recordings, the test window, the box that tells it) waits until
            // the box or dialog is answered.
            if (holds_commands(kind) && told_lost) wrong += "the link-lost exit ran inside the box; ";
          } else if (drawn < drawn_at + 4) {
            return;
          }
          // Taken: what stands now.
          const bool open_now = opened && opened->isVisible();
          if (is_question(kind) && event != Event::escape) {
            question_stood = open_now;
            if (!open_now) wrong += "the question went; ";
          }
          // The urgent call, the clinician's or the read after the interface's own, ends as
          // Cancel what it may end, and runs above the rest.
          const bool urgent_call = urgent || event == Event::urgent_result;
          if (urgent_call && urgent_ends(kind) && open_now) wrong += "Urgent left the dialog; ";
          if (event == Event::escape && open_now) wrong += "Escape left it open; ";
          if (!urgent_call && open_now && holds_commands(kind) &&
              e2e::received(log).frames.size() - frames_at_open != std::size_t(controls))
            wrong += "a frame went out under the box; ";
          phase = 3;
          return;
        }
        case 3:
          if (answer_top(a)) return;
          if (a.st().command_running) return;
          phase = 4;
          drawn_at = drawn;
          return;
        case 4:
          if (a.st().command_running || blocking::top() || a.app().message_box_window().visible()) {
            drawn_at = drawn;
            answer_top(a);
            return;
          }
          if (event != Event::link_lost && drawn < drawn_at + 8) return;
          phase = 5;
          return;
        default:
          return;
      }
    });
    watch.start();
    // The kind opened as the clinician opens it.
    QTimer::singleShot(0, &a.w(), [&] {
      step = 1;
      switch (kind) {
        case Kind::notice:
          a.w().action(QStringLiteral("ab"))->trigger();
          break;
        case Kind::closing_question:
          a.w().close();
          break;
        case Kind::text_box:
          a.toolbar(15);
          break;
        case Kind::open_dialog:
          a.menu(QStringLiteral("openlog"));
          break;
        case Kind::report:
        case Kind::sheet:
        case Kind::report_print:
        case Kind::replace_question:
        case Kind::typed_question:
          a.toolbar(17);
          break;
        case Kind::viewer_question:
        case Kind::viewer_print:
          e2e::pick_in_next_file_dialog(mex);
          a.menu(QStringLiteral("eclog"));
          break;
      }
    });
    QVERIFY2(QTest::qWaitFor([&] { return phase == 5; }, kLoadedWaitMs),
             qPrintable(QStringLiteral("phase %1.%2; %3").arg(phase).arg(step).arg(wrong)));
    watch.stop();
    strip_watch.stop();
    if (auto* v = a.w().findChild<EcgViewer*>()) v->close();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // The program lives on, with nothing left open.
    QVERIFY(a.w().isVisible());
    QVERIFY(!blocking::top());
    const std::string log = a.sim().log_text();
    const e2e::Received got = e2e::received(log);
    const std::string after = log.substr(mark);
    const bool urgent = event == Event::urgent_click || event == Event::urgent_double ||
                        event == Event::urgent_result;
    // Exactly one urgent set for one press (or the interface's own), standing in the implant,
    // and exactly one urgent entry, under the implant that took it.
    int urgent_sets = 0;
    for (std::size_t i = frames_at_open; i < got.frames.size(); ++i)
      urgent_sets += (!got.frames[i].empty() && got.frames[i][0] == 0x0B) || got.controls[i] == "urgent-key";
    QCOMPARE(urgent_sets, urgent ? 1 : 0);
    // The program key's Program came once the clinician had answered; never under a question,
    // nor while a recording is viewed (nothing of a view is programmed).
    QCOMPARE(e2e::count_of(after, "rx 04 "),
             event == Event::program_key && !is_question(kind) && !in_viewer(kind) ? 1 : 0);
    if (urgent) {
      const std::size_t at = e2e::last_urgent_at(got, frames_at_open);
      const QString stands = e2e::urgent_set_stands(got, at, e2e::sim_image(a.sim()), power_on);
      QVERIFY2(stands.isEmpty(), qPrintable(stands));
      if (event == Event::urgent_result && holds_commands(kind)) {
        // The interface's own set with a box or dialog standing: the read after it waited behind
        // that, so it is no evidence of who took the set. It stays owed as not confirmed, and the
        // read's question whether this implant took it was answered No.
        QVERIFY(e2e::entries_by_implant(QStringLiteral("Urgent Programming OK")).empty());
        QStringList owed;
        for (const auto& [name, file] : e2e::owed_folder()) owed << file.urgent;
        QCOMPARE(owed, QStringList{QStringLiteral("Urgent Programming OK")});
      } else {
        const QString filed = e2e::one_urgent_entry_for(under);
        QVERIFY2(filed.isEmpty(), qPrintable(filed));
      }
    } else {
      QVERIFY(e2e::entries_by_implant(QStringLiteral("Urgent Programming OK")).empty());
    }
    // A wand key's read came once the clinician had answered, unless a question stood (no key
    // answers one, nor starts a command under it).
    const bool key_read = (event == Event::interrogate_key || event == Event::other_implant);
    QCOMPARE(e2e::count_of(after, "rx 01 ") > 0, (key_read && !is_question(kind)) || urgent);
    QCOMPARE(a.st().serial_no,
             event == Event::other_implant && !is_question(kind) ? kOtherSerial : kSerial);
    if (is_question(kind) && event != Event::escape) QVERIFY(question_stood);
    // A link that went is told, once what stood open has been answered.
    QCOMPARE(told_lost, event == Event::link_lost);
    // The typed name, answered YES, is in the implant's record.
    if (kind == Kind::typed_question) QCOMPARE(e2e::stored_patient_name(record), kTyped);
    qunsetenv("XDG_DATA_HOME");
  }

  // A threshold test runs and another implant of the family is under the wand: the first click
  // on Urgent sends the urgent set at once; the box that tells that the test of the implant in
  // hand was not ended (its end was not taken on the other implant) comes after it, never before.
  void urgentDuringATestOverAnotherImplantGoesOutBeforeItsBox() {
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(kFamily, kSerial, /*real_boxes=*/true);
    QVERIFY(a.started_and_interrogated(kFamily));
    QVERIFY(a.toolbar(9));
    ThresholdWindow* t = a.app().threshold_window();
    QVERIFY(t);
    t->push(ThrCtl::start_button)->click();
    QTRY_VERIFY_WITH_TIMEOUT(a.st().thr.running && !a.st().command_running, kLoadedWaitMs);
    QVERIFY(e2e::put_implant(a.sim(), kFamily, kOtherSerial));
    const std::size_t frames_before = e2e::received(a.sim().log_text()).frames.size();
    MessageBoxWindow& shown = a.app().message_box_window();
    QStringList boxes;
    QStringList urgent_sent_when_shown;
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, [&] {
      if (!shown.visible()) return;
      boxes << shown.current()->text_label()->text();
      const e2e::Received got = e2e::received(a.sim().log_text());
      urgent_sent_when_shown << (e2e::last_urgent_at(got, frames_before) > 0 ? "sent" : "not sent");
      shown.current()->press_first();
    });
    answer.start();
    const QString not_ended = QStringLiteral("was not ended");
    QToolButton* urgent_button = e2e::toolbar_button(a.w(), 12);
    QVERIFY(urgent_button);
    e2e::click(urgent_button);
    QVERIFY(QTest::qWaitFor(
        [&] {
          return boxes.filter(not_ended).size() == 1 &&
                 !a.st().command_running && !shown.visible();
        },
        kLoadedWaitMs));
    answer.stop();
    QCOMPARE(boxes.filter(not_ended),
             QStringList{QStringLiteral("The threshold test of the pacemaker with serial number %1 was not "
                                        "ended: the end of its test did not reach it, and it may still run "
                                        "at its test value. Put the wand over it and read it, then open the "
                                        "threshold test and press End.")
                             .arg(kSerial)});
    const int at = int(boxes.indexOf(boxes.filter(not_ended).first()));
    QCOMPARE(urgent_sent_when_shown.at(at), QStringLiteral("sent"));
    int urgent_sets = 0;
    const e2e::Received got = e2e::received(a.sim().log_text());
    for (std::size_t i = frames_before; i < got.frames.size(); ++i)
      urgent_sets += !got.frames[i].empty() && got.frames[i][0] == 0x0B;
    QCOMPARE(urgent_sets, 1);
    qunsetenv("XDG_DATA_HOME");
  }

  // A statistics window whose Read waits for a late reply: Escape, the close button and the
  // program's reject keep it open (it would be deleted under the read that returns into it);
  // once the read has returned, it closes as ever. {older family, plus family} x {Escape, close,
  // reject}.
  void aStatisticsWindowStaysWhileItsReadWaits_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("how");
    for (int family : {24, 28})
      for (const char* how : {"Escape", "close", "reject"})
        QTest::addRow("family %d, %s", family, how) << family << QString::fromLatin1(how);
  }
  void aStatisticsWindowStaysWhileItsReadWaits() {
    QFETCH(int, family);
    QFETCH(QString, how);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(family, kSerial);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    QVERIFY(a.toolbar(6));
    QVERIFY(QTest::qWaitFor([&] { return a.app().stats_window_open(); }, kLoadedWaitMs));
    QPointer<QDialog> w = a.app().stats_window();
    QVERIFY(w);
    const auto busy = [&] {
      if (auto* plus = qobject_cast<FstatNWindow*>(w.data())) return plus->busy();
      if (auto* older = qobject_cast<FstatWindow*>(w.data())) return older->busy();
      return false;
    };
    QVERIFY(QTest::qWaitFor([&] { return w && !busy() && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(e2e::control(a.sim(), "delay 7 1500"));
    bool stood = false;
    bool asked = false;
    QTimer::singleShot(0, w, [&] {
      asked = true;
      if (auto* plus = qobject_cast<FstatNWindow*>(w.data())) plus->read();
      if (auto* older = qobject_cast<FstatWindow*>(w.data())) older->read();
    });
    QTimer act;
    act.setInterval(10);
    connect(&act, &QTimer::timeout, [&] {
      if (!w || !busy()) return;
      act.stop();
      if (how == u"Escape")
        QTest::keyClick(w, Qt::Key_Escape);
      else if (how == u"close")
        w->close();
      else
        w->reject();
      stood = w && w->isVisible();
    });
    act.start();
    QVERIFY(QTest::qWaitFor([&] { return asked && !act.isActive() && w && !busy() && !a.st().command_running; },
                            kLoadedWaitMs));
    QVERIFY(stood);
    QVERIFY(w && w->isVisible());
    QVERIFY(e2e::control(a.sim(), "delay 7 0"));
    // Over, it closes as the clinician closes it.
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, kLoadedWaitMs));
    QVERIFY(a.w().isVisible());
    qunsetenv("XDG_DATA_HOME");
  }

  // A quick double or triple click on a button that starts a command (the panel's Interrogate
  // and Program, the toolbar's Interrogate, Program and Urgent) whose first click's command is
  // over before the next click comes (its replies are quick): the clicks of one double or triple
  // click are one press. One request in the simulator's log, one entry in the implant's command
  // log as this test's own reader reads it.
  void aDoubleOrTripleClickIsOnePress_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("clicks");
    for (const char* button : {"panel Program", "panel Interrogate", "toolbar Program", "toolbar Interrogate",
                               "toolbar Urgent"})
      for (int clicks : {2, 3}) QTest::addRow("%s, %d clicks", button, clicks) << QString::fromLatin1(button) << clicks;
  }
  void aDoubleOrTripleClickIsOnePress() {
    QFETCH(QString, button);
    QFETCH(int, clicks);
    const bool program = button.endsWith(u"Program");
    const bool urgent = button.endsWith(u"Urgent");
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(kFamily, kSerial);
    QWidget* b = read_and_ready(a, program);
    QVERIFY(b);
    if (button.startsWith(u"toolbar")) b = e2e::toolbar_button(a.w(), urgent ? 12 : program ? 3 : 2);
    QVERIFY(b && b->isEnabled());
    const QString log = log_root() + QStringLiteral("/Marvik/K4660.iex");
    const std::vector<e2e::StoredEntry> before = e2e::read_stored_log(log).entries;
    QVERIFY(!before.empty());
    const std::string request = urgent ? "rx 0B " : program ? "rx 04 " : "rx 01 ";
    const std::size_t mark = a.sim().log_text().size();
    QWindow* window = b->window()->windowHandle();
    const QPoint at = b->mapTo(b->window(), b->rect().center());
    for (int k = 0; k < clicks; ++k) {
      // The window system delivers each click whole; the first one's command runs within it.
      QTest::mousePress(window, Qt::LeftButton, {}, at);
      QTest::mouseRelease(window, Qt::LeftButton, {}, at);
      QVERIFY(QTest::qWaitFor(
          [&] { return e2e::count_of(a.sim().log_text().substr(mark), request) > 0 && !a.st().command_running; },
          kLoadedWaitMs));
      if (k == 0) QCOMPARE(e2e::count_of(a.sim().log_text().substr(mark), request), 1);
      // The next click 80 ms after this one's release (QTest's clock put the double-click
      // interval after it).
      QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval - 80;
    }
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    QVERIFY(a.settled());
    QCOMPARE(e2e::count_of(a.sim().log_text().substr(mark), request), 1);
    const std::vector<e2e::StoredEntry> after = e2e::read_stored_log(log).entries;
    const auto starting = [](const std::vector<e2e::StoredEntry>& entries, std::size_t from, const QString& text) {
      return std::count_if(entries.begin() + std::ptrdiff_t(from), entries.end(),
                           [&](const e2e::StoredEntry& e) { return e.text.startsWith(text); });
    };
    if (urgent) {
      QCOMPARE(starting(after, before.size(), QStringLiteral("Urgent Programming OK")), 1);
    } else {
      QCOMPARE(after.size(), before.size() + 1);
      if (program) QCOMPARE(after.back().text.section(QLatin1Char(':'), 0, 0), QStringLiteral("Programming OK"));
    }
    qunsetenv("XDG_DATA_HOME");
  }

  // A double or triple click on Interrogate or Program: a press that came while the first
  // click's command was on its way starts nothing, also when it is released after that command
  // has ended. One press, one command: one set, one entry.
  void aPressWhileItsCommandRunsStartsNothing_data() {
    QTest::addColumn<bool>("program");
    QTest::newRow("Program") << true;
    QTest::newRow("Interrogate") << false;
  }
  void aPressWhileItsCommandRunsStartsNothing() {
    QFETCH(bool, program);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(kFamily, kSerial);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(kFamily));
    QWidget* b = a.w().command_button(program ? Ctl::program_button : Ctl::interrogate_button);
    QVERIFY(QTest::qWaitFor([&] { return b->isEnabled() && !a.st().command_running; }, kLoadedWaitMs));
    const std::string request = program ? "rx 04 " : "rx 01 ";
    const std::size_t mark = a.sim().log_text().size();
    const int entries_before = a.app().logs().list.rows();
    QWindow* window = b->window()->windowHandle();
    const QPoint at = b->mapTo(b->window(), b->rect().center());
    bool pressed_during = false;
    // The next press comes while the first click's command waits for its reply.
    QTimer::singleShot(0, b, [&] {
      pressed_during = a.st().command_running;
      QTest::mousePress(window, Qt::LeftButton, {}, at);
    });
    e2e::click(b);
    QVERIFY(QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(pressed_during);
    const int requests = e2e::count_of(a.sim().log_text().substr(mark), request);
    const int entries = a.app().logs().list.rows();
    QVERIFY(requests > 0);
    QVERIFY(entries > entries_before);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    // Settled: the live strip has drawn on for a while with no command running.
    int moved = 0, x = a.app().strip().cursor_x();
    QVERIFY(QTest::qWaitFor(
        [&] {
          if (a.app().strip().cursor_x() != x) {
            x = a.app().strip().cursor_x();
            moved = a.st().command_running ? 0 : moved + 1;
          }
          return moved >= 8;
        },
        kLoadedWaitMs));
    QCOMPARE(e2e::count_of(a.sim().log_text().substr(mark), request), requests);
    QCOMPARE(a.app().logs().list.rows(), entries);
    // A press once the command has ended is a command of its own.
    e2e::click(b);
    QVERIFY(QTest::qWaitFor(
        [&] { return e2e::count_of(a.sim().log_text().substr(mark), request) > requests && !a.st().command_running; },
        kLoadedWaitMs));
    qunsetenv("XDG_DATA_HOME");
  }

  // The wand's Interrogate key pressed under the recording's name dialog is held until the
  // dialog has gone; an urgent call that comes meanwhile (the toolbar's Urgent, the interface's
  // urgent key) ends the dialog as Cancel and goes first: the urgent set before any read request
  // in the simulator's frame log. The held key is dropped then: the urgent call reads the
  // implant itself, once.
  void aHeldInterrogateKeyNeverGoesBeforeUrgent_data() {
    QTest::addColumn<bool>("clicked");
    QTest::newRow("Urgent click") << true;
    QTest::newRow("interface urgent key") << false;
  }
  void aHeldInterrogateKeyNeverGoesBeforeUrgent() {
    QFETCH(bool, clicked);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(kFamily, kSerial, /*real_boxes=*/true);
    QVERIFY(a.started_and_interrogated(kFamily));
    // Driven from a timer's ticks: the dialog's loop runs under the test until Urgent ends it.
    int phase = 0;  // 0 opening; 1 the key sent; 2 held, Urgent sent; 3 stuck
    bool held = false;
    std::size_t mark = 0, frames_at = 0;
    int moved = 0, x = 0;
    QElapsedTimer since;
    since.start();
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      // Stuck (the dialog never opened, or stayed): answered, so that the test ends and fails.
      if (phase < 3 && since.elapsed() > kLoadedWaitMs / 2 && answer_top(a)) phase = 3;
      // The interface's set came while the dialog stood: the read after it waited, so it asks
      // whether the implant it read took the set. No.
      MessageBoxWindow& box = a.app().message_box_window();
      if (phase == 2 && box.visible() &&
          box.current()->text_label()->text().startsWith(QStringLiteral("No read has confirmed"))) {
        QPointer<MessageBoxDialog> q = box.current();
        QTimer::singleShot(0, q, [q] {
          if (q && q->isVisible()) q->press_second();
        });
      }
      if (phase == 0 && kind_open(Kind::text_box, a)) {
        mark = a.sim().log_text().size();
        frames_at = e2e::received(a.sim().log_text()).frames.size();
        x = a.app().strip().cursor_x();
        a.sim().command("key interrogate");
        phase = 1;
      } else if (phase == 1) {
        // Held: the stream has gone on for a while past the key, and nothing was read.
        if (a.app().strip().cursor_x() != x) {
          x = a.app().strip().cursor_x();
          ++moved;
        }
        if (moved < 6 || e2e::count_of(a.sim().log_text().substr(mark), "control: ") == 0) return;
        held = kind_open(Kind::text_box, a) && e2e::count_of(a.sim().log_text().substr(mark), "rx 01 ") == 0;
        phase = 2;
        if (clicked)
          e2e::click(e2e::toolbar_button(a.w(), 12));
        else
          a.sim().command("urgent-key");
      }
    });
    watch.start();
    QTimer::singleShot(0, &a.w(), [&] { a.toolbar(15); });
    QVERIFY(QTest::qWaitFor(
        [&] {
          return phase == 3 || (phase == 2 && e2e::last_urgent_at(e2e::received(a.sim().log_text()), frames_at) > 0 &&
                 e2e::count_of(a.sim().log_text().substr(mark), "rx 01 ") > 0 && !a.st().command_running &&
                 !blocking::top() && !a.app().message_box_window().visible());
        },
        kLoadedWaitMs));
    watch.stop();
    QVERIFY(held);
    QCOMPARE(phase, 2);
    QVERIFY(a.settled());
    const e2e::Received got = e2e::received(a.sim().log_text());
    std::size_t first_urgent = 0, first_read = 0;
    for (std::size_t i = got.frames.size(); i-- > frames_at;) {
      const std::vector<int>& f = got.frames[i];
      if ((!f.empty() && f[0] == 0x0B) || got.controls[i] == "urgent-key") first_urgent = i;
      if (!f.empty() && f[0] == 0x01) first_read = i;
    }
    QVERIFY(first_urgent > 0);
    QVERIFY2(first_urgent < first_read, "a read went out before the urgent set");
    QCOMPARE(e2e::count_of(a.sim().log_text().substr(mark), "rx 01 "), 1);
    QVERIFY(a.w().isVisible());
    qunsetenv("XDG_DATA_HOME");
  }
};

QTEST_MAIN(EventsOverBoxes)
#include "qtest_events_over_boxes_sim.moc"
