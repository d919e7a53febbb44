// A confirmation belongs to the implant it was asked for, through the real program against the
// simulated interface: the statistics reset's "Please confirm to reset internal counters!!" (an
// older family's window and a plus family's) and Tools > Reset's "Press OK to confirm pacemaker
// reset". While the question stands, an urgent call comes (the toolbar's Urgent, the Tools
// menu's, or the interface's own urgent key) with the implant asked for under the wand, another
// implant of its family, or one of another family. The question was asked over what the implant
// held before the urgent set: once the set is sent or heard, Yes sends nothing and a box says
// why, naming the implant it was asked for once the urgent call has read another implant, else
// the set that came between. Oracles: the simulator's log of who took which request, its counters
// and image of each implant, the command logs by the test's own reader, the boxes' whole texts.

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <sstream>

#include "app_on_sim.h"
#include "link/ui/message_box_window.h"
#include "mainwin/flat_button.h"
#include "urgent_checks.h"

namespace {

using e2e::AppOnSim;
using e2e::click;
using e2e::toolbar_button;

enum class Asker { older_statistics, plus_statistics, tools_reset };
enum class How { toolbar, interface_key, tools_menu };
enum class Under { same, same_family, other_family };

struct Implant {
  int family, serial;
};

Implant asked_implant(Asker a) { return a == Asker::older_statistics ? Implant{24, 1234} : Implant{28, 4660}; }
Implant implant_under_wand(Asker a, Under u) {
  const Implant asked = asked_implant(a);
  switch (u) {
    case Under::same: return asked;
    case Under::same_family: return {asked.family, 2400};
    case Under::other_family: break;
  }
  return a == Asker::older_statistics ? Implant{12, 700} : Implant{21, 512};
}

const QString kUrgentOk = QStringLiteral("Urgent Programming OK");

// The simulator's note on each request with this code (two hex digits) received since its log
// held `mark` characters: "statistics counters cleared", "... addressed to another implant".
QStringList notes_on(const std::string& log, std::size_t mark, const std::string& code) {
  QStringList out;
  std::istringstream in(mark < log.size() ? log.substr(mark) : std::string());
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t rx = line.find("rx " + code + " ");
    const std::size_t note = line.find(" : ", rx);
    if (rx != std::string::npos && note != std::string::npos)
      out << QString::fromStdString(line.substr(note + 3));
  }
  return out;
}

// The button captioned `caption` in `window`.
FlatButton* button_captioned(QWidget* window, const QString& caption) {
  for (FlatButton* b : window->findChildren<FlatButton*>())
    if (b->caption().trimmed() == caption) return b;
  return nullptr;
}

}  // namespace

Q_DECLARE_METATYPE(Asker)
Q_DECLARE_METATYPE(How)
Q_DECLARE_METATYPE(Under)

class BoundConfirmations : public QObject {
  Q_OBJECT

 private slots:
  void aConfirmationActsOnTheImplantItWasAskedFor_data() {
    QTest::addColumn<Asker>("asker");
    QTest::addColumn<How>("how");
    QTest::addColumn<Under>("under");
    const std::pair<Asker, const char*> askers[] = {{Asker::older_statistics, "statistics reset 24"},
                                                    {Asker::plus_statistics, "statistics reset 28"},
                                                    {Asker::tools_reset, "Tools Reset 28"}};
    const std::pair<How, const char*> hows[] = {
        {How::toolbar, "toolbar Urgent"}, {How::interface_key, "interface key"}, {How::tools_menu, "Tools menu Urgent"}};
    const std::pair<Under, const char*> unders[] = {
        {Under::same, "same implant"}, {Under::same_family, "another of the family"}, {Under::other_family, "another family"}};
    for (const auto& [asker, an] : askers)
      for (const auto& [how, hn] : hows)
        for (const auto& [under, un] : unders) QTest::addRow("%s, %s, %s", an, hn, un) << asker << how << under;
  }

