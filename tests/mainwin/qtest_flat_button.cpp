// The flat button: signals with the click point in twips, states drawn differently.

#include <QImage>
#include <QSignalSpy>
#include <QSignalSpy>
#include <QTest>

#include "mainwin/flat_button.h"

// Drives FlatButton on its own, without a main window, in two ways. Simulated mouse input is
// counted through signal spies, and the drawn look is checked by rendering the button to an image
// and comparing pixels. Tests that send mouse events show the button first and wait until its
// window is exposed, while the plain look comparisons work on a button that is never shown. The
// last test fills a PanelControl and hands it over in one call, then reads every value back from
// the button. The metatype declaration lets PanelColour travel through the data table of the
// change marking test.
Q_DECLARE_METATYPE(PanelColour)

class FlatButtonTest : public QObject {
  Q_OBJECT

 private:
  // Renders the widget off screen at its current size, so images of one button can be compared
  // pixel for pixel as long as it is not resized in between.
  static QImage grab(FlatButton& b) { return b.grab().toImage(); }

 private slots:
  void mouseDownCarriesTwipsThenClickFollows() {
    FlatButton b(QStringLiteral("60 bpm"));
    b.resize(100, 30);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QSignalSpy down(&b, &FlatButton::mouseDown);
    QSignalSpy up(&b, &FlatButton::mouseUp);
    QSignalSpy click(&b, &FlatButton::clicked);
    // The point is given in pixels and reported in twips at 15 per pixel: 20 * 15 = 300 across and
    // 8 * 15 = 120 down.
    QTest::mouseClick(&b, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 8));
    QCOMPARE(down.count(), 1);
    QCOMPARE(down.at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    // The modifier is wrapped in KeyboardModifiers because QCOMPARE needs the same type on both
    // sides.
    QCOMPARE(down.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
    QCOMPARE(down.at(0).at(2).toDouble(), 300.0);
    QCOMPARE(down.at(0).at(3).toDouble(), 120.0);
    QCOMPARE(up.count(), 1);
    QCOMPARE(click.count(), 1);
  }

  void releaseOutsideIsNoClick() {
    FlatButton b(QStringLiteral("x"));
    b.resize(100, 30);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QSignalSpy click(&b, &FlatButton::clicked);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 10));
    // The button is 100 pixels wide, so a release at x = 150 lies outside it although the press
    // was inside at x = 10.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(150, 10));
    QCOMPARE(click.count(), 0);
    // A right click that stays inside the button must not count as a click either, so the same spy
    // has to remain at 0.
    QTest::mouseClick(&b, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(click.count(), 0);
  }

  void disabledButtonIsSilent() {
    FlatButton b(QStringLiteral("x"));
    b.resize(100, 30);
    b.setEnabled(false);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QSignalSpy down(&b, &FlatButton::mouseDown);
    QSignalSpy click(&b, &FlatButton::clicked);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    // Not even the press is reported: a disabled button must give neither mouseDown nor clicked.
    QCOMPARE(down.count(), 0);
    QCOMPARE(click.count(), 0);
  }

