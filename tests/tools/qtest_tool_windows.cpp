// The tool windows offscreen: longevity layout and estimate, the clock window's PC clock, the
// temporary pacing window's rate list, the implant data window's validators and calendar.
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "../common/type_text.h"
#include "common/message_box.h"
#include "common/ui/text_limit.h"
#include "fake_tools.h"
#include "mainwin/flat_button.h"
#include "tools/ui/clock_window.h"
#include "tools/ui/implant_data_window.h"
#include "tools/ui/longevity_window.h"
#include "tools/ui/temp_pacing_window.h"

namespace {

// Builds each tool window directly over plain program state and fake surroundings, drives it by
// its slots and buttons, then reads back its labels, the state and the recorded calls. Host plays
// the main window for the longevity window, which asks it for the setting texts and the mode and
// reports picker openings and screen updates to it. Ctx bundles the state, port, effects, log and
// message box that the other windows work on. Because a window and its test share one state
// object, a test changes st first and then builds or reloads the window to see the effect.
class Host : public LongevityHost {
 public:
  LifeTexts texts{"60", ".4", "2.5", ".4", "2.5", ".4", "2.5"};
  QString mode = "VVI";
  std::vector<Param> opened;
  int updates = 0;
  LifeTexts life_texts() const override { return texts; }
  QString mode_caption() const override { return mode; }
  QString biv_caption() const override { return ""; }
  bool biv_ticked() const override { return false; }
  void open_picker(Param p) override { opened.push_back(p); }
  void update_screen() override { ++updates; }
};

// ctx is built from the members above it, so it has to stay declared after them. The message box
// is installed by pointer for the whole program: the destructor takes it out before box itself is
// destroyed, and a second Ctx alive at the same time would replace the first one's box.
struct Ctx {
  ProgramState st;
  fake::Port port;
  fake::Effects fx;
  fake::Log log;
  ScriptedMessageBox box;
  ToolContext ctx{st, port, fx, log};
  Ctx() { set_message_box(&box); }
  ~Ctx() { set_message_box(nullptr); }
};

}  // namespace

class ToolWindows : public QObject {
  Q_OBJECT

 private slots:
  void longevityShowsTheEstimateAndRecomputes() {
    ProgramState st;
    st.model_code = 2;  // a single-chamber family of the first battery row
    Host host;
    LongevityWindow w(st, host);
    QCOMPARE(w.estimated->text(), QString("9 Yrs 5 Mon"));
    // No implant in hand, no battery measured: no remaining life, no voltage beside it.
    QCOMPARE(w.remaining->text(), QString("--"));
    QCOMPARE(w.battery_caption_label->text(), QString("---"));
    QCOMPARE(st.batt_capacity, 1.26);
    // Counted straight after construction: building the window makes the estimate and has the main
    // screen updated once, with no click needed.
    QCOMPARE(host.updates, 1);
    w.battery_list->setCurrentText("0%");
    w.on_estimate_clicked();
    // Only a change is asked for here. The exact figure is pinned for the share of paced beats the
    // window starts with, not for 0%.
    QVERIFY(w.estimated->text() != QString("9 Yrs 5 Mon"));
    w.Flongamp->click();
    QCOMPARE(st.life_recalc, -1);
    QCOMPARE(host.opened.back(), LongevityHost::Param::Amp);
  }

  // The Unknown Model's values are blanks: no estimate, at load or at a new share of paced beats.
  void longevityGivesNoEstimateForTheUnknownModel() {
    ProgramState st;
    st.model_code = 1;
    Host host;
    LongevityWindow w(st, host);
    // Both ends of the share list are tried, because a new share runs the estimate again and could
    // otherwise turn the blank values into a figure.
    for (const char* share : {"100%", "0%"}) {
      w.battery_list->setCurrentText(share);
      w.on_estimate_clicked();
      QCOMPARE(w.estimated->text(), QString("--"));
      QCOMPARE(w.remaining->text(), QString("--"));
      QCOMPARE(w.battery_caption_label->text(), QString("---"));
    }
  }

