// The temporary rate, chosen as a clinician chooses it: Temporary on the toolbar, a click on the
// rate button opens the main window's rate list beside the click, a rate from it, Program, and
// Cancel once the interface paces. The offered rates and the codes are the test's own table; what
// goes out is the simulator's, what is logged is read from the command log by a reader of its
// own. The tool windows' places are checked against the placement rule.

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "app_on_sim.h"
#include "command_log_entries.h"
#include "pickers/ui/picker_windows.h"
#include "tools/ui/longevity_window.h"
#include "tools/ui/temp_pacing_window.h"

namespace {

// Rates offered for the temporary rate, as the list shows them: 80..300 bpm in steps of 5 with
// a leading blank; on the single-chamber rate-responsive families 32..120 bpm in steps of 2.
QStringList offered_rates(bool rate_responsive_single) {
  QStringList l;
  for (int k = 0; k <= 44; ++k)
    l << (rate_responsive_single ? QString::number(32 + 2 * k) : " " + QString::number(80 + 5 * k));
  return l;
}

bool within_one(int a, int b) { return qAbs(a - b) <= 1; }

// Laid out, centred across the main window, down by 1/share of the height it leaves.
bool placed_over(const QWidget& main, const QWidget& w, int share) {
  const QRect m = main.frameGeometry();
  const QRect f = w.frameGeometry();
  return w.size() == w.sizeHint() && within_one(f.left(), m.left() + (m.width() - f.width()) / 2) &&
         within_one(f.top(), m.top() + (m.height() - f.height()) / share);
}

}  // namespace

class TempRateList : public QObject {
  Q_OBJECT
  e2e::DataFolder data_;

