// The picker windows render the model and hand clicks to it.

#include <QSignalSpy>
#include <QSignalSpy>
#include <QTest>

#include <QScreen>

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "pickers/ui/picker_windows.h"

using namespace pickers;

namespace {

// Stands in for the program behind the pickers. It counts repaints and lists the opener names it
// is told to clear, so a test can check both, and it takes its texts from the real language table
// for the state it is given.
struct Host : PickerHost {
  explicit Host(const ProgramState& s) : st(s) {}
  // Held by reference, so the host sees each change a test makes to the fixture's state, also when
  // the state is reset by assignment. The state must outlive the host.
  const ProgramState& st;
  int updates = 0;
  QStringList cleared;
  void update_screen() override { ++updates; }
  std::string text(int n) const override { return load_lang_string(st, n).toStdString(); }
  // A string_view need not end in a null, so its length goes along with its data.
  void clear_opener(std::string_view n) override {
    cleared << QString::fromUtf8(n.data(), static_cast<int>(n.size()));
  }
};

// Width the window system adds around the client area. It is 0 as long as no frame is known or
// drawn.
int frame_margin(const QWidget& w) { return w.frameGeometry().width() - w.width(); }

// Counts the buttons not hidden within the window. isVisibleTo leaves the window's own visibility
// out of account, so the count also holds before the window is on the screen.
int visible_buttons(const PickerWindow& w) {
  int n = 0;
  for (int i = 0; i < w.button_count(); ++i) n += w.button(i)->isVisibleTo(&w);
  return n;
}

}  // namespace