  void longevityLayoutByFamilyAndMode() {
    ProgramState st;
    st.model_code = 5;
    Host host;
    host.mode = "DVI";
    LongevityWindow w(st, host);
    // The window is never shown in this test, so isVisible would be false for every field.
    // isHidden tells which fields the layout itself took away.
    QVERIFY(w.Flongpw->isHidden() && w.FlongVpw->isHidden());
    QCOMPARE(w.lpw->text(), QString("A PW"));
    st.model_code = 12;
    // The window does not follow model_code by itself; the layout for family 12 appears when the
    // estimate is loaded again. The mode stays DVI, so the fields that come back are due to the
    // family alone.
    w.load_estimate();
    QVERIFY(!w.Flongpw->isHidden() && !w.FlongVpw->isHidden());
    QVERIFY(w.flonglvpw->isHidden());
  }

  void clockWindowShowsThePcClock() {
    Ctx c;
    ClockWindow w(c.ctx);
    // A fixed time replaces the PC's, so the label can be compared exactly. Day 5 and month 3
    // differ, which shows that the day comes first: 05/03/26.
    w.now = [] { return QDateTime(QDate(2026, 3, 5), QTime(14, 12, 7)); };
    w.refresh_pc_clock();
    QCOMPARE(w.pc_clock_label->text(), QString("05/03/26--14:12:07"));
    QCOMPARE(w.implant_clock_label->text(), QString("Pacemaker Clock Time"));
    QVERIFY(w.pc_clock_timer.isActive());
    w.close();
    // Closing has to stop the timer, since the window object lives on after close and would go on
    // refreshing a hidden label.
    QVERIFY(!w.pc_clock_timer.isActive());
  }

  // The rate button opens the main window's rate list beside the click, owned by this window;
  // the list's choice comes back as the index it stored.
  void tempPacingWindowRateListAndExit() {
    Ctx c;
    c.st.model_code = 12;
    // These serial bytes count as an implant in hand. Both bytes at 255, as set at the end of this
    // test, count as none and leave the start button disabled.
    c.st.sn_hi = 0;
    c.st.sn_lo = 3;
    QWidget main;
    main.setGeometry(40, 30, 700, 520);
    main.show();
    TempPacingWindow w(c.ctx, &main);
    w.show();
    QCOMPARE(w.temp_rate_button->caption(), QString("150 BPM"));
    QCOMPARE(c.st.temp_rate_code, 204);
    QCOMPARE(w.end_pacing_button->text(), QString("Exit"));
    int opened = 0, selector = -1;
    double left = 0, top = 0;
    QPointer<QWidget> list;
    // The three numbers enter the expected position differently: 4 is added to the button's left
    // edge before the scaling by 15, while 50 and 36 are added to the top unscaled.
    w.main_panel = [] { return TempPacingWindow::MainPanel{4, 50, 36}; };
    w.open_rate_picker = [&](double l, double t) -> QWidget* {
      ++opened;
      left = l, top = t;
      // Read inside the call, because the window must have set the selector before it opens the
      // list; a check made only afterwards would not prove that order.
      selector = c.st.sel_param;
      list = new QWidget(&w, Qt::Tool);
      list->show();
      return list.data();
    };
    const QPoint click(9, 7);
    QTest::mouseClick(w.temp_rate_button, Qt::LeftButton, {}, click);
    QCOMPARE(opened, 1);
    QCOMPARE(selector, 3);
    // Pixels are stored times 15: the click at (9, 7) is kept as (135, 105).
    QCOMPARE(c.st.mouse_x, 9.0 * 15);
    QCOMPARE(c.st.mouse_y, 7.0 * 15);
    const QRect b = w.temp_rate_button->geometry();
    const QPoint at = w.frameGeometry().topLeft();
    QCOMPARE(left, (b.left() + 4) * 15.0 + at.x() * 15.0 + 9 * 15 - 600);
    QCOMPARE(top, b.top() + 36 + 50 + at.y() * 15.0 + 7 * 15 + 600);
    QCOMPARE(w.rate_picker(), list.data());
    // A click on the window closes the list.
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(1, 1));
    QVERIFY(!list->isVisible());