 private slots:
  void theRateComesFromTheListAndOnlyItsRatesGoOut_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("rr_single");  // single chamber rate responsive
    QTest::addColumn<int>("pick");        // the list's button
    QTest::addColumn<QString>("shown");   // the rate button then
    QTest::addColumn<int>("code");        // the rate code sent
    QTest::addColumn<bool>("plus");
    // Codes: T = 60000 / rate ms; single chamber Int(T / 7.8125 - 3), dual chamber Int(T /
    // 15.625), dual rate responsive and plus 255 - Int(T / 7.8125), single rate responsive the
    // button itself.
    QTest::newRow("single chamber 2, 300 bpm") << 2 << false << 44 << "300 BPM" << 22 << false;
    QTest::newRow("dual chamber 7, 300 bpm") << 7 << false << 44 << "300 BPM" << 12 << false;
    QTest::newRow("dual rate responsive 12, 80 bpm") << 12 << false << 0 << "80 BPM" << 159 << false;
    QTest::newRow("plus 21, 180 bpm") << 21 << false << 20 << "180 BPM" << 213 << true;
    QTest::newRow("plus 28, 300 bpm") << 28 << false << 44 << "300 BPM" << 230 << true;
    QTest::newRow("rate responsive 13, 120 bpm") << 13 << true << 44 << "120 BPM" << 44 << false;
    QTest::newRow("rate responsive 25, 120 bpm") << 25 << true << 44 << "120 BPM" << 44 << false;
    QTest::newRow("rate responsive 27, 32 bpm") << 27 << true << 0 << "32 BPM" << 0 << false;
    QTest::newRow("rate responsive 29, 100 bpm") << 29 << true << 34 << "100 BPM" << 34 << false;
    QTest::newRow("rate responsive 30, 60 bpm") << 30 << true << 14 << "60 BPM" << 14 << false;
  }

  void theRateComesFromTheListAndOnlyItsRatesGoOut() {
    QFETCH(int, family);
    QFETCH(bool, rr_single);
    QFETCH(int, pick);
    QFETCH(QString, shown);
    QFETCH(int, code);
    QFETCH(bool, plus);
    e2e::AppOnSim a(family, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(family));
    QVERIFY(a.toolbar(8));
    TempPacingWindow* t = a.app().temp_pacing_window();
    QVERIFY(t);
    QVERIFY(QTest::qWaitForWindowExposed(t));

    // Placed over the main window: centred across it, a quarter of the way down the room left.
    QVERIFY(placed_over(a.w(), *t, 4));
    const QRect f = t->frameGeometry();

    // The click on the rate button opens the main window's rate list, owned by this window,
    // 600 twips left of and below the click (kept on the screen).
    const QPoint click(11, 6);
    QTest::mouseClick(t->temp_rate_button, Qt::LeftButton, {}, click);
    pickers::PickerWindow* list = a.app().pickers().window(pickers::PickerKind::Frt);
    QVERIFY(list);
    QVERIFY(list->isVisible());
    QCOMPARE(list->parentWidget(), static_cast<QWidget*>(t));
    const PanelControl& panel = a.w().view().panel[Ctl::parameter_panel];
    const QRect b = t->temp_rate_button->geometry();
    const double left = (b.left() + panel.left) * 15 + f.left() * 15 + click.x() * 15 - 600;
    const double top = b.top() + a.w().client_top_px() + panel.top + f.top() * 15 + click.y() * 15 + 600;
    const QRect room = list->screen()->availableGeometry();
    const QRect at = list->frameGeometry();
    // Moved back from the screen's right edge where it would reach past it, its frame
    // included, as every picker is.
    QVERIFY(within_one(at.left(), std::min(qRound(left / 15), room.left() + room.width() - at.width())));
    QVERIFY(within_one(at.top(), qRound(top / 15)));

    // What it offers, the opening rate marked.
    QStringList texts;
    for (int i = 0; i < list->button_count(); ++i)
      if (list->button(i)->isVisible() && list->button(i)->geometry().bottom() < list->height())
        texts << list->button(i)->caption();
    QCOMPARE(texts, offered_rates(rr_single));
    QVERIFY(list->button(14)->isSelected());
    // Nothing past the offer is taken, even when asked for directly.
    for (int i : {45, 80, 98}) QVERIFY(!list->model().choose(i));

    QTest::mouseClick(list->button(pick), Qt::LeftButton);
    QVERIFY(!list->isVisible());
    QCOMPARE(t->temp_rate_button->caption(), shown);

    // Program; once the interface paces, Cancel.
    int paced = -1;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (paced >= 0 || t->end_pacing_button->text() != "Cancel" || !t->end_pacing_button->isEnabled())
        return;
      paced = e2e::sim_number(a.sim(), "temp", " rate ");
      t->end_pacing_button->click();
    });
    poll.start();
    t->start_pacing_button->click();
    poll.stop();
    QCOMPARE(paced, code);
    QVERIFY(a.sim().log_has("temporary pacing on, ventricle, rate code " + std::to_string(code)));
    QVERIFY(!e2e::temp_pacing(a.sim()));

    const QString path = a.st().log_path;
    const QString iex = path.left(path.lastIndexOf('.')) + ".iex";
    const e2e::CommandLogEntries log = e2e::read_command_log(iex, plus ? 189 : 149);
    const QString on = "Temporary Programming ON(" + shown + ")";
    QCOMPARE(log.texts.count(on), 1);
    QCOMPARE(log.texts.count("Temporary Programming End"), 1);
    const int i = int(log.texts.indexOf(on));
    QCOMPARE(log.kinds[std::size_t(i)], plus ? 7 : 0);
    for (const QString& text : log.texts)
      QVERIFY2(!text.startsWith("Temporary Programming ON") || text == on, qPrintable(text));
  }

  // The longevity window opens centred over the main window, from its laid-out size.
  void theLifeWindowIsCentredOverTheMainWindow() {
    e2e::AppOnSim a(28, -1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(28));
    QVERIFY(a.toolbar(14));
    LongevityWindow* life = a.w().findChild<LongevityWindow*>();
    QVERIFY(life);
    QVERIFY(QTest::qWaitForWindowExposed(life));
    QVERIFY(placed_over(a.w(), *life, 2));
  }
};

QTEST_MAIN(TempRateList)
#include "qtest_temp_rate_list_sim.moc"
