// Windows that block the rest of the program by hand: while one runs, a click reaches only it
// (and the one control let through); nested, only the last one opened; once each closes, the
// window below it takes clicks again, and once all have closed every window does. Clicks are
// given as the window system delivers them, to the window at the control's place.

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "../wait_bound.h"
#include "common/ui/blocking_windows.h"

namespace {

void click(QWidget* w) {
  QWidget* top = w->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, w->rect().center()));
}

struct Counted {
  QPushButton* button;
  int clicks = 0;
  Counted(QWidget* parent, const char* name) : button(new QPushButton(QString::fromLatin1(name), parent)) {
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
  }
};

}  // namespace

class BlockingWindows : public QObject {
  Q_OBJECT

 private slots:
  // {one window, a window over another} x the controls clicked while the top one runs.
  void onlyTheTopWindowAndTheControlLetThroughTakeClicks_data() {
    QTest::addColumn<bool>("nested");
    QTest::newRow("one window") << false;
    QTest::newRow("a window over another") << true;
  }
  void onlyTheTopWindowAndTheControlLetThroughTakeClicks() {
    QFETCH(bool, nested);
    QWidget main;
    main.resize(300, 200);
    Counted urgent(&main, "Urgent");
    Counted other(&main, "Other");
    other.button->move(0, 100);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    blocking::let_through(urgent.button);

    QDialog below(&main);
    Counted below_ok(&below, "OK below");
    QDialog above(&main);
    Counted above_ok(&above, "OK above");
    QDialog& first = nested ? below : above;
    QStringList steps;
    QTimer::singleShot(50, &main, [&] {
      if (nested) {
        QTimer::singleShot(50, &main, [&] {
          QCOMPARE(blocking::top(), static_cast<QWidget*>(&above));
          click(other.button);
          click(below_ok.button);
          click(urgent.button);
          click(above_ok.button);
          steps << QStringLiteral("above: other %1, below %2, urgent %3, above %4")
                       .arg(other.clicks).arg(below_ok.clicks).arg(urgent.clicks).arg(above_ok.clicks);
          above.accept();
        });
        blocking::run(above);
        // The window below takes clicks again; the main window still does not.
        click(other.button);
        click(below_ok.button);
        steps << QStringLiteral("below: other %1, below %2").arg(other.clicks).arg(below_ok.clicks);
        below.reject();
        return;
      }
      click(other.button);
      click(urgent.button);
      click(above_ok.button);
      steps << QStringLiteral("above: other %1, urgent %2, above %3")
                   .arg(other.clicks).arg(urgent.clicks).arg(above_ok.clicks);
      above.reject();
    });
    const int result = blocking::run(first);
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(!blocking::top());
    click(other.button);
    if (nested)
      QCOMPARE(steps, (QStringList{QStringLiteral("above: other 0, below 0, urgent 1, above 1"),
                                   QStringLiteral("below: other 0, below 1")}));
    else
      QCOMPARE(steps, QStringList{QStringLiteral("above: other 0, urgent 1, above 1")});
    QCOMPARE(other.clicks, 1);
    blocking::let_through(nullptr);
  }

  // A blocking window deleted while it runs ends its loop and counts as rejected.
  void aWindowDeletedWhileOpenEndsAsRejected() {
    QWidget main;
    main.show();
    auto* d = new QDialog(&main);
    QTimer::singleShot(50, &main, [d] { delete d; });
    QCOMPARE(blocking::run(*d), int(QDialog::Rejected));
    QVERIFY(!blocking::top());
  }

