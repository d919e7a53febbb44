// The picker windows render the model and hand clicks to it.

#include <QSignalSpy>
#include <QtTest>

#include "common/lang_strings.h"
#include "common/message_box.h"
#include "pickers/ui/picker_windows.h"

using namespace pickers;

namespace {

struct Host : PickerHost {
  explicit Host(const ProgramState& s) : st(s) {}
  const ProgramState& st;
  int updates = 0;
  QStringList cleared;
  void update_screen() override { ++updates; }
  std::string text(int n) const override { return load_lang_string(st, n).toStdString(); }
  void clear_opener(std::string_view n) override {
    cleared << QString::fromUtf8(n.data(), static_cast<int>(n.size()));
  }
};

int visible_buttons(const PickerWindow& w) {
  int n = 0;
  for (int i = 0; i < w.button_count(); ++i) n += w.button(i)->isVisibleTo(&w);
  return n;
}

}  // namespace

class PickerWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    st = ProgramState{};
    host = std::make_unique<Host>(st);
    windows = std::make_unique<PickerWindows>(st, *host, nullptr, nullptr);
    set_message_box(&box);
  }
  void cleanup() {
    windows.reset();
    set_message_box(nullptr);
  }

  void clickStoresHidesAndRepaints() {
    st.model_code = 5;
    st.par.pw_a_idx = 1;
    st.pm.pw_a_idx = 1;
    PickerWindow* w = windows->open(OpenRequest(PickerKind::Fp, 0), 3000, 3000);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("A PW"));
    QCOMPARE(visible_buttons(*w), 12);
    QCOMPARE(w->button(0)->caption(), QStringLiteral("0.122"));
    QCOMPARE(w->button(0)->tag(), QStringLiteral("1"));
    QVERIFY(w->button(1)->isSelected());
    QVERIFY(w->button(1)->isImplantMark());
    QCOMPARE(w->button(1)->foreColour(), PanelColour::Black);
    QCOMPARE(w->button(2)->foreColour(), PanelColour::Blue);
    QCOMPARE(w->size().height(), (2535 - 375) / 15);

    QSignalSpy chosen(w, &PickerWindow::chosen);
    QTest::mouseClick(w->button(3), Qt::LeftButton);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(st.par.pw_a_idx, 3);
    QCOMPARE(host->updates, 1);
    QVERIFY(!w->isVisible());
    QVERIFY(host->cleared.contains(QStringLiteral("pulse_width_button")));
  }

  // Every value a picker offers is in view whole, and nothing beyond: the rows a window's height
  // leaves out are not shown in part.
  void everyOfferedValueShowsWhole_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("serial");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("selector");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("last");
    QTest::newRow("dual chamber rate, bpm") << 5 << 1234 << int(PickerKind::Frtms) << 0 << 51
                                            << QStringLiteral(" 132");
    QTest::newRow("dual chamber rate, ms") << 7 << 1234 << int(PickerKind::Frtms) << 2 << 51
                                           << QStringLiteral("456");
    QTest::newRow("family 9 from 9000, bpm") << 9 << 9020 << int(PickerKind::Frt) << 0 << 45
                                             << QStringLiteral(" 120");
    QTest::newRow("family 9 from 9000, ms") << 9 << 9050 << int(PickerKind::Frt) << 2 << 36
                                            << QStringLiteral("586");
    QTest::newRow("family 9 below 9000, ms") << 9 << 8999 << int(PickerKind::Frt) << 2 << 45
                                             << QStringLiteral("500");
    QTest::newRow("no family, upper rate") << 0 << 65535 << int(PickerKind::furs) << 1 << 28
                                           << QString();
  }

  void everyOfferedValueShowsWhole() {
    QFETCH(int, family);
    QFETCH(int, serial);
    QFETCH(int, kind);
    QFETCH(int, selector);
    QFETCH(int, shown);
    QFETCH(QString, last);
    st.model_code = family;
    st.serial_no = serial;
    PickerWindow* w = windows->open(OpenRequest(PickerKind(kind), selector), 0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(visible_buttons(*w), shown);
    int last_shown = -1;
    for (int i = 0; i < w->button_count(); ++i) {
      const FlatButton* b = w->button(i);
      if (!b->isVisibleTo(w)) continue;
      QVERIFY2(w->rect().contains(b->geometry()), qPrintable(QString::number(i)));
      QVERIFY2(!b->caption().isEmpty(), qPrintable(QString::number(i)));
      last_shown = i;
    }
    if (!last.isEmpty()) QCOMPARE(w->button(last_shown)->caption(), last);
  }

  void closeBoxChangesNothing() {
    st.model_code = 12;
    st.par.sens_a_idx = 2;
    st.life_recalc = -1;
    PickerWindow* w = windows->open(OpenRequest(PickerKind::Fsn, 0), 0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("A Sensitivity"));
    QSignalSpy closed(w, &PickerWindow::closed);
    w->close();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(st.par.sens_a_idx, 2);
    QCOMPARE(st.life_recalc, -1);
    QCOMPARE(host->updates, 0);
    QCOMPARE(host->cleared, (QStringList{QStringLiteral("sensitivity_button"), QStringLiteral("ventricular_sensitivity_button")}));
  }

  void reopeningStartsFromTheDesignState() {
    st.model_code = 8;
    PickerWindow* w = windows->open(OpenRequest(PickerKind::fmd, 0), 0, 0);
    QCOMPARE(w->button(3)->caption(), QStringLiteral("ODO"));
    QCOMPARE(visible_buttons(*w), 6);
    // VDD sits beside the first row, wholly inside the widened window.
    QCOMPARE(w->button(9)->pos(), QPoint(4920 / 15, 120 / 15));
    QVERIFY(w->width() >= w->button(9)->geometry().right());
    st.model_code = 12;
    PickerWindow* again = windows->open(OpenRequest(PickerKind::fmd, 0), 600, 600);
    QCOMPARE(again, w);
    QCOMPARE(w->button(3)->caption(), QStringLiteral("OVO"));
    QCOMPARE(visible_buttons(*w), 26);
    QCOMPARE(w->button(9)->pos(), QPoint(1320 / 15, 1560 / 15));
    QCOMPARE(w->width(), 4830 / 15);
    QCOMPARE(w->windowTitle(), QStringLiteral("Mode"));
  }

  void hiddenButtonCannotBeChosen() {
    st.model_code = 5;
    st.par.pw_a_idx = 0;
    PickerWindow* w = windows->open(OpenRequest(PickerKind::Fp, 0), 0, 0);
    QVERIFY(!w->button(14)->isVisibleTo(w));
    emit w->button(14)->clicked();  // even a click that reached a hidden button
    QCOMPARE(st.par.pw_a_idx, 0);
    QVERIFY(w->isVisible());
  }

  void avIntervalBoxesInTheVvLayout() {
    st.model_code = 21;
    st.par.lv_first_on = 1;
    PickerWindow* w = windows->open(OpenRequest(PickerKind::av_delay_picker, 8), 0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("VV Interval"));
    QCOMPARE(visible_buttons(*w), 8);
    QCOMPARE(w->button(1)->caption(), QStringLiteral(" 10"));
    QVERIFY(w->lv_first_box()->isVisible());
    QVERIFY(w->lv_first_box()->isChecked());
    QCOMPARE(host->updates, 0);  // writing the boxes is no click
    QTest::mouseClick(w->lv_only_box(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(st.par.lv_only_on, 1);
    QCOMPARE(host->updates, 1);
    QVERIFY(w->isVisible());  // the boxes leave the picker open

    PickerWindow* w2 = windows->open(OpenRequest(PickerKind::av_delay_picker, 0), 0, 0);
    QVERIFY(!w2->lv_first_box()->isVisible());
  }

  void optionsDialogOkAndCancel() {
    st.model_code = 16;
    st.sel_options = 0;
    st.par.autopol_on = 1;
    OptionsWindow* d = windows->open_options(0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QCOMPARE(d->windowTitle(), QStringLiteral("Lead Monitor"));
    QVERIFY(d->chk2()->isChecked());
    d->chk2()->setChecked(false);
    d->cancel_button()->click();
    QCOMPARE(st.par.autopol_on, 1);
    QVERIFY(!d->isVisible());

    windows->open_options(0, 0);
    d->chk1()->setChecked(true);
    d->chk2()->setChecked(false);
    d->ok_button()->click();
    QCOMPARE(st.par.ldmon_only_on, 1);
    QCOMPARE(st.par.autopol_on, 0);
    QCOMPARE(host->updates, 1);
  }

 private:
  ProgramState st;
  std::unique_ptr<Host> host;
  std::unique_ptr<PickerWindows> windows;
  ScriptedMessageBox box;
};

QTEST_MAIN(PickerWindowTest)
#include "qtest_picker_window.moc"
