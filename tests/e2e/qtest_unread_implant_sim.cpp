// A read that names another implant and then fails ends the implant before, through the real
// main window on the simulated interface. K4660 (family 28) is read and worked on as a clinic
// does: a rate edit pending, the statistics and clock windows open, the report with the
// patient's name typed and saved, the PVARP picker open. Then another implant is put under the
// wand and a read names it and fails (its next reply lost then Cancel, the implant gone after
// the naming, the interface's urgent key then the read failing, the link lost after the naming).
// Nothing of K4660 may then be offered or sent as the implant in hand's: Program by button and
// by the wand's key sends nothing, its windows and picker have closed, the panel is greyed under
// the notice, and only what needs no implant is offered. A read of the implant named then shows
// what a fresh read of it shows, and so does a read of K4660 again.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "app_on_sim.h"
#include "panel_lines.h"
#include "picker_steps.h"
#include "pickers/ui/picker_windows.h"
#include "reports/ui/report_window.h"
#include "stats/ui/fstat_n_window.h"
#include "tools/ui/clock_window.h"

using namespace e2e;
using pickers::PickerKind;

namespace {

constexpr int kOldFamily = 28;
constexpr int kOldSerial = 4660;
const QString kName = QStringLiteral("Anna Berg");
const QString kLinkLost = QStringLiteral("Interface connection lost, please check connection");

// How the read that names the other implant starts and fails. The last three are requests
// addressed to K4660 that the other implant refuses, "Interrogate?" answered Yes, and the read's
// values lost.
enum class Failure { reply_lost, implant_off, urgent_key, link_lost, stats_read, clock_read, program_refused };

// An image as the simulator's swap takes it.
std::string image_hex(const std::vector<int>& image) {
  std::string out;
  for (int b : image) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", b & 0xFF);
    out += two;
  }
  return out;
}

bool shown(QWidget* w) { return w && w->isVisible(); }

// The Interrogate button on the interface `now` (the one plugged in again after a lost link);
// true once a request reached it and the implant `family`, `serial` is in hand.
bool read_on(AppOnSim& a, RunningSim& now, int family, int serial) {
  const std::size_t from = now.log_text().size();
  QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
  return QTest::qWaitFor(
      [&] {
        return received_since(now, from, "01 ") > 0 && a.st().model_code == family &&
               a.st().serial_no == serial && !a.st().command_running;
      },
      kLoadedWaitMs);
}

// The panel a program that has read only this implant shows: a fresh application, the
// simulator holding `image`.
QStringList fresh_panel(int family, int serial, const std::vector<int>& image) {
  AppOnSim f(family, serial);
  f.box.answer("save parameters", {2});
  if (!f.started()) return {QStringLiteral("not started")};
  if (!control(f.sim(), "swap " + std::to_string(family) + " " + std::to_string(serial) + " " +
                            image_hex(image)))
    return {QStringLiteral("not swapped")};
  if (!read_by(f, family, serial, false)) return {QStringLiteral("not read")};
  return panel_lines(f.panel());
}

}  // namespace

Q_DECLARE_METATYPE(Failure)

