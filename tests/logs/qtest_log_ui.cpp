// The log grid renders its model and reports clicks; the log printout reaches the page.

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QPrintDialog>
#include <QTimer>
#include <QLineEdit>
#include <QFileInfo>
#include <QApplication>
#include <QTest>

#include "logs/ui/log_list_view.h"
#include "common/ui/blocking_windows.h"
#include "logs/ui/log_ui_services.h"

class LogUiTest : public QObject {
  Q_OBJECT

 private slots:
  void gridShowsTheModel() {
    LogListModel model;
    LogListView view(model);
    view.resize(300, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    model.add_row("One:\r01/01/21-1:1:1 AM");
    model.add_row("Two:\r01/01/21-1:1:2 AM");
    model.add_row("Three:\r01/01/21-1:1:3 AM");
    model.set_current_row(2);
    model.set_bold(2, true);
    QTRY_COMPARE(view.rowCount(), 3);
    QCOMPARE(view.text(0), QStringLiteral("One:\n01/01/21-1:1:1 AM"));
    QVERIFY(view.bold(2));
    QVERIFY(!view.bold(1));
    QCOMPARE(view.currentRow(), 2);
    QVERIFY(view.rowHeight(0) > QFontMetrics(view.font()).height() * 2);
    // A row added later is added to the grid, the rows before it as they were.
    model.set_bold(2, false);
    model.add_row("Four:\r01/01/21-1:1:4 AM");
    model.set_current_row(3);
    model.set_bold(3, true);
    QTRY_COMPARE(view.rowCount(), 4);
    QCOMPARE(view.text(3), QStringLiteral("Four:\n01/01/21-1:1:4 AM"));
    QTRY_VERIFY(view.bold(3));
    QVERIFY(!view.bold(2));
    QCOMPARE(view.currentRow(), 3);
    model.remove_last_row();
    QTRY_COMPARE(view.rowCount(), 3);
    model.clear();
    QTRY_COMPARE(view.rowCount(), 0);
  }

  // Every row is as high as its entry's lines need, with room past the cell's margins: an
  // impedance entry of three lines shows its stamp. Rows listed at once and rows added later
  // alike; rows of one and two lines keep the list's even height.
  void rowsAreAsHighAsTheirLines_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("one, two, three lines") << QStringList{
        "Interrogation OK", "Program OK:\r15/12/26-1:2:3",
        "AImpedance 253ohms\rVImpedance 335ohms:\r15/12/26-1:2:4"};
    QTest::newRow("three lines first, four lines") << QStringList{
        "AImpedance 253ohms\rVImpedance 335ohms:\r15/12/26-1:2:4", "Marker On OK:\r15/12/26-1:2:5",
        "a\rb\rc\r15/12/26-1:2:6"};
  }
  void rowsAreAsHighAsTheirLines() {
    QFETCH(QStringList, texts);
    for (bool later : {false, true}) {
      LogListModel model;
      if (!later)
        for (const QString& t : texts) model.add_row(t);
      LogListView view(model);
      view.resize(300, 600);
      view.show();
      QVERIFY(QTest::qWaitForWindowExposed(&view));
      if (later)
        for (const QString& t : texts) model.add_row(t);
      QTRY_COMPARE(view.rowCount(), int(texts.size()));
      const QFontMetrics fm(view.font());
      int even = 0;
      for (int r = 0; r < texts.size(); ++r) {
        const int lines = int(texts[r].count(QLatin1Char('\r'))) + 1;
        const int h = view.row_rect(r).height();
        // The lines, and a margin of a quarter line above and below them at the least.
        QVERIFY2(h >= lines * fm.lineSpacing() + fm.height() / 2,
                 qPrintable(QStringLiteral("row %1 (%2 lines): %3 px").arg(r).arg(lines).arg(h)));
        if (lines <= 2) {
          if (even == 0) even = h;
          QCOMPARE(h, even);
        }
      }
    }
  }

  void clicksReachTheListEvents() {
    LogListModel model;
    LogListView view(model);
    view.resize(300, 400);
    for (const char* t : {"a", "b", "c"}) model.add_row(t);
    model.set_current_row(2);
    view.refresh();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    int clicks = 0, leaves = 0, doubles = 0;
    int left_row = -1;
    view.on_click = [&] { ++clicks; };
    view.on_leave_cell = [&] {
      ++leaves;
      left_row = model.current_row();
    };
    view.on_double_click = [&] { ++doubles; };
    const QPoint p = view.row_rect(0).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, p);
    QCOMPARE(clicks, 1);
    QCOMPARE(leaves, 1);
    QCOMPARE(left_row, 2);  // raised while the left cell is still current
    QCOMPARE(model.current_row(), 0);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, p);
    QCOMPARE(doubles, 1);
  }

  void printoutReachesThePage() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString pdf = tmp.filePath("log.pdf");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PrinterLinePrinter lp(&printer);
    QStringList rows;
    for (int i = 0; i < 120; ++i) rows << QStringLiteral("Entry %1:\r01/01/21-1:1:1 AM").arg(i);
    QVERIFY(lp.print_lines(log_print_lines("Marvik DR", " 700", "Battery OK", rows)));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(p.waitForFinished(10000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY(text.contains("MODEL - Marvik DR"));
    QVERIFY(text.contains("Sr No. - 700"));
    QVERIFY(text.contains("Entry 0:"));
    QVERIFY(text.contains("Entry 119:"));
    QVERIFY(text.count(QChar('\f')) >= 2);  // more than one page
  }

  // Without a printer handed in, the print dialog is offered, with printing to a PDF file also
  // where no printer is installed; the file written is its owner's only, like every patient file.
  void printingOffersTheDialogAndItsFileIsPrivate() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString pdf = tmp.filePath("chosen.pdf");
    QWidget owner;
    bool offered = false;
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, [&] {
      auto* d = qobject_cast<QPrintDialog*>(blocking::top());
      if (!d || !d->isVisible()) return;
      offered = true;
      answer.stop();
      auto* name = d->findChild<QLineEdit*>(QStringLiteral("filename"));
      if (name) name->setText(pdf);
      d->printer()->setOutputFileName(pdf);
      d->accept();
    });
    answer.start();
    PrinterLinePrinter lp(nullptr, &owner);
    QVERIFY(lp.print_lines(log_print_lines("Marvik DR", " 700", "Battery OK", {"Entry:\r1"})));
    QVERIFY(offered);
    QVERIFY(QFileInfo::exists(pdf));
    QCOMPARE(QFileInfo(pdf).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    // Cancelled: nothing printed, and no failure to report.
    offered = false;
    connect(&answer, &QTimer::timeout, [&] {
      if (auto* d = qobject_cast<QPrintDialog*>(blocking::top())) d->reject();
    });
    answer.start();
    QVERIFY(lp.print_lines({"x"}));
    answer.stop();
  }
};

QTEST_MAIN(LogUiTest)
#include "qtest_log_ui.moc"
