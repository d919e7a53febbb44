// Windows that must show what the implant in hand allows, through the real main window on the
// simulated interface. After a read that named another implant failed and was cancelled, no
// implant is in hand: the greyed panel shows no life estimate of the implant before, and a row
// of the listed log opened as a view is closed with Cancel, as the view's own box tells the
// clinician. While temporary pacing holds the implant, the statistics window offers no Read.

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "app_on_sim.h"
#include "common/lang_strings.h"
#include "picker_steps.h"
#include "tools/ui/temp_pacing_window.h"

using namespace e2e;

namespace {

constexpr int kOldFamily = 28;
constexpr int kOldSerial = 4660;

// The first line of the information panel, as the window shows it.
QString life_line(AppOnSim& a) {
  auto* info = a.w().findChild<QLabel*>(QStringLiteral("implant_info_label"));
  return info ? info->text().split(u'\n').value(0) : QStringLiteral("(no information panel)");
}

// K4660 read, then another implant under the wand whose read names it and fails (its values'
// reply lost), answered Cancel.
bool ended_by_unread_implant(AppOnSim& a, int family, int serial) {
  if (!put_implant(a.sim(), family, serial)) return false;
  if (!control(a.sim(), "drop-reply-after 4")) return false;
  const std::size_t from = a.sim().log_text().size();
  QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return received_since(a.sim(), from, "02 ") > 0; }, kLoadedWaitMs)) return false;
  if (!QTest::qWaitFor([&] { return !a.st().command_running && a.st().in_hand_ended_by.has_value(); },
                       kLoadedWaitMs))
    return false;
  return a.settled() && control(a.sim(), "delay 6 0");
}

}  // namespace

