// The explorer's hand reaches only what a person's can: while a box stands over a dialog (the
// print dialog's question about the file that exists), the dialog below takes no answer and no
// close of the window manager; the box on top does, and then the dialog.
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/wiring/programmer_app.h"
#include "common/message_box.h"
#include "common/ui/print_target.h"
#include "link/ui/message_box_window.h"
#include "mainwin/main_window.h"
#include "mainwin/param_panel.h"
#include "value_checks.h"
#include "window_actions.h"
#include "window_order.h"
#include "window_probe.h"

namespace {

// The Models menu's entry of a dual-chamber family with the dynamic AV delay (family 7, an entry
// the menu keeps hidden: chosen by its handler).
constexpr int kDualMenuEntry = 5;

// The panel's control of this name, shown; nullptr when none is.
QWidget* panel_button(ProgrammerApp& app, const char* name) {
  ParamPanel* p = app.window().panel();
  QWidget* w = p ? p->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
  return w && w->isVisible() ? w : nullptr;
}

// A step of the dynamic AV delay (0..2), shown.
QWidget* step(ProgrammerApp& app, int k) {
  return panel_button(app, QStringLiteral("dynamic_av_delay(%1)").arg(k).toLatin1().constData());
}

QPrintDialog* print_dialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<QPrintDialog*>(w); p && p->isVisible()) return p;
  return nullptr;
}

MessageBoxDialog* box_on_screen() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<MessageBoxDialog*>(w); b && b->isVisible()) return b;
  return nullptr;
}

// The window shown. Its first search for the interface, shortly after, finds none here: that
// box is answered Cancel by a scripted service, never left standing over the boxes and dialogs a
// test opens on a slow (instrumented) run; the window's own boxes serve from then on.
void show_with_the_search_answered(ProgrammerApp& app) {
  MessageBoxService* window_boxes = &message_box();
  ScriptedMessageBox search_box;
  search_box.when_empty = 2;
  set_message_box(&search_box);
  app.window().show();
  if (!QTest::qWaitFor([&] { return !search_box.asked.empty(); }, 10000))
    qInfo() << "no search for the interface ran";
  set_message_box(window_boxes);
}

}  // namespace

