// The toolbar's Urgent, clicked with the mouse on its real button while a dialog of the program
// asks for something (the recording's serial number, a printer for the report, a command log to
// open, a file name for the report's PDF), through the real program against the simulated
// interface. The click goes through: the dialog ends as its Cancel ends it (nothing recorded,
// printed, opened or written), and the urgent set goes out and stands in the implant with one
// urgent entry filed. A click anywhere else on the main window stays deaf while the dialog is
// open, and the dialog's own Cancel still works.

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include "app_on_sim.h"
#include "reports/ui/report_window.h"
#include "urgent_checks.h"

namespace {

using e2e::AppOnSim;
using e2e::click;

constexpr int kFamily = 28;
constexpr int kSerial = 4660;
const QString kUrgentOk = QStringLiteral("Urgent Programming OK");

// The dialog of the row open on top, nullptr when it is not (yet, or any more).
QDialog* open_dialog(const QString& kind) {
  QWidget* top = blocking::top();
  if (!top || !top->isVisible()) return nullptr;
  if (kind == u"serial box") return qobject_cast<QInputDialog*>(top);
  if (kind == u"print dialog") return qobject_cast<QPrintDialog*>(top);
  return qobject_cast<QFileDialog*>(top);
}

// The dialog's own Cancel button.
QPushButton* cancel_button(QDialog* d) {
  for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>())
    if (QPushButton* b = box->button(QDialogButtonBox::Cancel); b && b->isVisible()) return b;
  return nullptr;
}

// A command of the report's own toolbar, by its text.
QWidget* report_command(ReportWindow* r, const QString& text) {
  auto* bar = r->findChild<QToolBar*>(QStringLiteral("print_toolbar"));
  if (!bar) return nullptr;
  for (QAction* a : bar->actions())
    if (a->text() == text) return bar->widgetForAction(a);
  return nullptr;
}

QStringList file_names() {
  QStringList out;
  for (const auto& [name, bytes] : e2e::log_tree()) out << name;
  return out;
}

}  // namespace

class UrgentOverDialogs : public QObject {
  Q_OBJECT

