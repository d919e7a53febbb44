// The report and follow-up windows on the two screen sizes the program is built for (the test
// runs once per size): each window fits the screen, and every control of its page can be
// reached, on the page and within the scroll area's reach.

#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "common/message_box.h"
#include "docwriters/pdf_afm.h"
#include "logs/log_paths.h"
#include "reports/ui/followup_window.h"
#include "reports/report_window_logic.h"
#include "reports/ui/report_window.h"

class ReportWindowScreens : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir tmp;
  ProgramState st;
  ScriptedMessageBox box;

  ReportContext context() {
    ReportContext c;
    c.st = &st;
    c.main.caption = [](const QString& k) { return k == "mode_button" ? QString("DDD") : QString(); };
    c.main.value = [](const QString&) { return 0; };
    c.main.model = "Model X";
    c.main.serial_text = "70";
    c.main.battery_text = "OK";
    c.live.mode_button = "DDD";
    c.pacer_info = "* Life (Approx) 7 Yrs 3 Mon";
    c.files = ReportFiles{pdf_afm::default_folder(),
                          QCoreApplication::applicationDirPath() + "/ZEL_ICON_JPG.jpg"};
    return c;
  }

  // The window inside the screen's room; every shown control of its page inside the page; the
  // scroll area reaches the whole page. On a screen with room for the design, nothing scrolls.
  static void fits(QWidget& w, QSize design) {
    // With REPORT_SCREENS_PICTURES set, the screen as a person sees it is kept there.
    if (const QByteArray dir = qgetenv("REPORT_SCREENS_PICTURES"); !dir.isEmpty()) {
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      QCoreApplication::processEvents();  // painted
      w.screen()->grabWindow(0).save(QString::fromUtf8(dir) + "/" + w.objectName() + "_" +
                                     QString::number(w.screen()->size().width()) + ".png");
    }
    const QRect room = w.screen()->availableGeometry();
    QVERIFY2(w.frameGeometry().width() <= room.width() && w.frameGeometry().height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(w.frameGeometry().width())
                            .arg(w.frameGeometry().height()).arg(room.width()).arg(room.height())));
    auto* scroll = w.findChild<QScrollArea*>("pageScroll");
    QVERIFY(scroll);
    QWidget* page = scroll->widget();
    for (QWidget* c : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!c->isVisibleTo(page)) continue;
      QVERIFY2(page->rect().contains(c->geometry()), qPrintable(c->objectName()));
    }
    const int reach_x = scroll->viewport()->width() + scroll->horizontalScrollBar()->maximum();
    const int reach_y = scroll->viewport()->height() + scroll->verticalScrollBar()->maximum();
    QVERIFY(reach_x >= page->width() && reach_y >= page->height());
    if (room.width() >= design.width() + 16 && room.height() >= design.height() + 40) {
      QCOMPARE(w.size(), design);
      QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
      QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    }
  }

 private slots:
  void initTestCase() {
    QVERIFY(tmp.isValid());
    qputenv("XDG_DATA_HOME", tmp.path().toUtf8());
    QVERIFY(create_family_folders().isEmpty());
    set_message_box(&box);
    st.model_code = 12;
    st.serial_no = 70;
  }
  void cleanupTestCase() { set_message_box(nullptr); }

  void reportWindowFits() {
    ReportWindow w(context());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    fits(w, QSize(18375 / 15, 12000 / 15));  // a row below the grid, the remark below the leads
  }

  // The notice that the values shown may not be all the implant holds is seen without scrolling,
  // whole, clear of the summary line and of the data grid below it, on either screen.
  void reportNoticeIsSeenWithoutScrolling_data() {
    QTest::addColumn<QString>("notice");
    QTest::newRow("edits") << implant_values_notice(false, true);
    QTest::newRow("unconfirmed") << implant_values_notice(true, false);
    QTest::newRow("screen changes") << implant_values_notice(
        false, false, {"Rate hysteresis off in VOO", "Auto Measure on above 4.5 V"});
  }
  void reportNoticeIsSeenWithoutScrolling() {
    QFETCH(QString, notice);
    ReportContext c = context();
    c.notice = notice;
    ReportWindow w(c);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* scroll = w.findChild<QScrollArea*>("pageScroll");
    const auto* label = w.findChild<QLabel*>("implant_values_notice");
    QVERIFY(scroll && label && label->isVisible());
    QCOMPARE(label->text(), notice);
    const QRect at(label->mapTo(scroll->viewport(), QPoint(0, 0)), label->size());
    QVERIFY2(scroll->viewport()->rect().contains(at),
             qPrintable(QStringLiteral("notice at %1,%2 %3x%4 in a view %5 wide")
                            .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                            .arg(scroll->viewport()->width())));
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
    for (const char* other : {"patient_summary_label", "pacemaker_heading", "implantation_option",
                              "replacement_option", "doctor_name_line"}) {
      const auto* o = w.findChild<QWidget*>(other);
      QVERIFY2(o && !label->geometry().intersects(o->geometry()), other);
    }
  }

  // The estimated life stands at the grid's right edge: on either screen its value is seen
  // whole without scrolling, after its caption and clear of the battery value before them.
  void lifeValueIsSeenWithoutScrolling_data() {
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("life");
    QTest::newRow("years and months") << "* Life (Approx) 7 Yrs 3 Mon" << "7 Yrs 3 Mon";
    QTest::newRow("two-digit years and months") << "* Life (Approx) 12 Yrs 11 Mon" << "12 Yrs 11 Mon";
    QTest::newRow("no estimate") << "* Life (Approx) --- yrs" << "----";
  }
  void lifeValueIsSeenWithoutScrolling() {
    QFETCH(QString, panel);
    QFETCH(QString, life);
    ReportContext c = context();
    c.pacer_info = panel;
    c.main.battery_text = "2.78 V  BOL";
    ReportWindow w(c);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* scroll = w.findChild<QScrollArea*>("pageScroll");
    const auto* value = w.findChild<QLabel*>("life_value_label");
    const auto* caption = w.findChild<QLabel*>("lblLife");
    const auto* battery = w.findChild<QLabel*>("value_cell(26)");
    QVERIFY(scroll && value && caption && battery && value->isVisible() && caption->isVisible());
    QCOMPARE(value->text().trimmed(), life);
    QCOMPARE(battery->text(), QStringLiteral("2.78 V  BOL"));
    for (const QLabel* l : {value, caption, battery}) {
      const QRect at(l->mapTo(scroll->viewport(), QPoint(0, 0)), l->size());
      QVERIFY2(scroll->viewport()->rect().contains(at),
               qPrintable(QStringLiteral("%1 at %2..%3 in a view %4 wide")
                              .arg(l->objectName()).arg(at.left()).arg(at.right())
                              .arg(scroll->viewport()->width())));
      QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width(),
               qPrintable(l->objectName()));
    }
    QVERIFY(battery->geometry().right() < caption->x());
    QVERIFY(caption->geometry().right() < value->x());
    QCOMPARE(caption->y(), value->y());
  }

  // No pacemaker read (the Models menu's model): the window says so, whole and in view on
  // either screen, clear of the controls beside it, and heads its grid and its model line with
  // what the values are.
  void nominalReportSaysNoPacemakerWasRead_data() {
    QTest::addColumn<QString>("model_name");
    QTest::newRow("short model name") << "Model X";
    QTest::newRow("longest model name") << "Marvik DR AM/AF";
  }
  void nominalReportSaysNoPacemakerWasRead() {
    QFETCH(QString, model_name);
    st.serial_no = 65535;
    ReportContext c = context();
    c.main.model = model_name;
    ReportWindow w(c);
    st.serial_no = 70;
    w.setObjectName("Fprin_nominal");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    fits(w, QSize(18375 / 15, 12000 / 15));
    auto* scroll = w.findChild<QScrollArea*>("pageScroll");
    const auto* notice = w.findChild<QLabel*>("implant_values_notice");
    const auto* model = w.findChild<QLabel*>("model_heading(28)");
    QVERIFY(scroll && notice && model && notice->isVisible());
    QCOMPARE(notice->text(),
             QStringLiteral("No pacemaker read: these are the model's nominal values, for planning"));
    QCOMPARE(model->text(), model_name + QStringLiteral(" (no pacemaker read)"));
    QCOMPARE(w.findChild<QLabel*>("pacemaker_heading")->text(), QStringLiteral("NOMINAL VALUES"));
    const QRect at(notice->mapTo(scroll->viewport(), QPoint(0, 0)), notice->size());
    QVERIFY(scroll->viewport()->rect().contains(at));
    QVERIFY(notice->heightForWidth(notice->width()) <= notice->height());
    for (const char* other : {"patient_summary_label", "pacemaker_heading", "implantation_option",
                              "replacement_option", "model_heading(28)"}) {
      const auto* o = w.findChild<QWidget*>(other);
      QVERIFY2(o && !notice->geometry().intersects(o->geometry()), other);
    }
    // The model line, whole and readable, ends before the implant kind's options, which stand
    // where they always stand.
    const auto* implantation = w.findChild<QWidget*>("implantation_option");
    QVERIFY(!model->geometry().intersects(implantation->geometry()));
    QVERIFY(model->geometry().right() < implantation->x());
    // Places on the page, below the 1080-twip toolbar.
    QCOMPARE(implantation->geometry(), QRect(9360 / 15, (1200 - 1080) / 15, 2535 / 15, 555 / 15));
    QCOMPARE(model->pos(), QPoint(1920 / 15, (1200 - 1080) / 15));
    QVERIFY(model->fontMetrics().horizontalAdvance(model->text()) <= model->contentsRect().width());
    QVERIFY(model->font().pointSizeF() >= 9);
  }

  void followupWindowFits() {
    ReportWindow report(context());
    FollowupWindow f(report.implant(), report.implant_file(), report, context().main,
                     context().files);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    fits(f, QSize(10440 / 15, 11850 / 15));
    // The comments box, the lowest control, is on the page and reachable.
    QVERIFY(f.findChild<QWidget*>("comments_box"));
    // The longest caption is whole, in two lines at most, beside its value.
    const QLabel* caption = nullptr;
    for (const QLabel* l : f.findChildren<QLabel*>())
      if (l->text() == QLatin1String("Implant / Replacement Date :")) caption = l;
    QVERIFY(caption);
    const int needed = caption->heightForWidth(caption->width());
    QVERIFY2(needed <= 2 * caption->fontMetrics().lineSpacing(),
             qPrintable(QStringLiteral("%1 px for lines of %2 px")
                            .arg(needed).arg(caption->fontMetrics().lineSpacing())));
    QVERIFY(needed <= caption->height());
    const auto* value = f.findChild<QLabel*>("implant_date_value");
    QVERIFY(value);
    QVERIFY(caption->geometry().right() < value->x());
    QVERIFY(caption->geometry().bottom() < f.findChild<QLabel*>("interrogation_label")->y());
  }
};

QTEST_MAIN(ReportWindowScreens)
#include "report_window_screens.moc"
