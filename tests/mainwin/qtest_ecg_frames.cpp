// The ECG settings and interval frames on the main window: placed by the layout, the sliders
// hand their positions on, and the labels show what the logic left.

#include <QGroupBox>
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QSlider>
#include <QTest>

#include "../wait_bound.h"
#include "common/message_box.h"
#include "mainwin/flat_button.h"
#include "mainwin/main_window.h"

class EcgFramesTest : public QObject {
  Q_OBJECT

 private:
  ScriptedMessageBox box_;

  static void start(MainWindow& w) {
    w.load();
    w.showMaximized();
    QTRY_VERIFY_WITH_TIMEOUT(w.state().activated_once, kLoadedWaitMs);
  }

  static QRect expected(const MainWindow& w, Ctl c) {
    const PanelModel& pm = const_cast<MainWindow&>(w).view().panel;
    return QRect(qRound(pm[c].left - pm.window_origin_x), qRound(pm[c].top), qRound(pm[c].width),
                 qRound(pm[c].height));
  }

 private slots:
  void init() {
    box_ = ScriptedMessageBox();
    set_message_box(&box_);
  }
  void cleanup() { set_message_box(nullptr); }

  void framesSitWhereTheLayoutPutsThemWithTheirTexts() {
    ProgramState st;
    MainWindow w(st);
    start(w);
    const EcgFrames& f = w.ecg_frames();
    for (auto [widget, c] : {std::pair<QWidget*, Ctl>{f.settings, Ctl::ecg_frame},
                             {f.intervals, Ctl::interval_frame},
                             {f.heart, Ctl::heart_rate_picture},
                             {f.heart_rate, Ctl::heart_rate_label}})
      QCOMPARE(widget->geometry(), expected(w, c));
    QVERIFY(f.settings->isVisible());
    QVERIFY(f.intervals->isVisible());
    QCOMPARE(f.intervals->title(), QStringLiteral("Interval"));
    QCOMPARE(f.gain_value->text(), QStringLiteral("0"));
    QVERIFY(!f.heart->isVisible());
    QCOMPARE(f.heart_rate->text(), QString());
    // The settings frame holds the sliders' labels and the marker legend.
    QStringList texts;
    for (const QLabel* l : f.settings->findChildren<QLabel*>()) texts << l->text();
    for (const char* t : {"Gain", "Sensitivity", "AP", "AS", "VP", "VS"})
      QVERIFY2(texts.contains(QString::fromLatin1(t)), t);
    QCOMPARE(f.freeze->parentWidget(), f.settings);
  }

  void slidersHandTheirPositionsOnAndAGainReplyResetsTheLevelQuietly() {
    ProgramState st;
    MainWindow w(st);
    start(w);
    QList<int> gains, levels;
    w.services().gain_slider = [&](int p) { gains << p; };
    w.services().level_slider = [&](int p) { levels << p; };
    const EcgFrames& f = w.ecg_frames();

    f.gain->setValue(2);
    f.gain->setValue(1);
    // The gain step runs once the slider's own event is over.
    QTRY_COMPARE_WITH_TIMEOUT(gains, (QList<int>{2, 1}), kLoadedWaitMs);
    QVERIFY(levels.isEmpty());

    f.level->setValue(3);
    f.level->setValue(-2);
    QCOMPARE(levels, (QList<int>{3, -2}));

    // The gain figure follows the reply; the level slider goes back to 0 without a click.
    w.show_gain(1);
    QCOMPARE(f.gain_value->text(), QStringLiteral("1"));
    QCOMPARE(f.level->value(), 0);
    QCOMPARE(levels, (QList<int>{3, -2}));
    // A gain outside 0..2 is shown as reported.
    w.show_gain(3);
    QCOMPARE(f.gain_value->text(), QStringLiteral("3"));
  }