class UnreadImplantSim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // Another family (its identification reply names it before its values come). The same family
  // has no such seam: its interrogation, addressed by family alone, is answered by its values.
  void aReadThatNamesAnotherImplantAndFailsEndsTheOneBefore_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("serial");
    QTest::addColumn<Failure>("failure");
    const struct {
      const char* name;
      Failure f;
    } failures[] = {{"reply lost then Cancel", Failure::reply_lost},
                    {"implant off after the naming", Failure::implant_off},
                    {"interface's urgent key, read fails", Failure::urgent_key},
                    {"link lost after the naming", Failure::link_lost}};
    for (const auto& [family, serial] : {std::pair{21, 100}, std::pair{13, 1235}})
      for (const auto& f : failures)
        QTest::addRow("%d/%d, %s", family, serial, f.name) << family << serial << f.f;
    // The windows' own requests and Program, whose refusal leads to the read.
    const struct {
      const char* name;
      Failure f;
    } refused[] = {{"statistics Read refused, read fails", Failure::stats_read},
                   {"clock Read refused, read fails", Failure::clock_read},
                   {"Program refused, read fails", Failure::program_refused}};
    for (const auto& f : refused) QTest::addRow("21/100, %s", f.name) << 21 << 100 << f.f;
  }
  void aReadThatNamesAnotherImplantAndFailsEndsTheOneBefore() {
    QFETCH(int, family);
    QFETCH(int, serial);
    QFETCH(Failure, failure);
    QStringList old_fresh, new_read;
    std::vector<int> new_image;
    {
      AppOnSim a(kOldFamily, kOldSerial);
      a.box.answer("save parameters", {2});
      a.box.answer("not been saved", {2});
      a.box.answer("could not be read", {2});  // Cancel
      std::unique_ptr<RunningSim> back;  // the interface plugged in again after a lost link
      a.box.on_ask = [&](const MessageRequest& r) {
        if (!QString::fromStdString(r.text).startsWith(kLinkLost) || back) return;
        sim::Options o = options_for(family, serial);
        for (int b : sim_image(a.sim())) o.image.push_back(std::uint8_t(b));
        back = std::make_unique<RunningSim>(o, false);
        qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(back->device()));
      };
      a.box.answer(kLinkLost.toStdString(), {1});
      QVERIFY(a.started_and_interrogated(kOldFamily));
      QCOMPARE(a.st().serial_no, kOldSerial);
      old_fresh = panel_lines(a.panel());
      const std::vector<int> old_image = sim_image(a.sim());

      // K4660 worked on: a rate edit pending, statistics, clock, the report typed and saved,
      // the PVARP picker left open.
      QVERIFY(pick_rate(a, a.caption(Ctl::rate_bpm_button), 2));
      QCOMPARE(a.st().params_changed, 1);
      QVERIFY(a.toolbar(6));
      QTRY_VERIFY_WITH_TIMEOUT(a.app().stats_window_open(), kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
      QPointer<QDialog> stats = a.app().stats_window();
      QVERIFY(a.menu(QStringLiteral("stDTTM")));
      QPointer<ClockWindow> clock = a.w().findChild<ClockWindow*>();
      QVERIFY(shown(clock));
      a.app().open_report();
      QPointer<ReportWindow> report = a.app().report_window();
      QVERIFY(report);
      report->findChild<QLineEdit*>("patient_name_line")->setText(kName);
      QVERIFY(report->on_save_record_clicked());
      pickers::PickerWindow* pvarp = open_picker(a, Ctl::pvarp_button, PickerKind::Frf);
      QVERIFY(pvarp);
      a.box.asked.clear();

      // Another implant under the wand; a read names it and fails.
      QVERIFY(put_implant(a.sim(), family, serial));
      const std::size_t from = a.sim().log_text().size();
      switch (failure) {
        case Failure::reply_lost:
          // Refusal, identification, the two handshake steps; the fifth reply is its values.
          QVERIFY(control(a.sim(), "drop-reply-after 4"));
          QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
          break;
        case Failure::implant_off: {
          // The first handshake step's reply held back while the implant leaves the wand (the
          // read runs inside the click, so a timer watches for the step).
          QVERIFY(control(a.sim(), "delay 6 1500"));
          QTimer watch;
          watch.setInterval(10);
          QObject::connect(&watch, &QTimer::timeout, [&] {
            if (received_since(a.sim(), from, "06 ") == 0) return;
            a.sim().command("implant off");
            watch.stop();
          });
          watch.start();
          QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
          break;
        }
        case Failure::urgent_key:
          QVERIFY(control(a.sim(), "drop-reply-after 4"));
          QVERIFY(control(a.sim(), "urgent-key"));
          break;
        case Failure::link_lost:
          QVERIFY(control(a.sim(), "vanish-after 6"));
          QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
          break;
        case Failure::stats_read:
        case Failure::clock_read:
        case Failure::program_refused:
          // The refusal, then the read's refusal, identification and handshake steps.
          a.box.answer("Interrogate?", {1});
          QVERIFY(control(a.sim(), "drop-reply-after 5"));
          if (failure == Failure::stats_read) {
            auto* plus = qobject_cast<FstatNWindow*>(stats.data());
            QVERIFY(plus);
            plus->read();
          } else if (failure == Failure::clock_read) {
            clock->on_read_implant_clock_clicked();
          } else {
            a.program();
          }
          break;
      }
      QTRY_VERIFY_WITH_TIMEOUT(received_since(a.sim(), from, "02 ") > 0, kLoadedWaitMs);
      QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running &&
                                   (failure != Failure::link_lost || (back && a.app().link().is_open())),
                               kLoadedWaitMs);
      RunningSim& now = back ? *back : a.sim();
      QVERIFY(a.settled(6, &now));  // the session's end runs on a later turn of the event loop
      if (failure == Failure::implant_off) QVERIFY(control(now, "implant on"));
      if (failure != Failure::link_lost) QVERIFY(control(now, "delay 6 0"));

      // The box named the implant under the wand.
      const QString notice =
          QStringLiteral("Another pacemaker is under the wand (identification byte %1, serial "
                         "number %2) and it could not be read: the values shown are not its values.")
              .arg(family)
              .arg(serial);
      QStringList asked;
      for (const MessageRequest& r : a.box.asked) asked << QString::fromStdString(r.text);
      if (failure != Failure::link_lost)
        QVERIFY2(asked.join('|').contains(notice),
                 qPrintable(asked.join(" | ") + QString::fromStdString(now.log_text().substr(from))));

      // Program, by the button and by the wand's key, sends nothing.
      const std::vector<int> image_before = sim_image(now);
      const std::size_t mark = now.log_text().size();
      QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
      QTest::mouseClick(a.w().command_button(Ctl::program_button), Qt::LeftButton);
      QVERIFY(a.settled(6, &now));
      QVERIFY(a.key_handled("program", &now));
      QCOMPARE(received_since(now, mark, "04 "), 0);
      QCOMPARE(sim_image(now), image_before);

      // K4660's windows and picker closed; the panel greyed under the notice.
      QVERIFY(!a.app().stats_window_open());
      QVERIFY(!shown(stats));
      QVERIFY(!shown(clock));
      QVERIFY(!shown(report));
      QVERIFY(!shown(a.app().pickers().window(PickerKind::Frf)));
      QVERIFY(!a.w().panel()->isEnabled());
      auto* label = a.w().findChild<QLabel*>(QStringLiteral("unread_implant_notice"));
      QVERIFY(label);
      QVERIFY(label->isVisible());
      QCOMPARE(label->text(), notice);
      // Only what needs no implant: the report, statistics, clock and the rest are off.
      for (int tb : {3, 5, 6, 7, 8, 9, 14, 17})
        QVERIFY2(!a.w().action(CommandStates::toolbar(tb))->isEnabled(), qPrintable(QString::number(tb)));
      for (const char* m : {"pinfo", "stDTTM", "implant_data_menu", "life", "tbprog"})
        QVERIFY2(!a.w().action(QString::fromLatin1(m))->isEnabled(), m);
      QVERIFY(a.w().command_button(Ctl::interrogate_button)->isEnabled());
      QVERIFY(a.w().action(CommandStates::toolbar(12))->isEnabled());
      QVERIFY(a.w().action(QStringLiteral("openlog"))->isEnabled());
      // A report asked for all the same opens nothing of K4660's.
      a.app().window().handlers().patient_info();
      QVERIFY(!shown(a.app().report_window()));

      // The implant named, read: what a fresh read of it shows; the notice has gone.
      new_image = sim_image(now);
      QVERIFY(read_on(a, now, family, serial));
      new_read = panel_lines(a.panel());
      QVERIFY(a.w().panel()->isEnabled());
      QVERIFY(!label->isVisible());

      // K4660 again, as the simulator holds it: what a fresh read of it shows.
      QVERIFY(control(now, "swap " + std::to_string(kOldFamily) + " " + std::to_string(kOldSerial) +
                               " " + image_hex(old_image)));
      QVERIFY(read_on(a, now, kOldFamily, kOldSerial));
      const QStringList old_again = panel_lines(a.panel());
      QVERIFY2(old_again == old_fresh, qPrintable(differences(old_fresh, old_again)));
    }
    const QStringList want = fresh_panel(family, serial, new_image);
    QVERIFY2(new_read == want, qPrintable(differences(want, new_read)));
  }

  // The program closed after a read that named another implant and could not read it: the
  // question whether to save the parameters answered YES cannot open a report of values that are
  // no pacemaker's in hand, so a box says why, and the program goes on with nothing sent.
  void savingParametersAfterAnUnreadImplantSaysWhyItCannot() {
    AppOnSim a(kOldFamily, kOldSerial);
    a.box.answer("could not be read", {2});  // Cancel
    a.box.answer("save parameters", {1});   // YES
    QVERIFY(a.started_and_interrogated(kOldFamily));
    QVERIFY(pick_rate(a, a.caption(Ctl::rate_bpm_button), 2));  // an edit pending
    QVERIFY(put_implant(a.sim(), 21, 100));
    QVERIFY(control(a.sim(), "drop-reply-after 4"));
    QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(a.st().in_hand_ended_by.has_value() && !a.st().command_running, kLoadedWaitMs);
    a.box.asked.clear();
    const std::size_t from = a.sim().log_text().size();
    a.w().close();
    QVERIFY(e2e::loop_turns());
    QCOMPARE(box_texts(a),
             (QStringList{QStringLiteral("Do you want to save parameters ?"),
                          QStringLiteral("Another pacemaker is under the wand (identification byte 21, "
                                         "serial number 100) and it could not be read: the values shown "
                                         "are not its values.\nNothing can be saved: interrogate the "
                                         "pacemaker under the wand first, then save its report.")}));
    QVERIFY(a.w().isVisible());
    QVERIFY(!a.app().report_window());
    QVERIFY(sim_caught_up(a.sim()));
    QCOMPARE(received_since(a.sim(), from, ""), 0);
  }
};

QTEST_MAIN(UnreadImplantSim)
#include "qtest_unread_implant_sim.moc"