    // Only the index is a valid choice here. rate_picked has to derive both the caption and the
    // code from it and overwrite the wrong code.
    c.st.temp_rate_idx = 2;
    c.st.temp_rate_code = 1;  // not this family's code for 90 bpm
    w.model().rate_picked();
    QCOMPARE(w.temp_rate_button->caption(), QString("90 BPM"));
    // Worked through: 60000 / 90 is 666.67 ms, divided by 7.8125 gives 85.33, cut to 85, and 255 -
    // 85 = 170. The same rule turns 150 BPM into 51 steps and the code 204 checked above.
    QCOMPARE(c.st.temp_rate_code, 255 - int(60000.0 / 90 / 7.8125));
    w.close();
    // Pacing was never started, so closing has no end request to send and must leave the port
    // untouched.
    QVERIFY(c.port.written.empty());
    QVERIFY(!c.fx.toolbar_pressed(8));

    c.st.sn_hi = c.st.sn_lo = 255;
    TempPacingWindow none(c.ctx);
    QVERIFY(!none.start_pacing_button->isEnabled());
  }

  // Both windows are placed over the main window from the size their fields give them:
  // centred across it, the longevity window half-way down the room it leaves, the temporary
  // pacing window a quarter of the way.
  void toolWindowsArePlacedOverTheMainWindow_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QRect>("main_rect");
    QTest::newRow("single chamber") << 1 << "VVI" << QRect(0, 0, 780, 580);
    QTest::newRow("dual CRT") << 6 << "DDD" << QRect(15, 25, 760, 560);
    QTest::newRow("plus, atrium and ventricle options") << 28 << "DDD" << QRect(5, 10, 700, 500);
  }
  void toolWindowsArePlacedOverTheMainWindow() {
    QFETCH(int, family);
    QFETCH(QString, mode);
    QFETCH(QRect, main_rect);
    Ctx c;
    c.st.model_code = family;
    c.st.par.mode_idx = 8;
    c.st.sn_hi = 0;
    c.st.sn_lo = 9;
    Host host;
    host.mode = mode;
    QWidget main;
    main.setGeometry(main_rect);
    main.show();
    // share divides the free height: with 280 pixels left over, 2 puts the window 140 down and 4
    // puts it 70 down. One pixel of slack covers the rounding of halves. A failing check returns
    // from this lambda only, so the test body goes on after it.
    auto placed = [&](QWidget& w, int share, const char* what) {
      const QRect m = main.frameGeometry();
      const QRect f = w.frameGeometry();
      // Laid out: the size its fields ask for.
      QCOMPARE(w.size(), w.sizeHint());
      QVERIFY2(qAbs(f.left() - (m.left() + (m.width() - f.width()) / 2)) <= 1, what);
      QVERIFY2(qAbs(f.top() - (m.top() + (m.height() - f.height()) / share)) <= 1, what);
    };
    LongevityWindow life(c.st, host, &main);
    life.show();
    placed(life, 2, "longevity");
    // A model choice loads it again: new fields, placed again for the new size.
    c.st.model_code = family == 6 ? 1 : 6;
    // The model just set is 1 for family 6 and 6 for the others, so this load really changes the
    // family and with it the fields.
    life.load_estimate();
    placed(life, 2, "longevity, loaded again");
    // The temporary pacing window reads the same state, so the row's own family has to be back
    // before it is built.
    c.st.model_code = family;
    TempPacingWindow temp(c.ctx, &main);
    temp.show();
    placed(temp, 4, "temporary pacing");
  }

  void implantDataNamesHoldWhatTheImplantStores_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("reason");
    QTest::newRow("eleven letters") << "Abcdefghijk" << "Abcdefghij" << "at most 10 characters";
    QTest::newRow("cyrillic") << QString::fromUtf8("Иван") << "" << "cannot store these characters";
    // This name is exactly 10 characters but 12 bytes in UTF-8. It is kept whole, so the limit
    // counts characters and not UTF-8 bytes.
    QTest::newRow("western accents") << QString::fromUtf8("Åse Müller") << QString::fromUtf8("Åse Müller")
                                     << "";
  }
  void implantDataNamesHoldWhatTheImplantStores() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, reason);
    Ctx c;
    ImplantDataWindow w(c.ctx, "B12345");
    for (QLineEdit* box : {w.patient_name_box, w.doctor_name_box, w.hospital_name_box}) {
      box->setFocus();
      type_text(box, typed);
      QCOMPARE(box->text(), kept);
      const TextLimiter* limit = TextLimiter::of(box);
      QVERIFY(limit);
      QVERIFY(box->toolTip().contains("10 characters"));
      // An accepted text must leave no refusal behind, while a refused one must name its reason,
      // so the two kinds of refusal cannot be mixed up.
      if (reason.isEmpty()) QVERIFY(limit->last_refusal().isEmpty());
      else QVERIFY2(limit->last_refusal().contains(reason), qPrintable(limit->last_refusal()));
    }
    QVERIFY(c.box.asked.empty());  // said beside the box, not in a message box
  }

  void implantDataValidatorsAndCalendar() {
    Ctx c;
    ImplantDataWindow w(c.ctx, "B12345");
    QCOMPARE(w.serial_number_box->text(), QString("B12345"));
    w.age_box->setText("40");
    // The text 40 is a good age; it is the Tab key that is refused. The check looks at the key
    // first and leaves a single blank in the box.
    w.numeric_key_up(w.age_box, Qt::Key_Tab);
    QCOMPARE(c.box.asked.back().text, std::string("Please enter numbers only"));
    QCOMPARE(w.age_box->text(), QString(" "));
    w.age_box->setText("300");
    // Here the key is a digit and the value is what fails: 300 is refused and the box is emptied,
    // without the blank that a wrong key leaves.
    w.numeric_key_up(w.age_box, Qt::Key_0);
    QCOMPARE(c.box.asked.back().text, std::string("Invalid Value"));
    QCOMPARE(w.age_box->text(), QString(""));
    w.atrial_threshold_box->setText("25.6");
    w.numeric_key_up(w.atrial_threshold_box, Qt::Key_6);
    QCOMPARE(c.box.asked.back().text, std::string("Invalid Threshold Value"));
    w.atrial_threshold_box->setText("2.5");
    // The count is taken before the next key so that silence can be proved: a period is a valid
    // key in a threshold box, and 2.5 lies in range.
    const std::size_t asked = c.box.asked.size();
    w.numeric_key_up(w.atrial_threshold_box, Qt::Key_Period);
    QCOMPARE(c.box.asked.size(), asked);

    w.on_calendar_clicked();
    QVERIFY(w.calendar->isVisible() || !w.isVisible());
    w.on_calendar_picked(QDate(2024, 3, 5));
    // Day, month and two-digit year, without leading zeros, unlike the PC clock's label.
    QCOMPARE(w.implant_date_box->text(), QString("5/3/24"));
    QVERIFY(w.calendar->isHidden());

    w.atrial_lead_list->setCurrentIndex(2);
    w.lv_lead_list->setCurrentIndex(1);
    const auto f = w.fields();
    // The three lead choices pack into one number, two bits each. Atrial 2, ventricular left at 0
    // and left ventricular 1 give 2 + 0 + 16 = 18.
    QCOMPARE(f.a_lead + 4 * f.v_lead + 16 * f.lv_lead, 18);

    // Earlier calls are dropped so that the comparison below covers exactly what closing causes.
    c.fx.calls.clear();
    w.close_button->click();  // unloading gives the main window its commands back
    QCOMPARE(c.fx.calls, std::vector<std::string>{"but_stat 11"});
  }
};

QTEST_MAIN(ToolWindows)
#include "qtest_tool_windows.moc"