  void statesAndColoursLookDifferent() {
    FlatButton b(QStringLiteral("3.5 V"));
    b.resize(100, 30);
    // The baseline with no state set. Each state below is switched off again before the next one
    // is set, so every image differs from this one by a single state.
    const QImage plain = grab(b);
    b.setSelected(true);
    const QImage selected = grab(b);
    b.setSelected(false);
    b.setHighlighted(true);
    const QImage highlighted = grab(b);
    b.setHighlighted(false);
    b.setImplantMark(true);
    const QImage implant = grab(b);
    b.setImplantMark(false);
    // The active look is drawn with both flags set together; neither is grabbed alone here.
    b.setOptionButton(true);
    b.setButSel(true);
    const QImage active = grab(b);
    b.setOptionButton(false);
    b.setButSel(false);
    b.setForeColour(PanelColour::Blue);
    const QImage blue = grab(b);
    b.setForeColour(PanelColour::Red);
    const QImage red = grab(b);
    // Every image is compared with every later one, 7 * 6 / 2 = 21 pairs, and a failure prints the
    // two indices, so "1 4" means that selected and active look the same.
    const QImage all[] = {plain, selected, highlighted, implant, active, blue, red};
    for (int i = 0; i < 7; ++i)
      for (int j = i + 1; j < 7; ++j) QVERIFY2(all[i] != all[j], qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
    // With the colour back to black the image must equal the first one exactly, which shows that
    // none of the states passed through leaves a trace.
    b.setForeColour(PanelColour::Black);
    QCOMPARE(grab(b), plain);
  }

  // The change marking stays on a disabled button, paler: blue (changed) and black (unchanged)
  // are told apart there too, an enabled button draws as before, and a disabled one takes no click.
  void aDisabledButtonKeepsItsChangeMarking_data() {
    QTest::addColumn<PanelColour>("colour");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("drawn");
    QTest::addRow("enabled, unchanged") << PanelColour::Black << true << QColor(0, 0, 0);
    QTest::addRow("enabled, changed") << PanelColour::Blue << true << QColor(0, 0, 255);
    QTest::addRow("enabled, rule broken") << PanelColour::Red << true << QColor(255, 0, 0);
    QTest::addRow("disabled, unchanged") << PanelColour::Black << false << QColor(128, 128, 128);
    QTest::addRow("disabled, changed") << PanelColour::Blue << false << QColor(120, 150, 255);
    QTest::addRow("disabled, rule broken") << PanelColour::Red << false << QColor(240, 130, 130);
  }
  void aDisabledButtonKeepsItsChangeMarking() {
    QFETCH(PanelColour, colour);
    QFETCH(bool, enabled);
    QFETCH(QColor, drawn);
    FlatButton b(QStringLiteral("500 ms"));
    b.resize(100, 30);
    b.setForeColour(colour);
    b.setEnabled(enabled);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QCOMPARE(b.captionColour(), drawn);
    // The caption is drawn in it: some pixel of the text has that colour.
    const QImage image = grab(b);
    // The search needs an exact match, not a near one, and stops at the first pixel that has the
    // colour.
    bool seen = false;
    for (int y = 0; y < image.height() && !seen; ++y)
      for (int x = 0; x < image.width() && !seen; ++x) seen = image.pixelColor(x, y) == drawn;
    QVERIFY(seen);
    // Disabled, changed and unchanged look different.
    if (!enabled) {
      // Black is swapped for blue, and blue or red for black, so the disabled red row is also
      // checked against the unchanged look.
      b.setForeColour(colour == PanelColour::Black ? PanelColour::Blue : PanelColour::Black);
      QVERIFY(grab(b) != image);
    }
    // The spy is attached only now, after the drawing checks, and the same click must count once
    // on an enabled row and not at all on a disabled one.
    QSignalSpy click(&b, &FlatButton::clicked);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(click.count(), enabled ? 1 : 0);
  }

  void takesItsLookFromTheModel() {
    PanelControl c;
    c.caption = QStringLiteral("VVI");
    c.colour = PanelColour::Blue;
    c.font_size = 10;
    c.tag = QStringLiteral("88");
    c.tooltip = QStringLiteral("1875");
    c.selected = true;
    c.implant_mark = true;
    c.enabled = false;
    FlatButton b;
    b.apply(c);
    QCOMPARE(b.caption(), QStringLiteral("VVI"));
    QCOMPARE(b.foreColour(), PanelColour::Blue);
    QCOMPARE(b.fontSize(), 10.0);
    QCOMPARE(b.tag(), QStringLiteral("88"));
    QCOMPARE(b.toolTip(), QStringLiteral("1875"));
    QVERIFY(b.isSelected());
    // The highlight is the one state not set on the model above, so it must stay off while
    // selected and the implant mark come on.
    QVERIFY(!b.isHighlighted());
    QVERIFY(b.isImplantMark());
    QVERIFY(!b.isEnabled());
  }
};

QTEST_MAIN(FlatButtonTest)
#include "qtest_flat_button.moc"
