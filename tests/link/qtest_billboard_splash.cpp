// Billboard placement, its closing timer and the postponed exit; the splash window's timer,
// picture and unload.

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "../wait_bound.h"
#include "link/ui/billboard.h"
#include "link/ui/splash_window.h"

// The windows close on real timers, so the tests that await a close use the QTRY macros, which run
// the event loop until the condition holds or kLoadedWaitMs has passed.
class BillboardSplashTest : public QObject {
  Q_OBJECT

 private slots:
  void billboardIsCentredOnAWideOwnerAndOnTheScreenOtherwise() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
      int owner_width;
      bool on_screen;
    };
    // The billboard is 260 wide: an owner of 600 can hold it, one of 200 cannot, and then the
    // screen is the area to centre on.
    for (const Case c : {Case{600, false}, Case{200, true}}) {
      QWidget main;
      main.setGeometry(screen.x() + 10, screen.y() + 20, c.owner_width, 300);
      main.show();
      QVERIFY(QTest::qWaitForWindowExposed(&main));
      Billboard bb(&main);
      QCOMPARE(bb.size(), QSize(260, 82));
      bb.show_text(QStringLiteral("Order in Progress >>>>"));
      QCOMPARE(bb.text(), QStringLiteral("Order in Progress >>>>"));
      const QRect area = c.on_screen ? screen : main.frameGeometry();
      // With the screen's origin at 0 and a frameless owner 600 wide at x = 10, this gives 10 +
      // (600 - 260) / 2 = 180. The owner stands near the screen's corner so that the two centres
      // normally differ.
      QCOMPARE(bb.x(), area.x() + (area.width() - bb.width()) / 2);
      QCOMPARE(bb.y(), area.y() + (area.height() - bb.height()) / 2);
    }
  }

  // A result that says where its entry went runs over the billboard's width: it wraps, and
  // every line stands inside the billboard's frame.
  void aResultWiderThanTheBillboardIsShownWhole() {
    QWidget main;
    main.resize(600, 400);
    Billboard bb(&main);
    const QString result = QStringLiteral(
        "Urgent Programming OK\nThe entry was stored for the pacemaker with serial number 65535.");
    bb.show_result(result);
    QCOMPARE(bb.text(), result);
    auto* label = bb.findChild<QLabel*>(QStringLiteral("bbord"));
    QVERIFY(label);
    QVERIFY(label->wordWrap());
    const QRect inside = label->contentsRect();
    // Measured with wrapping inside the label's own rectangle, so a text too long for it comes out
    // taller than the rectangle and fails the check below.
    const QRect drawn = label->fontMetrics().boundingRect(
        inside, Qt::AlignCenter | Qt::TextWordWrap, result);
    QVERIFY2(inside.contains(drawn), qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                                    .arg(drawn.width())
                                                    .arg(drawn.height())
                                                    .arg(inside.width())
                                                    .arg(inside.height())));
    // The text has one line break of its own, which makes two lines; only a height above two lines
    // proves that a long line was broken as well.
    QVERIFY(drawn.height() > 2 * label->fontMetrics().height());  // it did wrap
  }

  // The main window is never shown by the test, so its being visible at the end is the work of the
  // billboard's close. The first handler answers that no exit is pending, and the exit handler
  // must then stay uncalled.
  void resultClosesAfterItsTimerAndShowsTheMainWindow() {
    QWidget main;
    main.resize(600, 400);
    Billboard bb(&main);
    int exits = 0;
    bb.set_exit_handlers([] { return false; }, [&] { ++exits; });
    bb.show_text(QStringLiteral("Order in Progress >>>>"));
    // Progress text stays up without a time limit; it is show_result() that starts the closing
    // timer.
    QVERIFY(!bb.close_timer_active());
    bb.show_result(QStringLiteral("Interrogation OK"));
    QCOMPARE(bb.text(), QStringLiteral("Interrogation OK"));
    QVERIFY(bb.close_timer_active());
    QTRY_VERIFY_WITH_TIMEOUT(!bb.isVisible(), kLoadedWaitMs);
    QCOMPARE(bb.text(), QString());
    QVERIFY(main.isVisible());
    QCOMPARE(exits, 0);
  }

  void pendingExitIsClearedAndTheMainWindowClosedAfterTheBillboard() {
    QWidget main;
    main.resize(600, 400);
    main.show();
    Billboard bb(&main);
    bool exit_pending = true;
    bool billboard_gone_first = false;
    int exits = 0;
    // The first handler reports the pending exit and clears it in the same call, so one request
    // cannot lead to two exits. The second carries the exit out.
    bb.set_exit_handlers(
        [&] {
          const bool was = exit_pending;
          exit_pending = false;
          return was;
        },
        [&] {
          // Noted inside the handler, because after the wait the billboard is hidden in either
          // order and the check would prove nothing.
          billboard_gone_first = !bb.isVisible();
          ++exits;
          main.close();
        });
    bb.show_text(QStringLiteral("x"));
    bb.show_result(QStringLiteral("y"));
    QTRY_COMPARE_WITH_TIMEOUT(exits, 1, kLoadedWaitMs);
    QVERIFY(!exit_pending);
    QVERIFY(billboard_gone_first);
    // The close that shows the main window in the test above must not bring it back once the exit
    // has closed it.
    QVERIFY(!main.isVisible());
  }

  void unloadStopsTheTimer() {
    Billboard bb;
    bb.show_text(QStringLiteral("x"));
    bb.show_result(QStringLiteral("y"));
    // No event loop runs between show_result() and this call, so the timer cannot have fired: it
    // is unload() that stops it and hides the billboard.
    bb.unload();
    QVERIFY(!bb.isVisible());
    QVERIFY(!bb.close_timer_active());
  }

  // The first handler is counted when the splash's timer ends, the second when the splash is
  // unloaded. These are separate steps: the end of the timer leaves the splash on the screen until
  // unload() is called.
  void splashShowsItsPictureAndTheMainWindowAfterItsTimer() {
    // The build puts the picture beside every program.
    QVERIFY(QFile::exists(SplashWindow::picture_path()));
    int shown = 0;
    int unloaded = 0;
    SplashWindow splash([&] { ++shown; }, [&] { ++unloaded; });
    QVERIFY(splash.has_picture());
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(splash.size(), QSize(521, 313));
    splash.show_centred();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Integer division drops the half pixel: on a screen 1920 wide at x = 0, (1920 - 521) / 2 is
    // 699.
    QCOMPARE(splash.x(), screen.x() + (screen.width() - splash.width()) / 2);
    QVERIFY(splash.timer2_active());
    QTRY_COMPARE_WITH_TIMEOUT(shown, 1, kLoadedWaitMs);
    QVERIFY(!splash.timer2_active());
    QVERIFY(splash.isVisible());
    splash.unload();
    QCOMPARE(unloaded, 1);
    QVERIFY(!splash.isVisible());
    // The stay-on-top flag has to go with the unload, not just the visible window.
    QVERIFY(!(splash.windowFlags() & Qt::WindowStaysOnTopHint));
  }

  // The third argument replaces the default picture path with one that does not exist. The splash
  // must still show, and its unload must still be reported exactly once.
  void missingPictureLeavesThePlainWindow() {
    int unloaded = 0;
    SplashWindow splash(
        {}, [&] { ++unloaded; }, QStringLiteral("/nonexistent/zel.bmp"));
    QVERIFY(!splash.has_picture());
    splash.show_centred();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    splash.unload();
    QCOMPARE(unloaded, 1);
  }
};

// Creates the application object that widgets need and runs each private slot as a test. The moc
// file is included below because the Q_OBJECT class is defined in this .cpp, not in a header.
QTEST_MAIN(BillboardSplashTest)
#include "qtest_billboard_splash.moc"