class UnreadImplantViewSim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void greyedPanelShowsNoLifeOfTheImplantBefore_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("serial");
    QTest::newRow("dual plus 21/100") << 21 << 100;
    QTest::newRow("single rate-responsive 13/1235") << 13 << 1235;
  }
  void greyedPanelShowsNoLifeOfTheImplantBefore() {
    QFETCH(int, family);
    QFETCH(int, serial);
    AppOnSim a(kOldFamily, kOldSerial);
    a.box.answer("save parameters", {2});
    a.box.answer("could not be read", {2});  // Cancel
    QVERIFY(a.started_and_interrogated(kOldFamily));
    // K4660's estimate, shown while it is in hand.
    QTRY_VERIFY_WITH_TIMEOUT(life_line(a).contains(QStringLiteral("Yrs")), kLoadedWaitMs);
    QVERIFY(ended_by_unread_implant(a, family, serial));
    QVERIFY(!a.w().panel()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(life_line(a), QStringLiteral("* Life (Approx) --- yrs"), kLoadedWaitMs);
  }

  // The wand's Program key over a viewed log says to close the view with Cancel: Cancel is
  // offered, and closes the view (and sends nothing).
  void aViewIsClosedWithCancelWhileNoImplantIsInHand() {
    AppOnSim a(kOldFamily, kOldSerial);
    a.box.answer("save parameters", {2});
    a.box.answer("could not be read", {2});  // Cancel
    QVERIFY(a.started_and_interrogated(kOldFamily));
    QVERIFY(ended_by_unread_implant(a, 21, 100));
    double_click_row(a, 0);
    QTRY_VERIFY_WITH_TIMEOUT(a.app().log_view().open, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(a.w().windowTitle().startsWith(QStringLiteral("Viewed ")), kLoadedWaitMs);
    a.box.asked.clear();
    QVERIFY(a.key_handled("program"));
    QStringList asked;
    for (const MessageRequest& r : a.box.asked) asked << QString::fromStdString(r.text);
    QVERIFY2(asked.join(u'|').contains(QStringLiteral("Close the view with Cancel")), qPrintable(asked.join(u'|')));
    FlatButton* cancel = a.w().command_button(Ctl::cancel_button);
    QVERIFY(cancel->isEnabled());
    const std::size_t mark = a.sim().log_text().size();
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().log_view().open, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.w().windowTitle().startsWith(QStringLiteral("Viewed ")), kLoadedWaitMs);
    QVERIFY(a.settled());
    QCOMPARE(received_since(a.sim(), mark, "04 "), 0);
    // Still no implant in hand: the panel stays greyed, Program stays off.
    QVERIFY(!a.w().panel()->isEnabled());
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
  }

  // Rate Drop read on, modes chosen in the mode picker with no Program: the mode that switched
  // it off is the one named, also back in a mode that has it; ticked again, nothing of it stands.
  // Oracle: the image's Rate Drop bit (element 36, bit 0) and the modes without Rate Drop.
  void rateDropIsNamedByTheModeThatSwitchedItOff_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QStringList>("modes");
    QTest::newRow("28 DDD OVO DDD") << 28 << QStringList{"OVO", "DDD"};
    QTest::newRow("21 DDD OVO DDD") << 21 << QStringList{"OVO", "DDD"};
    QTest::newRow("28 DDD DDI VDD") << 28 << QStringList{"DDI", "VDD"};
    QTest::newRow("28 DDD ODO VVI DDD") << 28 << QStringList{"ODO", "VVI", "DDD"};
  }
  void rateDropIsNamedByTheModeThatSwitchedItOff() {
    QFETCH(int, family);
    QFETCH(QStringList, modes);
    const QStringList keep_rate_drop = {"VVI", "AAI", "DDD", "VDD"};
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), family, 300, {Bits{36, 0xFE, 0x01}, Bits{38, 0x7F, 0}}));
    QVERIFY(a.interrogate(family, 300));
    QVERIFY(element(sim_image(a.sim()), 36) & 1);
    QCOMPARE(a.caption(Ctl::mode_button).trimmed(), QStringLiteral("DDD"));
    QString forbidden_by;
    for (const QString& m : modes) {
      QVERIFY2(choose_where(a, Ctl::mode_button, pickers::PickerKind::fmd,
                            [&](const QString& c) { return c.trimmed() == m; }),
               qPrintable(m));
      QTRY_COMPARE_WITH_TIMEOUT(a.caption(Ctl::mode_button).trimmed(), m, kLoadedWaitMs);
      if (!keep_rate_drop.contains(m)) forbidden_by = m;
      const QString title = a.w().windowTitle();
      const QString named =
          QStringLiteral("Rate Drop off: ") +
          (keep_rate_drop.contains(m) ? QStringLiteral("was not available in ") : QStringLiteral("not available in ")) +
          forbidden_by;
      QVERIFY2(title.contains(named), qPrintable(m + QStringLiteral(": ") + title));
      QCOMPARE(title.count(QStringLiteral("Rate Drop")), 1);
    }
    // Still held on by the implant: nothing was sent.
    QVERIFY(element(sim_image(a.sim()), 36) & 1);
  }

  // The statistics window open, then temporary pacing started: its Read is off while the
  // interface paces (a click sends nothing), and on again, and reading, once pacing has ended.
  void statisticsReadIsOffWhilePacingHoldsTheImplant_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("plus 21") << 21;
    QTest::newRow("dual chamber 7") << 7;
    QTest::newRow("single rate-responsive 25") << 25;
  }
  void statisticsReadIsOffWhilePacingHoldsTheImplant() {
    QFETCH(int, family);
    AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    QVERIFY(a.toolbar(6));
    QTRY_VERIFY_WITH_TIMEOUT(a.app().stats_window_open(), kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
    QPointer<QDialog> stats = a.app().stats_window();
    QVERIFY(stats);
    FlatButton* read = nullptr;
    for (FlatButton* b : stats->findChildren<FlatButton*>())
      if (b->caption() == load_lang_string(a.st(), 79)) read = b;
    QVERIFY(read);
    QTRY_VERIFY_WITH_TIMEOUT(read->isEnabled(), kLoadedWaitMs);

    QVERIFY(a.toolbar(8));
    TempPacingWindow* t = a.app().temp_pacing_window();
    QVERIFY(t);
    // Program starts pacing and waits inside the click until it ends: what the clinician sees
    // and does meanwhile runs from a timer there.
    bool looked = false, read_offered = true;
    int stats_requests = -1;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (looked || !(t->end_pacing_button->text() == "Cancel" && t->end_pacing_button->isEnabled()) ||
          !temp_pacing(a.sim()))
        return;
      looked = true;
      read_offered = read->isEnabled();
      const std::size_t mark = a.sim().log_text().size();
      QTest::mouseClick(read, Qt::LeftButton);
      stats_requests = received_since(a.sim(), mark, "07 ");
      t->end_pacing_button->click();
    });
    poll.start();
    t->start_pacing_button->click();
    poll.stop();
    QVERIFY(looked);
    QVERIFY2(!read_offered, "Read offered while pacing holds the implant");
    QCOMPARE(stats_requests, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!temp_pacing(a.sim()) && !a.st().command_running, kLoadedWaitMs);

    // Pacing over: Read is offered again, and reads.
    QTRY_VERIFY_WITH_TIMEOUT(read->isEnabled(), kLoadedWaitMs);
    const std::size_t mark = a.sim().log_text().size();
    QTest::mouseClick(read, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(received_since(a.sim(), mark, "07 ") > 0, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
  }
};

QTEST_MAIN(UnreadImplantViewSim)
#include "qtest_unread_implant_view_sim.moc"