  // A window deleted on close (or by deleteLater) while a box of its own runs inside one of its
  // methods: it is destroyed only once the box's loop has returned and the method has gone on,
  // never under them; the box stays for its answer while deferred deletions are delivered.
  void aWindowIsDestroyedOnlyOnceNoLoopRunsInIt_data() {
    QTest::addColumn<bool>("close");
    QTest::newRow("closed, deleted on close") << true;
    QTest::newRow("deleteLater") << false;
  }
  void aWindowIsDestroyedOnlyOnceNoLoopRunsInIt() {
    QFETCH(bool, close);
    const QStringList steps{QStringLiteral("the window ends while its box is open"),
                            QStringLiteral("box still here"),
                            QStringLiteral("box returned 1, window alive")};
    QWidget main;
    main.show();
    auto* window = new QDialog(&main);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("alive"));
    window->show();
    QPointer<QDialog> alive(window);
    QStringList seen;
    // A method of the window with a box of its own (as a print question is asked).
    auto method = [&seen, window, close] {
      QDialog box(window);
      QTimer::singleShot(0, &box, [&seen, &box, window, close] {
        seen << QStringLiteral("the window ends while its box is open");
        if (close)
          window->close();
        else
          window->deleteLater();
        // Deferred deletions posted in this loop are delivered while the box stays open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        seen << QStringLiteral("box still here");
        box.accept();
      });
      const int result = blocking::run(box, blocking::OnUrgent::cancels);
      seen << QStringLiteral("box returned %1, window %2").arg(result).arg(window->objectName());
    };
    QTimer::singleShot(0, window, method);
    QVERIFY(QTest::qWaitFor([&] { return alive.isNull(); }, kLoadedWaitMs));
    QCOMPARE(seen, steps);
    QCOMPARE(blocking::loops_running(), 0);
  }

  // A task deferred while boxes are open runs only once every box loop has returned, from the
  // event loop, one after the other in the order they were deferred; deferred with none open, it
  // runs from the event loop too, never inside the caller; a window the clinician works in holds
  // nothing back.
  void deferredTasksRunOnlyOnceNoBoxLoopRuns() {
    QWidget main;
    main.show();
    QStringList ran;
    QDialog outer(&main);
    QDialog inner(&main);
    QTimer::singleShot(0, &outer, [&] {
      blocking::defer(&main, [&] { ran << QStringLiteral("first, loops %1").arg(blocking::loops_running()); });
      QTimer::singleShot(0, &inner, [&] {
        blocking::defer(&main, [&] { ran << QStringLiteral("second, loops %1").arg(blocking::loops_running()); });
        QTimer::singleShot(0, &inner, [&] {
          ran << QStringLiteral("inner answered");
          inner.accept();
        });
      });
      blocking::run(inner, blocking::OnUrgent::question);
      QTimer::singleShot(0, &outer, [&] {
        ran << QStringLiteral("outer answered");
        outer.accept();
      });
    });
    blocking::run(outer, blocking::OnUrgent::cancels);
    QCOMPARE(ran, (QStringList{QStringLiteral("inner answered"), QStringLiteral("outer answered")}));
    QVERIFY(QTest::qWaitFor([&] { return ran.size() == 4; }, kLoadedWaitMs));
    QCOMPARE(ran.mid(2), (QStringList{QStringLiteral("first, loops 0"), QStringLiteral("second, loops 0")}));
    bool now = false;
    blocking::defer(&main, [&] { now = true; });
    QVERIFY(!now);
    QVERIFY(QTest::qWaitFor([&] { return now; }, kLoadedWaitMs));
    QDialog report(&main);
    bool in_window = false;
    QTimer::singleShot(0, &report, [&] {
      blocking::defer(&main, [&] {
        in_window = report.isVisible();
        report.accept();
      });
    });
    blocking::run(report);
    QVERIFY(in_window);
    // A task whose context has gone is dropped.
    bool dropped_ran = false;
    {
      QObject context;
      blocking::defer(&context, [&] { dropped_ran = true; });
    }
    bool after = false;
    blocking::defer(&main, [&] { after = true; });
    QVERIFY(QTest::qWaitFor([&] { return after; }, kLoadedWaitMs));
    QVERIFY(!dropped_ran);
  }

  // What ends a window waits for the loops running in it (a dialog inside it, or a box nested
  // in the window's own loop); with none it runs at once.
  void whatEndsAWindowWaitsForTheLoopsInIt() {
    QWidget main;
    main.show();
    QDialog window(&main);
    QStringList ran;
    blocking::when_free(&window, [&] { ran << QStringLiteral("at once"); });
    QCOMPARE(ran, QStringList{QStringLiteral("at once")});
    QDialog over(&main);  // a box over the window, not its child
    QTimer::singleShot(0, &window, [&] {
      QTimer::singleShot(0, &over, [&] {
        QVERIFY(blocking::loop_runs_in(&window));
        blocking::when_free(&window, [&] {
          ran << QStringLiteral("window free: %1").arg(blocking::loop_runs_in(&window));
          window.reject();
        });
        ran << QStringLiteral("over still open: %1").arg(over.isVisible());
        over.accept();
      });
      blocking::run(over, blocking::OnUrgent::question);
    });
    // A window the clinician works in: its own loop holds nothing back.
    blocking::run(window);
    QCOMPARE(ran, (QStringList{QStringLiteral("at once"), QStringLiteral("over still open: 1"),
                               QStringLiteral("window free: 0")}));
  }

  // A list the window on top opens as a popup of its own (a completer's, which Qt opens without
  // a parent) takes the mouse and the keys: typing goes on into the field while it shows, and a
  // click on one of its entries picks it.
  void aPopupOfTheWindowOnTopTakesKeysAndClicks() {
    QWidget main;
    main.resize(300, 200);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QDialog box(&main);
    auto* field = new QLineEdit(&box);
    auto* completer = new QCompleter(QStringList{QStringLiteral("report.pdf"), QStringLiteral("record.iex")}, field);
    field->setCompleter(completer);
    QString typed, picked;
    QTimer::singleShot(50, &main, [&] {
      QVERIFY(QTest::qWaitForWindowExposed(&box));
      box.activateWindow();
      field->setFocus();
      QTest::keyClicks(field, QStringLiteral("re"));
      QAbstractItemView* list = completer->popup();
      const bool shown = QTest::qWaitFor([list] { return list->isVisible(); }, kLoadedWaitMs);
      // The keys go to the popup while it shows, which hands them to the field.
      QWidget* popup_window = list->window();
      QTest::keyClick(popup_window->windowHandle(), 'p');
      typed = field->text() + (shown ? QString() : QStringLiteral(" (no popup)"));
      QTest::keyClick(popup_window->windowHandle(), Qt::Key_Escape);
      field->setText(QStringLiteral("re"));
      completer->complete();
      if (!QTest::qWaitFor([list] { return list->isVisible(); }, kLoadedWaitMs)) picked = QStringLiteral("(no popup)");
      const QModelIndex first = list->model()->index(0, 0);
      const QRect at = list->visualRect(first);
      QWidget* vp = list->viewport();
      QTest::mouseClick(popup_window->windowHandle(), Qt::LeftButton, {},
                        vp->mapTo(popup_window, at.center()));
      picked += field->text();
      box.accept();
    });
    QCOMPARE(blocking::run(box, blocking::OnUrgent::cancels), int(QDialog::Accepted));
    QCOMPARE(typed, QStringLiteral("rep"));
    QCOMPARE(picked, QStringLiteral("report.pdf"));
  }

  // A box the toolkit runs modal by itself from inside one of ours (a print dialog's warning or
  // question) is enrolled as it shows: not modal, on top, counted among the box loops, the
  // control let through still clicked, and the urgent call ends a notice as Cancel but never a
  // question. {a notice, a Yes/No question}.
  void aToolkitBoxInsideOursIsEnrolled_data() {
    QTest::addColumn<bool>("question");
    QTest::newRow("notice") << false;
    QTest::newRow("question") << true;
  }
  void aToolkitBoxInsideOursIsEnrolled() {
    QFETCH(bool, question);
    QWidget main;
    main.resize(300, 200);
    Counted urgent(&main, "Urgent");
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    blocking::let_through(urgent.button);
    QDialog ours(&main);
    QStringList seen;
    int answer = -1;
    QTimer::singleShot(0, &ours, [&] {
      QMessageBox box(QMessageBox::Warning, QStringLiteral("Print"), QStringLiteral("asks"),
                      question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, &ours);
      QTimer::singleShot(50, &main, [&] {
        seen << QStringLiteral("modal %1, on top %2, loops %3")
                    .arg(QApplication::activeModalWidget() != nullptr)
                    .arg(blocking::top() == &box)
                    .arg(blocking::loops_running());
        click(urgent.button);
        seen << QStringLiteral("urgent clicked %1, ended %2").arg(urgent.clicks).arg(blocking::cancel_top_for_urgent());
        QTimer::singleShot(0, &main, [&] {
          if (box.isVisible()) box.button(QMessageBox::Yes)->click();
        });
      });
      answer = box.exec();
      ours.accept();
    });
    blocking::run(ours, blocking::OnUrgent::cancels);
    QCOMPARE(seen, (QStringList{QStringLiteral("modal 0, on top 1, loops 2"),
                                QStringLiteral("urgent clicked 1, ended %1").arg(!question)}));
    QCOMPARE(answer, question ? int(QMessageBox::Yes) : int(QDialog::Rejected));
    QVERIFY(!blocking::top());
    QCOMPARE(blocking::loops_running(), 0);
  }
};

QTEST_MAIN(BlockingWindows)
#include "qtest_blocking_windows.moc"
