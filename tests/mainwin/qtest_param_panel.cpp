// The parameter panel renders the panel model and reports presses without changing it.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSignalSpy>
#include <QTest>

#include "mainwin/core/panel_placement.h"
#include "mainwin/core/screen_geometry.h"
#include "mainwin/flat_button.h"
#include "mainwin/param_panel.h"

// Shows a ParamPanel over a PanelModel owned by the test and checks both directions: model state
// drawn on widgets, and mouse input sent out as signals. Each test starts from placed_model(),
// builds and shows the panel, and waits for it to be exposed before looking at widgets or
// clicking. The panel goes on reading the test's own model, so a later edit to pm reaches the
// widgets through refresh(). For that reason pm is declared before panel and outlives it.
class ParamPanelTest : public QObject {
  Q_OBJECT

 private:
  static PanelModel placed_model() {
    PanelModel pm;
    pm[Ctl::parameter_panel].width = 788;
    pm[Ctl::parameter_panel].height = 403;
    LayoutValues lay = layout_units(788, 403);
    // The two 15s are twips per pixel across and down. They give the pixel positions expected
    // below, for example 390 / 15 = 26.
    place_panel_controls(pm, lay, ScreenSize{1024, 768, 15, 15});
    return pm;
  }

 private slots:
  void rendersFramesAndControlsWhereTheModelPutsThem() {
    PanelModel pm = placed_model();
    pm[Ctl::rate_bpm_button].caption = QStringLiteral("60 bpm");
    pm[Ctl::rate_bpm_button].colour = PanelColour::Blue;
    pm[Ctl::ventricular_amplitude_frame].visible = false;
    ParamPanel panel(pm);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QCOMPARE(panel.size(), QSize(788, 403));
    auto* frate = qobject_cast<QGroupBox*>(panel.widget(Ctl::rate_frame));
    // QVERIFY leaves the test function on failure, so the pointer is not dereferenced when the
    // cast yields null.
    QVERIFY(frate);
    QCOMPARE(frate->title(), QStringLiteral("Rate"));
    QCOMPARE(frate->geometry().topLeft(), QPoint(8, 67));
    FlatButton* rate = panel.button(Ctl::rate_bpm_button);
    QVERIFY(rate);
    QCOMPARE(rate->parentWidget(), frate);
    QCOMPARE(rate->geometry().topLeft(), QPoint(8, 26));  // 120 and 390 twips
    // 1477.5 / 15 = 98.5, so the expected 99 pins the rounding of a half pixel upwards.
    QCOMPARE(rate->width(), 99);                          // 1477.5 twips
    QCOMPARE(rate->caption(), QStringLiteral("60 bpm"));
    QCOMPARE(rate->foreColour(), PanelColour::Blue);
    QVERIFY(!panel.widget(Ctl::ventricular_amplitude_frame)->isVisible());
    QVERIFY(qobject_cast<QCheckBox*>(panel.widget(Ctl::arc_box)));
    QVERIFY(qobject_cast<QLabel*>(panel.widget(Ctl::serial_label)));
    QVERIFY(!panel.widget(Ctl::program_button));  // outside the panel
    QVERIFY(!panel.widget(Ctl::lv_first_box));

    pm[Ctl::rate_bpm_button].colour = PanelColour::Red;
    pm[Ctl::ventricular_amplitude_frame].visible = true;
    panel.refresh();
    // The pointer fetched before refresh() is used again, so refresh() has to update the existing
    // widget and not replace it.
    QCOMPARE(rate->foreColour(), PanelColour::Red);
    // isVisible() also needs the parent widgets to be shown, so this holds only because the panel
    // itself is on screen.
    QVERIFY(panel.widget(Ctl::ventricular_amplitude_frame)->isVisible());
  }

  void reportsButtonPresses() {
    PanelModel pm = placed_model();
    ParamPanel panel(pm);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy clicked(&panel, &ParamPanel::clicked);
    QSignalSpy down(&panel, &ParamPanel::mouseDown);
    QTest::mouseClick(panel.button(Ctl::dynamic_av_delay_1), Qt::LeftButton, {}, QPoint(4, 6));
    QCOMPARE(down.count(), 1);
    QCOMPARE(down.at(0).at(0).value<Ctl>(), Ctl::dynamic_av_delay_1);
    // The signal carries the position in twips: the click at pixel (4, 6) becomes 4 * 15 = 60 and
    // 6 * 15 = 90.
    QCOMPARE(down.at(0).at(3).toDouble(), 60.0);
    QCOMPARE(down.at(0).at(4).toDouble(), 90.0);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<Ctl>(), Ctl::dynamic_av_delay_1);
  }

  void checkBoxAsksAndTheModelDecides() {
    PanelModel pm = placed_model();
    pm[Ctl::hysteresis_search_box].value = 0;
    ParamPanel panel(pm);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto* box = qobject_cast<QCheckBox*>(panel.widget(Ctl::hysteresis_search_box));
    QSignalSpy asked(&panel, &ParamPanel::checkClicked);
    // Clicks near the left edge at mid-height, where the tick square is drawn, since the middle of
    // a wide box may miss its clickable part.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).value<Ctl>(), Ctl::hysteresis_search_box);
    // The second argument is the value being asked for: 1, because the model holds 0.
    QCOMPARE(asked.at(0).at(1).toInt(), 1);
    QVERIFY(!box->isChecked());  // unchanged until the model says so
    pm[Ctl::hysteresis_search_box].value = 1;
    panel.refresh();
    QVERIFY(box->isChecked());
  }
};

QTEST_MAIN(ParamPanelTest)
#include "qtest_param_panel.moc"
