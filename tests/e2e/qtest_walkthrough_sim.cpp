// A clinician's walk through the real windows against the simulated interface: what a window
// shows must be reachable on the screen in hand, and what the strip shows after a command or a
// change of implant must be the patient's, not left over from before.

#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include "app_on_sim.h"
#include "reports/ui/followup_window.h"
#include "reports/ui/report_window.h"

using namespace e2e;

namespace {

QRect screen_room(const QWidget* w) {
  const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return s->availableGeometry();
}

// The window's top-left corner, and so its toolbar and first fields, lies on the screen.
bool top_left_on_screen(const QWidget* w) {
  const QRect room = screen_room(w);
  return room.contains(w->frameGeometry().topLeft());
}

// Every toolbar button of the window lies whole on the screen.
bool toolbar_on_screen(const QWidget* w) {
  const QRect room = screen_room(w);
  int seen = 0;
  for (const QToolBar* bar : w->findChildren<QToolBar*>()) {
    for (QAction* a : bar->actions()) {
      QWidget* b = bar->widgetForAction(a);
      if (!b || !b->isVisible()) continue;
      ++seen;
      const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
      if (!room.contains(r)) return false;
    }
  }
  return seen > 0;
}

}  // namespace

class WalkthroughSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // The report window is wider than a small screen: it opens with its toolbar (Save As PDF
  // first) and its patient fields on the screen, whichever way it is opened, and so does the
  // follow-up window it opens.
  void theReportWindowsOpenOnTheScreen() {
    AppOnSim a(28, 4660);
    QVERIFY(a.started());
    QVERIFY(a.interrogate(28, 4660));
    const QRect room = screen_room(&a.w());
    QVERIFY2(room.width() < 1225, "the test needs a screen narrower than the report window");

    // Patient Info from the menu: the window stays open beside the main window.
    a.menu(QStringLiteral("pinfo"));
    ReportWindow* report = a.app().report_window();
    QVERIFY(report);
    QTRY_VERIFY_WITH_TIMEOUT(report->isVisible(), 3000);
    QVERIFY2(top_left_on_screen(report), "report window opened from the menu");
    QVERIFY(toolbar_on_screen(report));

    // Its follow-up window, modal over it.
    bool followup_seen = false, followup_on_screen = false, followup_toolbar = false;
    answer_next_dialog<FollowupWindow>([&](FollowupWindow* f) {
      followup_seen = true;
      followup_on_screen = top_left_on_screen(f);
      followup_toolbar = toolbar_on_screen(f);
      f->reject();
    });
    report->follow_up();
    QVERIFY(followup_seen);
    QVERIFY2(followup_on_screen, "follow-up window");
    QVERIFY(followup_toolbar);
    report->close();

    // The toolbar's Patient Info button: a modal report window.
    bool modal_seen = false, modal_on_screen = false, modal_toolbar = false;
    answer_next_dialog<ReportWindow>([&](ReportWindow* r) {
      modal_seen = true;
      modal_on_screen = top_left_on_screen(r);
      modal_toolbar = toolbar_on_screen(r);
      r->reject();
    });
    a.toolbar(17);
    QVERIFY(modal_seen);
    QVERIFY2(modal_on_screen, "report window opened from the toolbar");
    QVERIFY(modal_toolbar);
  }
};

QTEST_MAIN(WalkthroughSim)
#include "qtest_walkthrough_sim.moc"
