// The tool windows offscreen: longevity layout and estimate, the clock window's PC clock, the
// temporary pacing window's rate list, the implant data window's validators and calendar.
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "../common/type_text.h"
#include "common/message_box.h"
#include "common/ui/text_limit.h"
#include "fake_tools.h"
#include "tools/ui/clock_window.h"
#include "tools/ui/implant_data_window.h"
#include "tools/ui/longevity_window.h"
#include "tools/ui/temp_pacing_window.h"

namespace {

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
    st.model_code = 1;
    Host host;
    LongevityWindow w(st, host);
    QCOMPARE(w.estimated->text(), QString("9 Yrs 5 Mon"));
    QCOMPARE(w.remaining->text(), QString("9 Yrs 5 Mon"));
    QCOMPARE(w.Cbat->text(), QString("2.80 V"));
    QCOMPARE(st.batt_capacity, 1.26);
    QCOMPARE(host.updates, 1);
    w.Combo1->setCurrentText("0%");
    w.Command1_Click();
    QVERIFY(w.estimated->text() != QString("9 Yrs 5 Mon"));
    w.Flongamp->click();
    QCOMPARE(st.life_recalc, -1);
    QCOMPARE(host.opened.back(), LongevityHost::Param::Amp);
  }

  void longevityLayoutByFamilyAndMode() {
    ProgramState st;
    st.model_code = 5;
    Host host;
    host.mode = "DVI";
    LongevityWindow w(st, host);
    QVERIFY(w.Flongpw->isHidden() && w.FlongVpw->isHidden());
    QCOMPARE(w.lpw->text(), QString("A PW"));
    st.model_code = 12;
    w.Flong_Load();
    QVERIFY(!w.Flongpw->isHidden() && !w.FlongVpw->isHidden());
    QVERIFY(w.flonglvpw->isHidden());
  }

  void clockWindowShowsThePcClock() {
    Ctx c;
    ClockWindow w(c.ctx);
    w.now = [] { return QDateTime(QDate(2026, 3, 5), QTime(14, 12, 7)); };
    w.refresh_pc_clock();
    QCOMPARE(w.Label4->text(), QString("05/03/26--14:12:07"));
    QCOMPARE(w.Label2->text(), QString("Pacemaker Clock Time"));
    QVERIFY(w.Timer1.isActive());
    w.close();
    QVERIFY(!w.Timer1.isActive());
  }

  void tempPacingWindowRateListAndExit() {
    Ctx c;
    c.st.model_code = 12;
    c.st.sn_hi = 0;
    c.st.sn_lo = 3;
    TempPacingWindow w(c.ctx);
    QCOMPARE(w.temprt->text(), QString("150 BPM"));
    QCOMPARE(c.st.temp_rate_code, 204);
    QCOMPARE(w.tempclc->text(), QString("Exit"));
    w.temprt_Click();
    QVERIFY(w.picker());
    QCOMPARE(int(w.picker()->sp.size()), 45);
    QVERIFY(w.picker()->sp[14]->isChecked());
    w.picker()->sp[0]->click();
    QCOMPARE(w.temprt->text(), QString("80 BPM"));
    QCOMPARE(c.st.temp_rate_code, 159);
    w.close();
    QVERIFY(c.port.written.empty());
    QVERIFY(!c.fx.toolbar_pressed(8));

    // With the main window's rate picker the choice comes back as a caption.
    TempPacingWindow routed(c.ctx);
    int opened = 0;
    routed.open_rate_picker = [&](TempPacingWindow& win) {
      ++opened;
      QCOMPARE(c.st.sel_param, 3);
      c.st.temp_rate_idx = 2;
      c.st.temp_rate_code = 163;
      win.model().set_rate_caption("90 BPM");
    };
    routed.temprt_Click();
    QCOMPARE(opened, 1);
    QVERIFY(!routed.picker());
    QCOMPARE(routed.temprt->text(), QString("90 BPM"));

    c.st.sn_hi = c.st.sn_lo = 255;
    TempPacingWindow none(c.ctx);
    QVERIFY(!none.tempprg->isEnabled());
  }

  void implantDataNamesHoldWhatTheImplantStores_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("reason");
    QTest::newRow("eleven letters") << "Abcdefghijk" << "Abcdefghij" << "at most 10 characters";
    QTest::newRow("cyrillic") << QString::fromUtf8("Иван") << "" << "cannot store these characters";
    QTest::newRow("western accents") << QString::fromUtf8("Åse Müller") << QString::fromUtf8("Åse Müller")
                                     << "";
  }
  void implantDataNamesHoldWhatTheImplantStores() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, reason);
    Ctx c;
    ImplantDataWindow w(c.ctx, "B12345");
    for (QLineEdit* box : {w.pname, w.drname, w.hname}) {
      box->setFocus();
      type_text(box, typed);
      QCOMPARE(box->text(), kept);
      const TextLimiter* limit = TextLimiter::of(box);
      QVERIFY(limit);
      QVERIFY(box->toolTip().contains("10 characters"));
      if (reason.isEmpty()) QVERIFY(limit->last_refusal().isEmpty());
      else QVERIFY2(limit->last_refusal().contains(reason), qPrintable(limit->last_refusal()));
    }
    QVERIFY(c.box.asked.empty());  // said beside the box, not in a message box
  }

  void implantDataValidatorsAndCalendar() {
    Ctx c;
    ImplantDataWindow w(c.ctx, "B12345");
    QCOMPARE(w.pacerno->text(), QString("B12345"));
    w.txtAge->setText("40");
    w.numeric_key_up(w.txtAge, Qt::Key_Tab);
    QCOMPARE(c.box.asked.back().text, std::string("Please enter numbers only"));
    QCOMPARE(w.txtAge->text(), QString(" "));
    w.txtAge->setText("300");
    w.numeric_key_up(w.txtAge, Qt::Key_0);
    QCOMPARE(c.box.asked.back().text, std::string("Invalid Value"));
    QCOMPARE(w.txtAge->text(), QString(""));
    w.athr->setText("25.6");
    w.numeric_key_up(w.athr, Qt::Key_6);
    QCOMPARE(c.box.asked.back().text, std::string("Invalid Threshold Value"));
    w.athr->setText("2.5");
    const std::size_t asked = c.box.asked.size();
    w.numeric_key_up(w.athr, Qt::Key_Period);
    QCOMPARE(c.box.asked.size(), asked);

    w.cmdCal1_Click();
    QVERIFY(w.Cal1->isVisible() || !w.isVisible());
    w.Cal1_picked(QDate(2024, 3, 5));
    QCOMPARE(w.impldt->text(), QString("5/3/24"));
    QVERIFY(w.Cal1->isHidden());

    w.cmbALead->setCurrentIndex(2);
    w.cmbLVLead->setCurrentIndex(1);
    const auto f = w.fields();
    QCOMPARE(f.a_lead + 4 * f.v_lead + 16 * f.lv_lead, 18);

    c.fx.calls.clear();
    w.cmdCncl->click();  // unloading gives the main window its commands back
    QCOMPARE(c.fx.calls, std::vector<std::string>{"but_stat 11"});
  }
};

QTEST_MAIN(ToolWindows)
#include "qtest_tool_windows.moc"