class WindowReach : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid());
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
  }

  // Each event aimed at the print dialog while its question stands: nothing is done to it.
  void theDialogUnderItsQuestionTakesNothing_data() {
    QTest::addColumn<QString>("event");
    QTest::newRow("win: cancel") << QStringLiteral("win 0 3");
    QTest::newRow("win: print onto a file") << QStringLiteral("win 0 1");
    QTest::newRow("win: its file chooser") << QStringLiteral("win 0 2");
    QTest::newRow("shut") << QStringLiteral("shut QPrintDialog");
  }
  void theDialogUnderItsQuestionTakesNothing() {
    QFETCH(QString, event);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    ProgrammerApp app([] { return std::vector<PortEntry>{}; });
    show_with_the_search_answered(app);
    QPrinter printer;
    QString below, on_top, question;
    int dialog_number = -1;
    bool dialog_stayed = false, question_stayed = false;
    // Whatever goes wrong below, the dialog's loop ends: a failure, never a hang.
    const auto give_up = [] {
      if (QPrintDialog* d = print_dialog()) d->reject();
    };
    QTimer::singleShot(0, &app.window(), [&] {
      // The dialog's loop may run its timers before the dialog shows, on a loaded machine.
      if (!QTest::qWaitFor([] { return print_dialog() != nullptr && print_dialog()->isVisible(); }, 60000))
        return give_up();
      // Inside the question's loop, once it shows.
      QTimer::singleShot(0, &app.window(), [&] {
        if (!QTest::qWaitFor([] { return box_on_screen() != nullptr; }, 60000)) return give_up();
        question = box_on_screen()->text_label()->text();
        dialog_number = explorer::window_number(print_dialog());
        below = explorer::perform(app, event, scratch.path(), {});
        dialog_stayed = print_dialog() != nullptr;
        question_stayed = box_on_screen() != nullptr;
        // The clinician's No: the dialog is offered again.
        explorer::perform(app, QStringLiteral("box 1"), scratch.path(), {});
      });
      // Print onto a file that exists: the question asks whether to overwrite it.
      explorer::perform(app, QStringLiteral("win 0 1"), scratch.path(), {});
      if (print_dialog()) on_top = explorer::perform(app, QStringLiteral("win 0 3"), scratch.path(), {});
    });
    const bool printed = choose_printer(printer, &app.window());
    QVERIFY2(question.contains(QStringLiteral("already exists")), qPrintable(question));
    QVERIFY2(below.startsWith(QStringLiteral("out of reach")), qPrintable(below));
    // A "win" names the window it reached, the dialog below, not the question on top: the box the
    // event answered is judged by it.
    if (event.startsWith(QStringLiteral("win ")))
      QVERIFY2(below.endsWith(QStringLiteral(" [window %1]").arg(dialog_number)), qPrintable(below));
    QVERIFY(dialog_stayed);
    QVERIFY(question_stayed);
    // Once the question is answered the dialog is on top again, and its Cancel is taken.
    QCOMPARE(on_top, QStringLiteral("print dialog cancelled [window %1]").arg(dialog_number));
    QVERIFY(!printed);
    // The file that existed was not printed over.
    QFile kept(scratch.path() + QStringLiteral("/printed1.pdf"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("%PDF-1.4\n"));
  }

  // The steps of the dynamic AV delay, named with their index in brackets, are reached by their
  // names, and the picker a click on one opens (or sets up again under the same title, the list
  // of another step open) is counted as that step's, as the real click names it and the probe
  // reports the window.
  void aDynamicStepsPickerIsCountedAsThatSteps_data() {
    QTest::addColumn<QStringList>("clicked");
    QTest::newRow("step 1") << QStringList{QStringLiteral("dynamic_av_delay(0)")};
    QTest::newRow("step 3") << QStringList{QStringLiteral("dynamic_av_delay(2)")};
    QTest::newRow("step 1, then step 2")
        << QStringList{QStringLiteral("dynamic_av_delay(0)"), QStringLiteral("dynamic_av_delay(1)")};
    QTest::newRow("step 3, then step 1")
        << QStringList{QStringLiteral("dynamic_av_delay(2)"), QStringLiteral("dynamic_av_delay(0)")};
  }
  void aDynamicStepsPickerIsCountedAsThatSteps() {
    QFETCH(QStringList, clicked);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    ProgrammerApp app([] { return std::vector<PortEntry>{}; });
    show_with_the_search_answered(app);
    // A dual-chamber family's nominal set from the Models menu, the dynamic AV delay switched on.
    app.window().choose_model(kDualMenuEntry);
    QVERIFY(QTest::qWaitFor([&] { return step(app, 0) || panel_button(app, "dynamic_av_delay_button"); }, 20000));
    if (!step(app, 0)) {
      explorer::perform(app, QStringLiteral("ctl dynamic_av_delay_button"), scratch.path(), {});
      QVERIFY(QTest::qWaitFor([&] { return step(app, 0) != nullptr; }, 20000));
    }
    explorer::PickerOpeners openers;
    QJsonObject before = explorer::probe_window(app);
    for (const QString& name : clicked) {
      const QString did = explorer::perform(app, QStringLiteral("ctl ") + name, scratch.path(), {});
      QVERIFY2(did.startsWith(QStringLiteral("clicked FlatButton ") + name + QStringLiteral(" '")), qPrintable(did));
      QCoreApplication::processEvents();
      const QJsonObject after = explorer::probe_window(app);
      explorer::follow_picker_openers(openers, before, after, did);
      before = after;
    }
    const QJsonArray open = before["pickers"].toArray();
    QCOMPARE(open.size(), 1);
    const int n = open[0].toObject()["n"].toInt();
    QVERIFY2(openers.open.count(n), "the open picker is counted as no control's");
    QCOMPARE(openers.open[n].first, clicked.last());
    QCOMPARE(openers.open[n].second, open[0].toObject()["title"].toString());
  }

  // Boxes that opened one above the other within one event, none seen before: the probe lists
  // them as they stack, the top one last, as the explorer's checks read its report ("the box on
  // top" an answer or a press on Urgent took). Eight of them: the toolkit's own order of its
  // windows (by address) matches the stack by chance once in 40320.
  void boxesOpenedBetweenTwoLooksAreListedAsTheyStack() {
    ProgrammerApp app([] { return std::vector<PortEntry>{}; });
    show_with_the_search_answered(app);
    constexpr int kBoxes = 8;
    QStringList listed, numbers;
    std::function<void(int)> open = [&](int k) {
      if (k == kBoxes) {
        for (QWidget* w : explorer::open_windows(app))
          if (auto* b = qobject_cast<MessageBoxDialog*>(w)) listed << b->text_label()->text();
        const QJsonObject report = explorer::probe_window(app);
        for (const QJsonValue& b : report["boxes"].toArray()) numbers << b["text"].toString();
        // Each box's loop returns once the one above it has.
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* b = qobject_cast<MessageBoxDialog*>(w); b && b->isVisible()) b->reject();
        return;
      }
      // Inside this box's loop, once it shows: the next one above it.
      QTimer::singleShot(0, &app.window(), [&open, k] { open(k + 1); });
      MessageRequest r;
      r.text = QStringLiteral("box %1").arg(k).toStdString();
      message_box().ask(r);
    };
    open(0);
    QStringList stacked;
    for (int k = 1; k <= kBoxes; ++k) stacked << QStringLiteral("box %1").arg(k - 1);
    QCOMPARE(listed, stacked);
    QCOMPARE(numbers, stacked);
  }

 private:
  QTemporaryDir data_;
};

QTEST_MAIN(WindowReach)
#include "qtest_window_reach.moc"
