// "MRI Safe" belongs to the implant in hand: set on one implant, then another implant (of
// another family, also with the same serial) under the wand, with or without an edit, then
// Program. The entry is offered only where the implant has the mode; "(MRI Safe)" is logged only
// when the image sent carries it. The logs are read by a reader of the test's own, the implant's
// image is the simulator's.

#include "app_on_sim.h"
#include "command_log_entries.h"
#include "pickers/ui/picker_windows.h"

namespace {

QStringList entry_texts(const QString& path, int record) { return e2e::read_command_log(path, record).texts; }

// Where the image carries the mode (bit 6), by family; 0 for a family without it.
int mri_element(int family) {
  switch (family) {
    case 12: case 24: return 33;
    case 25: case 27: return 24;
    case 16: case 19: case 21: case 28: return 38;
    default: return 0;
  }
}
bool plus(int family) { return family == 16 || family == 19 || family == 21 || family == 28; }

struct Implant {
  e2e::AppOnSim& a;
  int family;

  // The command log of the implant in hand.
  QString log_path() const {
    const QString p = a.st().log_path;
    return p.left(p.lastIndexOf('.')) + ".iex";
  }
  QStringList log() const { return entry_texts(log_path(), plus(family) ? 189 : 149); }
  // Program, and the entry it writes.
  QString program() {
    const QString path = log_path();
    const qsizetype before = log().size();
    if (!QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs))
      return "Program not offered";
    a.program();
    if (!QTest::qWaitFor([&] { return entry_texts(path, plus(family) ? 189 : 149).size() > before; }, kLoadedWaitMs))
      return "no entry";
    if (!QTest::qWaitFor([&] { return !a.st().command_running; }, kLoadedWaitMs)) return "still running";
    return entry_texts(path, plus(family) ? 189 : 149).last();
  }
  // The rate changed as a clinician changes it: its button, then the next value in the list.
  bool edit_rate() {
    const double before = a.st().par.rate_idx;
    for (Ctl c : {Ctl::rate_bpm_button, Ctl::rate_ms_button}) {
      if (!a.panel()[c].visible) continue;
      QTest::mouseClick(a.w().panel()->button(c), Qt::LeftButton, {}, QPoint(5, 5));
      for (auto kind : {pickers::PickerKind::Frt, pickers::PickerKind::Frtms}) {
        pickers::PickerWindow* list = a.app().pickers().window(kind);
        if (!list || !list->isVisible()) continue;
        for (int i = 0; i + 1 < list->button_count(); ++i)
          if (list->button(i)->isSelected()) {
            const int to = list->button(i + 1)->isVisible() ? i + 1 : i - 1;
            QTest::mouseClick(list->button(to), Qt::LeftButton);
            return a.st().par.rate_idx != before;
          }
      }
    }
    return false;
  }
};

QAction* mri_entry(e2e::AppOnSim& a) { return a.w().action(QStringLiteral("MRI")); }

}  // namespace

class MriSafe : public QObject {
  Q_OBJECT
  e2e::DataFolder data_;

 private slots:
  void theFlagBelongsToTheImplantInHand_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("programmed");  // the first implant programmed MRI-safe
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("same_serial");
    QTest::addColumn<bool>("edited");  // an edit on the second before Program
    QTest::newRow("28 set, not programmed; 2, no edit") << 28 << false << 2 << false << false;
    QTest::newRow("28 set, not programmed; 2, edited") << 28 << false << 2 << false << true;
    QTest::newRow("28 programmed; 2 of the same serial, no edit") << 28 << true << 2 << true << false;
    QTest::newRow("28 programmed; 2, edited") << 28 << true << 2 << false << true;
    QTest::newRow("25 programmed; 29 (same image layout), no edit") << 25 << true << 29 << false << false;
    QTest::newRow("25 set, not programmed; 30, edited") << 25 << false << 30 << false << true;
    QTest::newRow("12 set, not programmed; 28 (has the mode, off), no edit") << 12 << false << 28 << false
                                                                             << false;
  }

  void theFlagBelongsToTheImplantInHand() {
    QFETCH(int, first);
    QFETCH(bool, programmed);
    QFETCH(int, second);
    QFETCH(bool, same_serial);
    QFETCH(bool, edited);
    const int serial1 = 4660, serial2 = same_serial ? serial1 : 1234;
    e2e::AppOnSim a(first, serial1);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(first));
    Implant one{a, first};

    // The first implant has the mode: the entry is offered; ticking it is a pending change.
    QAction* mri = mri_entry(a);
    QVERIFY(mri);
    QVERIFY(mri->isVisible());
    QVERIFY(!mri->isChecked());
    QVERIFY(a.menu(QStringLiteral("MRI")));
    QVERIFY(mri->isChecked());
    QCOMPARE(a.st().par.mri_on, -1);
    QCOMPARE(a.st().params_changed, 1);
    if (programmed) {
      QCOMPARE(one.program(), QString("Programming OK(MRI Safe)"));
      QVERIFY(e2e::element(e2e::sim_image(a.sim()), mri_element(first)) & 64);
    }
    // The first implant as it stands, to put it back under the wand later.
    QString held;
    for (int b : e2e::sim_image(a.sim())) held += QString::asprintf("%02X", b);

    // The next patient's implant.
    QVERIFY(e2e::put_implant(a.sim(), second, serial2));
    QVERIFY(a.interrogate(second, serial2));
    Implant two{a, second};
    const int e = mri_element(second);
    QCOMPARE(mri->isVisible(), e != 0);
    QVERIFY(!mri->isChecked());
    QCOMPARE(a.st().par.mri_on, 0);
    QCOMPARE(a.st().pm.mri_on, 0);
    // A hidden entry does nothing, however it is reached.
    if (!e) {
      const int pending = a.st().params_changed;
      const QString title = a.w().windowTitle();
      mri->trigger();
      QCOMPARE(a.st().par.mri_on, 0);
      QCOMPARE(a.st().params_changed, pending);
      QCOMPARE(a.w().windowTitle(), title);
    }
    if (edited) QVERIFY(two.edit_rate());
    QCOMPARE(two.program(), QString("Programming OK"));
    if (e) QCOMPARE(e2e::element(e2e::sim_image(a.sim()), e) & 64, 0);

    // The first implant again: read, it shows what it holds.
    QVERIFY(e2e::control(a.sim(), "swap " + std::to_string(first) + " " + std::to_string(serial1) + " " +
                                      held.toStdString()));
    QVERIFY(a.interrogate(first, serial1));
    QVERIFY(mri->isVisible());
    QCOMPARE(mri->isChecked(), programmed);
    QCOMPARE(a.st().par.mri_on, programmed ? -1 : 0);
    QCOMPARE(a.st().pm.mri_on, programmed ? 1 : 0);
  }
};

QTEST_MAIN(MriSafe)
#include "qtest_mri_safe_sim.moc"