 private slots:
  // {the recording's serial box, the report's print dialog, the command log's open dialog, the
  // report's save-as-PDF dialog} x {a mouse click on the toolbar's Urgent, clicks elsewhere on
  // the main window and then the dialog's own Cancel}.
  void urgentClickEndsTheDialogAsCancel_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("urgent");
    // The whole texts of the boxes the program shows after the dialog has ended, in turn.
    QTest::addColumn<QStringList>("boxes");
    const QStringList cancelled_print{QStringLiteral("Printing was cancelled.")};
    for (bool urgent : {true, false}) {
      const char* how = urgent ? "Urgent" : "elsewhere";
      QTest::addRow("recording serial box, %s", how) << "serial box" << urgent << QStringList{};
      QTest::addRow("report print dialog, %s", how) << "print dialog" << urgent << cancelled_print;
      QTest::addRow("open command log, %s", how) << "open log" << urgent << QStringList{};
      QTest::addRow("report save as PDF, %s", how) << "save pdf" << urgent << QStringList{};
    }
  }

  void urgentClickEndsTheDialogAsCancel() {
    QFETCH(QString, kind);
    QFETCH(bool, urgent);
    QFETCH(QStringList, boxes);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(kFamily, kSerial, /*real_boxes=*/true);
    const std::vector<int> power_on = e2e::sim_image(a.sim());
    QVERIFY(a.started_and_interrogated(kFamily));
    const std::vector<int> image_before = e2e::sim_image(a.sim());
    const QString under = QString::number(a.st().model_id) + "/" + QString::number(kSerial);
    MessageBoxWindow& shown = a.app().message_box_window();
    QToolButton* urgent_button = e2e::toolbar_button(a.w(), 12);
    QVERIFY(urgent_button);
    QTRY_VERIFY_WITH_TIMEOUT(urgent_button->isEnabled() && !a.st().command_running, kLoadedWaitMs);
    const QStringList enabled_before = e2e::enabled_states(a.w());
    const QStringList files_before = file_names();
    const bool in_report = kind == u"print dialog" || kind == u"save pdf";

    e2e::BoxTexts texts;
    qApp->installEventFilter(&texts);
    // 0: waiting for the dialog; 1: clicked elsewhere; 2: its Cancel or Urgent clicked; 3: done.
    int phase = 0;
    bool stuck = false;
    bool report_command_asked = false;
    bool box_before_urgent = false;  // a box stood before the urgent call was done
    QPointer<QDialog> dialog;
    std::size_t frames_at_open = 0;
    QStringList pickers_at_open;
    QString wrong;  // what went wrong on the way
    e2e::Settling settling(a);  // the clicks' effects, if they had any, have come
    QElapsedTimer since;
    since.start();
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      // A row that never gets so far closes, tick by tick, what it opened, so that the test
      // ends and says where.
      if (phase < 3 && since.elapsed() > 2 * kLoadedWaitMs) {
        wrong += QStringLiteral("stuck in phase %1; ").arg(phase);
        phase = 3;
        stuck = true;
      }
      if (stuck) {
        if (QDialog* d = open_dialog(kind)) d->reject();
        shown.close_unanswered();
        if (ReportWindow* r = a.app().report_window(); r && r->isVisible() && !shown.visible())
          QTimer::singleShot(0, r, [r] { r->close_by_program(ReportCloseCause::other_implant); });
        return;
      }
      ReportWindow* r = a.app().report_window();
      if (phase == 0 && in_report && !report_command_asked && r && r->isVisible()) {
        report_command_asked = true;
        QWidget* command = report_command(r, kind == u"save pdf" ? QStringLiteral("Save As PDF")
                                                                  : QStringLiteral("Print"));
        if (!command) {
          wrong += "no such command in the report; ";
          phase = 3;
          return;
        }
        // From the event loop: the click runs the dialog, and this watch goes on meanwhile.
        QTimer::singleShot(0, command, [command] { click(command); });
        return;
      }
      if (phase == 0 && open_dialog(kind)) {
        dialog = open_dialog(kind);
        frames_at_open = e2e::received(a.sim().log_text()).frames.size();
        pickers_at_open = e2e::open_pickers();
        if (urgent) {
          phase = 2;
          click(urgent_button);
          return;
        }
        e2e::click_other_controls(a.w());
        settling.start();
        phase = 1;
        return;
      }
      if (phase == 1) {
        if (!settling.done()) return;
        wrong += e2e::what_got_through(a.sim().log_text(), frames_at_open, dialog, pickers_at_open);
        // The dialog's own controls still work.
        QPushButton* cancel = dialog ? cancel_button(dialog) : nullptr;
        if (!cancel) {
          wrong += "no Cancel in the dialog; ";
          phase = 3;
          return;
        }
        phase = 2;
        click(cancel);
        return;
      }
      if (phase == 2) {
        const bool urgent_done = !e2e::entries_by_implant(kUrgentOk).empty();
        if (urgent && !urgent_done && shown.visible()) box_before_urgent = true;
        // The program's own answer to the cancelled dialog, answered as the clinician would.
        // With Urgent, the urgent call ends it as Cancel when it stands when the call comes;
        // when the call came first (between the dialog's end and the box), the box follows it.
        if (shown.visible() &&
            (!urgent || (urgent_done && !a.st().command_running && !box_before_urgent))) {
          shown.current()->press_first();
          return;
        }
        if ((urgent && !urgent_done) || a.st().command_running || shown.visible() || dialog) return;
        phase = 3;
        // The report stays open over the urgent set: the clinician closes it.
        if (r && r->isVisible())
          QTimer::singleShot(0, r, [r] { r->close_by_program(ReportCloseCause::other_implant); });
      }
    });
    watch.start();
    if (kind == u"serial box")
      QVERIFY(a.toolbar(15));
    else if (kind == u"open log")
      QVERIFY(a.menu(QStringLiteral("openlog")));
    else
      QVERIFY(a.toolbar(17));
    QVERIFY2(QTest::qWaitFor([&] { return phase == 3; }, 3 * kLoadedWaitMs),
             qPrintable(QStringLiteral("phase %1; %2; boxes: %3").arg(phase).arg(wrong, texts.texts.join(" | "))));
    QTRY_VERIFY_WITH_TIMEOUT(!a.app().report_window() || !a.app().report_window()->isVisible(), kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running && !shown.visible() && !blocking::top(), kLoadedWaitMs);
    QVERIFY(a.settled());  // a late frame would be in the log by now
    watch.stop();
    qApp->removeEventFilter(&texts);

    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(!dialog);
    const e2e::Received got = e2e::received(a.sim().log_text());
    const std::map<QString, int> entries = e2e::entries_by_implant(kUrgentOk);
    if (urgent) {
      // The urgent set followed the question which implant is under the wand, the first frame
      // after the click, and nothing but reads came after it.
      QVERIFY(got.frames.size() > frames_at_open + 1);
      QCOMPARE(got.frames[frames_at_open], (std::vector<int>{0x02, 0x03, 0x27, 0x02, 0x03, 0x04, 0x9B}));
      const std::size_t urgent_at = e2e::last_urgent_at(got, frames_at_open);
      QCOMPARE(urgent_at, frames_at_open + 1);
      const QString stands = e2e::urgent_set_stands(got, urgent_at, e2e::sim_image(a.sim()), power_on);
      QVERIFY2(stands.isEmpty(), qPrintable(stands));
      // Exactly one urgent entry, in the log of the implant under the wand.
      const QString filed = e2e::one_urgent_entry_for(under);
      QVERIFY2(filed.isEmpty(), qPrintable(filed));
    } else {
      // Nothing went out for the clicks, nor for the dialog's Cancel.
      QCOMPARE(got.frames.size(), frames_at_open);
      QCOMPARE(e2e::sim_image(a.sim()), image_before);
      QVERIFY(entries.empty());
    }
    // The dialog ended as Cancel: no file written, nothing recorded, no log opened.
    QCOMPARE(file_names(), files_before);
    QVERIFY(!a.st().ecg_rec_on);
    QVERIFY(!a.w().view().cmds[CommandStates::toolbar(15)].pressed);
    QVERIFY(!a.app().log_view().open);
    QCOMPARE(a.st().serial_no, kSerial);
    QVERIFY2(texts.texts == boxes, qPrintable(texts.texts.join(QStringLiteral(" | "))));
    // Every control of the main window as it was before the dialog.
    QCOMPARE(e2e::enabled_states(a.w()), enabled_before);
    qunsetenv("XDG_DATA_HOME");
  }
};

QTEST_MAIN(UrgentOverDialogs)
#include "qtest_urgent_over_dialogs_sim.moc"