  void frameClicksTakeTheHighlightOffAndTheLegendHidesTheSettings() {
    ProgramState st;
    MainWindow w(st);
    start(w);
    const EcgFrames& f = w.ecg_frames();
    PanelModel& pm = w.view().panel;
    for (QWidget* frame : {static_cast<QWidget*>(f.settings), static_cast<QWidget*>(f.intervals)}) {
      pm[Ctl::rate_bpm_button].option_button = pm[Ctl::rate_bpm_button].but_sel = true;
      w.active().active_ctrl = ctrl_id(Ctl::rate_bpm_button);
      QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() - 3, frame->height() - 3));
      QVERIFY2(!pm[Ctl::rate_bpm_button].option_button, qPrintable(frame->objectName()));
      QVERIFY(!pm[Ctl::rate_bpm_button].but_sel);
      QVERIFY(!w.active().keep_active_ctrl);
    }
    QCOMPARE(f.as_legend->text(), QStringLiteral("AS"));
    QTest::mouseClick(f.as_legend, Qt::LeftButton);
    QVERIFY(!f.settings->isVisible());
    w.refresh();
    QVERIFY(!f.settings->isVisible());
    // The next display update's layout pass shows it again.
    w.update_screen();
    QVERIFY(f.settings->isVisible());
  }

  void markerFrameSharesThePlaceAndItsButtonBringsTheSettingsBack() {
    ProgramState st;
    MainWindow w(st);
    start(w);
    const EcgFrames& f = w.ecg_frames();
    QCOMPARE(f.markers->objectName(), QStringLiteral("marker_frame"));
    QCOMPARE(f.markers->geometry(), expected(w, Ctl::marker_frame));
    QCOMPARE(f.markers->pos(), f.settings->pos());
    QVERIFY(!f.markers->isVisible());
    QCOMPARE(f.show_settings->parentWidget(), f.markers);
    // The settings frame's "X" exists but stays hidden; its click hides the frame like "AS".
    QCOMPARE(f.close->parentWidget(), f.settings);
    QVERIFY(f.close->isHidden());
    emit f.close->clicked();
    QVERIFY(!f.settings->isVisible());
    QVERIFY(!w.view().panel[Ctl::ecg_frame].visible);

    // With the marker frame showing, its button shows the settings frame again, in front.
    f.markers->show();
    QTest::mouseClick(f.show_settings, Qt::LeftButton);
    QVERIFY(f.settings->isVisible());
    QVERIFY(w.view().panel[Ctl::ecg_frame].visible);
    const QWidgetList siblings = f.settings->parentWidget()->findChildren<QWidget*>(
        QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(siblings.indexOf(f.settings) > siblings.indexOf(f.markers));
    // The next layout pass hides the marker frame again.
    w.update_screen();
    QVERIFY(!f.markers->isVisible());
    QVERIFY(f.settings->isVisible());
  }

  void hiddenEcgMenuMovesOnlyItsTick() {
    ProgramState st;
    MainWindow w(st);
    start(w);
    QAction* menu = w.action(QStringLiteral("TBECG"));
    QAction* on = w.action(QStringLiteral("ecgon"));
    QAction* off = w.action(QStringLiteral("ecgoff"));
    QVERIFY(menu && on && off);
    QVERIFY(!menu->isVisible());
    QVERIFY(!w.menuBar()->actions().contains(menu));
    QCOMPARE(menu->text(), QStringLiteral("ECG"));
    QCOMPARE(on->text(), QStringLiteral("ECG ON"));
    QCOMPARE(off->text(), QStringLiteral("ECG OFF"));
    QVERIFY(on->isChecked());
    QVERIFY(!off->isChecked());
    off->trigger();
    QVERIFY(!on->isChecked());
    QVERIFY(off->isChecked());
    off->trigger();  // a second click keeps the tick on its entry
    QVERIFY(!on->isChecked());
    QVERIFY(off->isChecked());
    on->trigger();
    QVERIFY(on->isChecked());
    QVERIFY(!off->isChecked());
    QVERIFY(w.view().cmds[u"ecgon"].checked);
    QVERIFY(!w.view().cmds[u"ecgoff"].checked);
  }

  void readingsShowTheIntervalsAndTheHeart() {
    ProgramState st;
    MainWindow w(st);
    start(w);
    const EcgFrames& f = w.ecg_frames();
    st.atrial_interval_text = QStringLiteral("812");
    st.ventricular_interval_text = QStringLiteral("0");
    st.av_interval_text = QStringLiteral("156");
    w.show_ecg_readings(QStringLiteral("72"), true);
    QCOMPARE(f.a_interval->text(), QStringLiteral("812"));
    QCOMPARE(f.v_interval->text(), QStringLiteral("0"));
    QCOMPARE(f.av_interval->text(), QStringLiteral("156"));
    QCOMPARE(f.heart_rate->text(), QStringLiteral("72"));
    QVERIFY(f.heart->isVisible());
    // No beat in the packet: the rate stays, the heart goes.
    w.show_ecg_readings(QStringLiteral("72"), false);
    QCOMPARE(f.heart_rate->text(), QStringLiteral("72"));
    QVERIFY(!f.heart->isVisible());
    // Cleared captions show at the next look.
    st.atrial_interval_text = st.ventricular_interval_text = st.av_interval_text = QStringLiteral("0");
    w.show_intervals();
    for (const QLabel* l : {f.a_interval, f.v_interval, f.av_interval})
      QCOMPARE(l->text(), QStringLiteral("0"));
  }
};

QTEST_MAIN(EcgFramesTest)
#include "qtest_ecg_frames.moc"