// QtTest runs init before and cleanup after each test, and once for each row of a test that has a
// _data slot. The tests share the members at the end of the class and nothing else, so none
// depends on what another one left behind.
class PickerWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    st = ProgramState{};
    // An implant read: its values are marked as held.
    st.serial_no = 4660;
    // The order matters: the host refers to st, and the windows are given both. The two null
    // arguments leave out what these tests do not need.
    host = std::make_unique<Host>(st);
    windows = std::make_unique<PickerWindows>(st, *host, nullptr, nullptr);
    set_message_box(&box);
  }
  void cleanup() {
    // The windows go first, while the host they were given still exists. Then the message box is
    // taken back, so that no pointer to the fixture's box stays installed after it is gone.
    windows.reset();
    set_message_box(nullptr);
  }

  // Follows one choice from start to end: the list is shown, button 3 is clicked, its index is
  // stored, the screen is repainted once, the window hides and the opener is cleared.
  void clickStoresHidesAndRepaints() {
    st.model_code = 5;
    // Working value and implant value are both 1, so button 1 must be at once the selected one and
    // the one marked as the implant's. It is therefore black, while button 2, which is not the
    // implant's value, is blue.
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
    // Layout measures are divided by 15 to get pixels: 2535 - 375 = 2160, and 2160 / 15 = 144
    // pixels.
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
    // The value streamed into a row must have exactly the type of its column, which is why the
    // picker kinds are cast to int here and cast back in the test.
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
    // On family 9 the serial number picks the list as well: in milliseconds, serial 9050 offers 36
    // values ending at 586, while 8999 offers 45 ending at 500.
    QTest::newRow("family 9 from 9000, bpm") << 9 << 9020 << int(PickerKind::Frt) << 0 << 45
                                             << QStringLiteral(" 120");
    QTest::newRow("family 9 from 9000, ms") << 9 << 9050 << int(PickerKind::Frt) << 2 << 36
                                            << QStringLiteral("586");
    QTest::newRow("family 9 below 9000, ms") << 9 << 8999 << int(PickerKind::Frt) << 2 << 45
                                             << QStringLiteral("500");
    // An empty last caption means that the caption is not compared; the number of buttons and
    // their place in the window are still checked.
    QTest::newRow("no family, upper rate") << 0 << 65535 << int(PickerKind::furs) << 1 << 28
                                           << QString();
    // The rate-drop intervention rates: all four rows, 80 to 144 bpm on family 9, 80 to 140 on
    // the plus families, whose field stops at 140.
    QTest::newRow("family 9 rate drop") << 9 << 1234 << int(PickerKind::frdrt) << 8 << 33 << QStringLiteral("144");
    QTest::newRow("family 9 from 9000, rate drop") << 9 << 9020 << int(PickerKind::frdrt) << 8 << 33
                                                   << QStringLiteral("144");
    for (int f : {16, 19, 21, 28})
      QTest::addRow("family %d rate drop", f) << f << 1234 << int(PickerKind::frdrt) << 8 << 31
                                              << QStringLiteral("140");
    // The dynamic AV steps of the older dual-chamber families: the fifteen delays their fields
    // hold, the last one 272 ms sensed.
    for (int f : {5, 7, 8, 10})
      for (int sel : {5, 6, 7})
        QTest::addRow("family %d dynamic AV step %d", f, sel - 4)
            << f << 1234 << int(PickerKind::av_delay_picker) << sel << 15 << QStringLiteral(" 272");
  }

  // Hovering a value button tells nothing, or the value the button shows: never a value of
  // another list (an amplitude "7.5" hovering "5.0", a rate " 50" hovering "1156").
  void hoverTellsNoOtherValue_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("selector");
    struct Row {
      const char* what;
      std::vector<int> families;
      PickerKind kind;
      int selector;
    };
    const Row rows[] = {
        {"pulse width", {0, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 21, 25, 28}, PickerKind::Fp, 0},
        {"ventricular pulse width", {5, 6, 7, 12, 16, 21, 24, 28}, PickerKind::Fp, 1},
        {"LV pulse width", {6, 21}, PickerKind::Fp, 2},
        {"amplitude", {5, 6, 7, 8, 10, 12, 13, 16, 19, 21, 24, 25, 27, 28, 29, 30}, PickerKind::Fam, 0},
        {"ventricular amplitude", {5, 7, 12, 16, 21, 24, 28}, PickerKind::Fam, 1},
        {"LV amplitude", {16, 21, 28}, PickerKind::Fam, 2},
        {"VV interval", {21}, PickerKind::av_delay_picker, 8},
        {"rate-drop upper limit", {16, 19, 21, 28}, PickerKind::Frt, 9},
        {"rate-drop lower limit", {16, 19, 21, 28}, PickerKind::Frt, 10},
        {"night rate", {16, 19, 21, 28}, PickerKind::Frt, 21},
        {"plus rate bpm", {16, 19, 21, 28}, PickerKind::Frt, 20},
        {"plus rate ms", {16, 19, 21, 28}, PickerKind::Frt, 26},
        {"dynamic rate 1", {5, 6, 7, 8, 10}, PickerKind::Furd, 5},
        {"dynamic rate 2", {5, 6, 7, 8, 10}, PickerKind::Furd, 6},
        {"upper rate", {5, 6, 7, 8, 10}, PickerKind::Furd, 1},
        {"rate-responsive upper rate", {12, 24, 28}, PickerKind::Furd, 7},
        {"sensor upper rate", {12, 24, 28}, PickerKind::Furd, 8},
    };
    // One test row for each pair of list and family, named after both: "LV pulse width" gives two
    // rows, for families 6 and 21. A failure then names the list and the family at once.
    for (const Row& r : rows)
      for (int f : r.families) QTest::addRow("%s, family %d", r.what, f) << f << int(r.kind) << r.selector;
  }
  void hoverTellsNoOtherValue() {
    QFETCH(int, family);
    QFETCH(int, kind);
    QFETCH(int, selector);
    st.model_code = family;
    st.serial_no = 1234;
    PickerWindow* w = windows->open(OpenRequest(PickerKind(kind), selector), 0, 0);
    // Without a visible button the loop below would have nothing to compare and the test would
    // pass on an empty picker.
    QVERIFY(visible_buttons(*w) > 0);
    QStringList wrong;
    for (int i = 0; i < w->button_count(); ++i) {
      const FlatButton* b = w->button(i);
      // Hidden buttons and empty hover texts are passed over, since telling nothing is allowed.
      if (!b->isVisibleTo(w) || b->toolTip().isEmpty()) continue;
      // Compared as numbers after trimming, so padding and trailing zeros make no difference: "
      // 50" agrees with "50", but not with "1156".
      if (b->toolTip().trimmed().toDouble() != b->caption().trimmed().toDouble())
        wrong << b->caption() + QStringLiteral(" hovering ") + b->toolTip();
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
  }

  // Takes its rows from everyOfferedValueShowsWhole_data, which QtTest finds by the name. The
  // count catches rows too many or too few, the loop catches a button cut off or without a
  // caption, and the last caption catches a list that is shifted.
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
    // Ends as the index of the last visible button. Each row expects at least one visible button
    // and the count is checked first, so it is no longer -1 when it is used below.
    int last_shown = -1;
    for (int i = 0; i < w->button_count(); ++i) {
      const FlatButton* b = w->button(i);
      if (!b->isVisibleTo(w)) continue;
      // The button's geometry is in the window's own coordinates, as is rect(), so the two can be
      // compared directly. The message gives the button's index.
      QVERIFY2(w->rect().contains(b->geometry()), qPrintable(QString::number(i)));
      QVERIFY2(!b->caption().isEmpty(), qPrintable(QString::number(i)));
      last_shown = i;
    }
    if (!last.isEmpty()) QCOMPARE(w->button(last_shown)->caption(), last);
  }

  // No picker takes a value its window does not show: over every picker, opener selector and
  // family (and the serial-number series with lists of their own), a value button that is not
  // in view is refused and stores nothing; one in view lies whole inside the window.
  void noPickerTakesAButtonItsWindowHides() {
    struct Opener {
      PickerKind kind;
      std::vector<int> selectors;
    };
    const std::vector<Opener> openers = {
        {PickerKind::Fp, {0, 1, 2}},        {PickerKind::Fsn, {0, 1}},
        {PickerKind::Fam, {0, 1, 2}},       {PickerKind::av_delay_picker, {0, 1, 2, 5, 6, 7, 8}},
        {PickerKind::Fbl, {0}},             {PickerKind::fhy, {0}},
        {PickerKind::fmd, {0}},             {PickerKind::frdrt, {8}},
        {PickerKind::Frf, {0, 1, 2}},       {PickerKind::Frmbeats, {11, 12, 13, 14, 15, 16, 18, 19}},
        {PickerKind::Frt, {0, 2, 3, 9, 10, 20, 21, 26}},
        {PickerKind::Frtms, {0, 2}},        {PickerKind::Furd, {1, 5, 6, 7, 8, 17}},
        {PickerKind::furs, {1, 22, 23, 24, 25}}, {PickerKind::Futr, {27, 28}},
    };
    struct Implant {
      int family, serial;
    };
    // Pairs that the loop over the known families would not reach, as that one gives each family
    // the serial number 4321: family 0, two serial numbers of family 9 from 9000 up, and family 25
    // with 1500.
    std::vector<Implant> implants{{0, 65535}, {9, 9000}, {9, 9050}, {25, 1500}};
    for (const auto& f : family_identities()) implants.push_back({f.model_code, 4321});
    // The hysteresis picker's list follows which hysteresis is on.
    const std::vector<std::pair<int, int>> hysteresis{{0, 0}, {-1, 0}, {0, -1}};
    QStringList wrong;
    int hidden_tried = 0;
    for (const Implant& imp : implants)
      for (const Opener& o : openers)
        for (int sel : o.selectors)
          for (const auto& [av, rate] : hysteresis) {
            // Only the hysteresis picker is run through all three settings. The others run once,
            // with both off, as the rest would merely repeat the same opening.
            if (o.kind != PickerKind::fhy && (av || rate)) continue;
            // Starts each combination from a fresh state, so a value stored in one cannot change
            // the list of the next. The assignment is made in place, so the host's reference stays
            // good.
            st = ProgramState{};
            st.model_code = imp.family;
            st.serial_no = imp.serial;
            st.av_hyst_on = av;
            st.rate_hyst_on = rate;
            OpenRequest req(o.kind, sel);
            req.mode_caption = "DDD";
            // Names the whole combination. Faults are collected rather than stopping at the first,
            // so each must tell by itself where it came from.
            const QString where = QStringLiteral("family %1 serial %2 %3 selector %4 hysteresis %5/%6")
                                      .arg(imp.family).arg(imp.serial)
                                      .arg(QString::fromLatin1(layout(o.kind).name.data(), int(layout(o.kind).name.size())))
                                      .arg(sel).arg(av).arg(rate);
            PickerWindow* w = windows->open(req, 0, 0);
            for (int i = 0; i < w->button_count(); ++i) {
              const FlatButton* b = w->button(i);
              // A visible button has to lie whole inside the window and is not chosen. Only the
              // hidden ones go on to the attempt below.
              if (b->isVisibleTo(w)) {
                if (!w->rect().contains(b->geometry())) wrong << where + QStringLiteral(": button %1 cut").arg(i);
                continue;
              }
              const ParamSet before = st.par;
              ++hidden_tried;
              // The model is asked directly, past the widgets. Both signs count: choose()
              // reporting success, and the parameters differing from the copy taken just before,
              // so a refusal that stores something is caught too.
              if (w->model().choose(i) || !(st.par == before)) {
                wrong << where + QStringLiteral(": hidden button %1 taken").arg(i);
                break;  // the choice closed the picker
              }
            }
            // The loop opens the same few pickers again and again; closing each one lets the next
            // combination begin with a new opening.
            w->close();
          }
    // Guards the test itself: had hardly any hidden button been tried, an empty fault list would
    // prove nothing.
    QVERIFY(hidden_tried > 1000);
    // Reports the number of faults but spells out at most eight, which keeps the message readable.
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 faults, first: ").arg(wrong.size()) +
                                         wrong.mid(0, 8).join(QStringLiteral("; "))));
  }

  // The blanking buttons tell nothing on hover: their design hover texts (24, 40, 56, 72) are no
  // blanking any button shows.
  void blankingButtonsTellNothingOnHover() {
    for (int family : {5, 12, 16, 21, 25, 28}) {
      st = ProgramState{};
      st.model_code = family;
      PickerWindow* w = windows->open(OpenRequest(PickerKind::Fbl, 0), 0, 0);
      QStringList shown;
      for (int i = 0; i < w->button_count(); ++i) {
        if (!w->button(i)->isVisibleTo(w)) continue;
        shown << w->button(i)->caption().trimmed();
        QVERIFY2(w->button(i)->toolTip().isEmpty(), qPrintable(w->button(i)->toolTip()));
      }
      // Compares the captions in button order, so a missing, added or swapped value fails as well.
      QCOMPARE(shown, (QStringList{"21", "36", "52", "68"}));
    }
  }

  // A picker opened beside a click near the screen's right or bottom edge stays on the screen
  // whole, its window frame included.
  void pickerStaysOnScreenWithItsFrame_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("selector");
    QTest::addRow("amplitude") << int(PickerKind::Fam) << 0;
    QTest::addRow("rate") << int(PickerKind::Frt) << 20;
    QTest::addRow("blanking") << int(PickerKind::Fbl) << 0;
  }
  void pickerStaysOnScreenWithItsFrame() {
    QFETCH(int, kind);
    QFETCH(int, selector);
    st.model_code = 21;
    // The part of the screen that windows may use, without such areas as a taskbar or panel.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // Opened twice: the first showing, then again once the frame is known.
    for (int again = 0; again < 2; ++again) {
      // Asks for a place two pixels from the bottom right corner, so an unmoved window would hang
      // over both edges. Positions are passed in the layout's measure, 15 to the pixel, hence the
      // factor.
      PickerWindow* w = windows->open(OpenRequest(PickerKind(kind), selector),
                                      (room.right() - 2) * 15.0, (room.bottom() - 2) * 15.0);
      // The frame's size is known only after the window system has shown the window, so the frame
      // must not be measured earlier.
      QVERIFY(QTest::qWaitForWindowExposed(w));
      // With no frame, frameGeometry equals the client area and the check below would pass without
      // testing the frame. The test fails here instead.
      QVERIFY2(frame_margin(*w) > 0, "the platform draws no frame: nothing to test");
      QVERIFY2(room.contains(w->frameGeometry()),
               qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w->frameGeometry().x()).arg(w->frameGeometry().y())
                              .arg(w->frameGeometry().width()).arg(w->frameGeometry().height())));
    }
  }

  // Closing without a choice must leave the parameters and the recalculation flag as they were and
  // cause no repaint, yet still clear the openers and announce the close once.
  void closeBoxChangesNothing() {
    st.model_code = 12;
    st.par.sens_a_idx = 2;
    // Set to a value other than the default, so that a close that resets the flag would show.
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
    // The whole list is compared: both sensitivity openers are cleared, in this order, whichever
    // selector opened the picker.
    QCOMPARE(host->cleared, (QStringList{QStringLiteral("sensitivity_button"), QStringLiteral("ventricular_sensitivity_button")}));
  }

  // The window of a picker is kept and used again, so what one family moved, hid or widened must
  // be undone before the next is laid out. Family 8 changes the layout, family 12 then needs the
  // original one.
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
    // The same window object comes back, so w may still be used and the checks below see what the
    // second opening made of it.
    QCOMPARE(again, w);
    QCOMPARE(w->button(3)->caption(), QStringLiteral("OVO"));
    QCOMPARE(visible_buttons(*w), 26);
    // Back at the design place: 1320 / 15 = 88 and 1560 / 15 = 104 pixels.
    QCOMPARE(w->button(9)->pos(), QPoint(1320 / 15, 1560 / 15));
    QCOMPARE(w->width(), 4830 / 15);
    QCOMPARE(w->windowTitle(), QStringLiteral("Mode"));
  }

  void hiddenButtonCannotBeChosen() {
    st.model_code = 5;
    st.par.pw_a_idx = 0;
    PickerWindow* w = windows->open(OpenRequest(PickerKind::Fp, 0), 0, 0);
    QVERIFY(!w->button(14)->isVisibleTo(w));
    // The signal is emitted by hand, which bypasses the widget's visibility, so the refusal has to
    // come from the code that handles the click.
    emit w->button(14)->clicked();  // even a click that reached a hidden button
    QCOMPARE(st.par.pw_a_idx, 0);
    // A refused choice also leaves the picker open, unlike one that is taken.
    QVERIFY(w->isVisible());
  }

  void avIntervalBoxesInTheVvLayout() {
    st.model_code = 21;
    // The working value is 1 while the implant's stays at its default, so this box must be blue.
    // The other box has equal values on both sides and starts black.
    st.par.lv_first_on = 1;
    PickerWindow* w = windows->open(OpenRequest(PickerKind::av_delay_picker, 8), 0, 0);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("VV Interval"));
    QCOMPARE(visible_buttons(*w), 8);
    QCOMPARE(w->button(1)->caption(), QStringLiteral(" 10"));
    QVERIFY(w->lv_first_box()->isVisible());
    QVERIFY(w->lv_first_box()->isChecked());
    QCOMPARE(host->updates, 0);  // writing the boxes is no click
    // Blue while it differs from the implant as read, black where it is the implant's.
    const QColor blue(0, 0, 255), black(0, 0, 0);
    QCOMPARE(w->lv_first_box()->palette().color(QPalette::WindowText), blue);
    QCOMPARE(w->lv_only_box()->palette().color(QPalette::WindowText), black);
    // Clicked near the top left corner, because a check box reacts to its indicator and text and
    // not to the whole of a wider widget, whose centre mouseClick would use by default.
    QTest::mouseClick(w->lv_only_box(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(st.par.lv_only_on, 1);
    QCOMPARE(host->updates, 1);
    QCOMPARE(w->lv_only_box()->palette().color(QPalette::WindowText), blue);
    QVERIFY(w->isVisible());  // the boxes leave the picker open

    // The same picker opened with another selector has to hide the boxes again.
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
    // The tick was removed in the dialog only. Cancel drops it, so the stored value is still 1.
    d->cancel_button()->click();
    QCOMPARE(st.par.autopol_on, 1);
    QVERIFY(!d->isVisible());

    // The dialog is reused like the picker windows, so d stays valid and the returned pointer is
    // not needed.
    windows->open_options(0, 0);
    // Both boxes are set explicitly, so the result does not depend on what the cancelled round
    // left in them.
    d->chk1()->setChecked(true);
    d->chk2()->setChecked(false);
    d->ok_button()->click();
    QCOMPARE(st.par.ldmon_only_on, 1);
    QCOMPARE(st.par.autopol_on, 0);
    // One repaint in all: OK caused it, and Cancel before it caused none.
    QCOMPARE(host->updates, 1);
  }

 private:
  // Declared first and so destroyed last, after the host and the windows that work on it.
  ProgramState st;
  std::unique_ptr<Host> host;
  std::unique_ptr<PickerWindows> windows;
  // Answers the message boxes in place of a user, so a warning cannot stop the run waiting for a
  // click.
  ScriptedMessageBox box;
};

QTEST_MAIN(PickerWindowTest)
#include "qtest_picker_window.moc"