  void aConfirmationActsOnTheImplantItWasAskedFor() {
    QFETCH(Asker, asker);
    QFETCH(How, how);
    QFETCH(Under, under);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const bool statistics = asker != Asker::tools_reset;
    const bool moved = under != Under::same;
    const bool by_key = how == How::interface_key;
    const Implant asked = asked_implant(asker), there = implant_under_wand(asker, under);

    AppOnSim a(asked.family, asked.serial, /*real_boxes=*/true);
    QVERIFY(a.started_and_interrogated(asked.family));
    // The implant asked for, as the main window names it.
    const QString asked_serial = a.panel()[Ctl::serial_label].caption.trimmed();
    const std::vector<int> image_before = e2e::sim_image(a.sim());
    QVERIFY(e2e::sim_number(a.sim(), "statistics", " counters ") > 0);
    MessageBoxWindow& shown = a.app().message_box_window();
    QToolButton* urgent = toolbar_button(a.w(), 12);
    QVERIFY(urgent);

    QPointer<FlatButton> reset;
    if (statistics) {
      QVERIFY(a.toolbar(6));
      QTRY_VERIFY_WITH_TIMEOUT(a.app().stats_window_open() && !a.st().command_running, kLoadedWaitMs);
      QVERIFY(QTest::qWaitForWindowExposed(a.app().stats_window()));
      reset = button_captioned(a.app().stats_window(), QStringLiteral("Reset"));
      QVERIFY(reset);
      // The wand moved before the question: only an exchange would tell the program.
      if (moved) QVERIFY(e2e::put_implant(a.sim(), there.family, there.serial));
    } else if (moved) {
      // The reset request (addressed by the identification byte only) is taken by the implant
      // asked for; the wand moves as its acceptance goes out, before the question.
      QVERIFY(e2e::control(a.sim(), "when 10 swap " + std::to_string(there.family) + " " +
                                        std::to_string(there.serial)));
    }
    const QString question = statistics ? QStringLiteral("Please confirm to reset internal counters!!")
                                        : QStringLiteral("Press OK to confirm pacemaker reset");
    const std::size_t mark = a.sim().log_text().size();

    e2e::BoxTexts texts;
    qApp->installEventFilter(&texts);
    // 0: waiting for the question; 1: urgent asked; 2: the question answered or ended; 3: gave up.
    int phase = 0;
    QPointer<MessageBoxDialog> question_box;
    e2e::BoxWatch watch(shown, phase, 2, [&] {
      if (phase == 0) {
        if (!shown.visible() || shown.current()->text_label()->text() != question) return;
        question_box = shown.current();
        phase = 1;
        // From a timer of its own: the toolbar's and the menu's urgent call run above the question.
        QTimer::singleShot(0, urgent, [&a, urgent, how] {
          if (how == How::toolbar) click(urgent);
          else if (how == How::tools_menu) a.w().action(QStringLiteral("ugp"))->trigger();
          else a.sim().command("urgent-key");
        });
        return;
      }
      if (phase == 1) {
        // The interface's key: its read is owed until the question is answered. The clinician's
        // Urgent: its call has filed its entry, and the question is on top again or has ended.
        const bool question_up = question_box && question_box->isVisible();
        const bool urgent_over = by_key ? a.st().urgent_waits
                                        : !e2e::entries_by_implant(kUrgentOk).empty() &&
                                              (!question_up || shown.current() == question_box.data());
        if (!urgent_over) return;
        phase = 2;
        if (question_up) {
          QPointer<MessageBoxDialog> q = question_box;
          QTimer::singleShot(0, q, [q] {
            if (q) click(q->findChild<QPushButton*>(QStringLiteral("Cretry")));
          });
        }
        return;
      }
      // Every box after the question: its second button where it has one (No, Cancel), else OK.
      if (phase == 2 && shown.visible() && shown.current() != question_box.data()) {
        QPointer<MessageBoxDialog> b = shown.current();
        QTimer::singleShot(0, b, [b] {
          if (!b || !b->isVisible()) return;
          QPushButton* second = b->findChild<QPushButton*>(QStringLiteral("Ccncl"));
          click(second && second->isVisible() ? second : b->findChild<QPushButton*>(QStringLiteral("Cretry")));
        });
      }
    });
    if (statistics) click(reset);
    else QVERIFY(a.menu(QStringLiteral("rst")));
    const auto over = [&] {
      return phase >= 2 && !a.st().command_running && !shown.visible() && !a.st().urgent_waits;
    };
    QTRY_VERIFY_WITH_TIMEOUT(over(), 3 * kLoadedWaitMs);
    QVERIFY(a.settled());
    QTRY_VERIFY_WITH_TIMEOUT(over(), 3 * kLoadedWaitMs);
    watch.stop();
    qApp->removeEventFilter(&texts);
    QCOMPARE(phase, 2);

    // Who took which request: the simulator's note on each reset (or its confirmation) received
    // since the question was asked for. None: an urgent set came between the question and its
    // answer, whichever implant took it, so Yes sends nothing.
    QCOMPARE(notes_on(a.sim().log_text(), mark, statistics ? "08" : "09"), QStringList{});

    // The command logs: no reset's entry in any log.
    const QString ok_entry = statistics ? QStringLiteral("Statistics Reset OK") : QStringLiteral("pacemaker reset OK");
    QCOMPARE(e2e::entries_by_implant(ok_entry), (std::map<QString, int>{}));

    // The boxes, whole.
    const QString what = statistics ? QStringLiteral("Statistics Reset") : QStringLiteral("Pacemaker Reset");
    QStringList boxes_meant{question};
    if (moved && !by_key)
      boxes_meant << what + QStringLiteral(" not sent: it was asked for the pacemaker with serial number ") +
                         asked_serial + QStringLiteral(", and that pacemaker is no longer the one in hand.");
    else
      boxes_meant << what + QStringLiteral(
                                " not sent: Urgent Programming reached the pacemaker under the wand after the "
                                "question was asked, so the answer was given over values it may no longer hold. "
                                "Read the pacemaker to see what it holds now, then choose again.");
    // The interface's own set: its read waited behind the question, so it asks whether the implant
    // it read took the set (answered No).
    if (by_key) {
      QCOMPARE(texts.texts.size(), boxes_meant.size() + 1);
      const QString taker = texts.texts.takeLast();
      QVERIFY2(taker.startsWith(QStringLiteral("No read has confirmed which pacemaker took what was sent here:")) &&
                   taker.contains(QStringLiteral("Did this pacemaker (serial number %1) take it?").arg(there.serial)),
               qPrintable(taker));
    }
    QCOMPARE(texts.texts, boxes_meant);

    // What each implant holds: the counters (or the image) of the implant asked for as they were;
    // the other implant's are its own.
    if (moved) {
      if (statistics) QVERIFY(e2e::sim_number(a.sim(), "statistics", " counters ") > 0);
      QVERIFY(e2e::control(a.sim(), "swap-kept " + std::to_string(asked.family) + " " + std::to_string(asked.serial)));
      QCOMPARE(e2e::sim_serial(a.sim()), asked.serial);
      QCOMPARE(e2e::sim_image(a.sim()), image_before);
    }
    if (statistics) QVERIFY(e2e::sim_number(a.sim(), "statistics", " counters ") > 0);
    qunsetenv("XDG_DATA_HOME");
  }
};

QTEST_MAIN(BoundConfirmations)
#include "qtest_bound_confirmations_sim.moc"
