// Urgent while the temporary pacing window or the impedance measurement shows a box of its own,
// through the real program against the simulated interface. A question ("... Pacemaker is not
// Interrogated, Interrogate?", after the implant refused the start or the measurement) stands for
// the clinician's answer: the toolbar's Urgent runs above it, the interface's own urgent key is
// read once it has been answered, and the pacing window it belongs to stays under it. A Retry box
// (the interface stopped pacing with an error, the end of pacing refused, the impedance result)
// goes as Cancel takes it. Either way nothing paces when the urgent set goes in (an end refused
// is sent again first), exactly one urgent set goes out, nothing is sent after it but reads, and
// its one entry is filed in the implant's log; but the interface's own set, whose read waited
// behind the box, stays owed as not confirmed (the read's question whether the implant took it
// answered No).
// Oracles: the simulator's received frames and its image and pacing state, the whole texts of the
// boxes shown and how each went, the pacing window's own controls.

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "app_on_sim.h"
#include "link/ui/message_box_window.h"
#include "tools/ui/temp_pacing_window.h"
#include "urgent_checks.h"

namespace {

using e2e::AppOnSim;
using e2e::click;

constexpr int kSerial = 4660;
const QString kUrgentOk = QStringLiteral("Urgent Programming OK");
const QString kNotTaken = QStringLiteral(
    "The pacemaker under the wand did not take the request for the one shown (serial number 4660): "
    "it may be another pacemaker.\nPacemaker is not Interrogated, Interrogate?");
const QString kPacingError = QStringLiteral("Temporary programming Error");
const QString kEndRefused = QStringLiteral(
    "Temporary pacing could not be ended: the end was refused, and the implant may still pace at "
    "the temporary rate. Put the wand over the pacemaker, open Temporary pacing and press Cancel to "
    "send the end again.");

// The end request of temporary pacing: code 29 on the dual chamber families 5..8 and 10, else 26.
int end_code_of(int family) { return family >= 5 && family <= 10 && family != 9 ? 29 : 26; }

// The impedance result box for raw bytes 150 on every channel: family 30 converts its first byte
// with the single chamber logarithm (483 ohms), family 12 both leads by its formula (358, 378).
QString impedance_box(int family) {
  if (family == 30) return QStringLiteral("Impedance is 483 ohms");
  return QStringLiteral("AImpedance is 358 ohms\"\n V Impedance is 378 ohms");
}

// The rate the pacing window shows when it opens.
QString opening_rate(int family) { return family == 30 ? QStringLiteral("60 BPM") : QStringLiteral("150 BPM"); }

// The first frame at `from` or after that starts with `code`: its index, or -1.
int first_frame_at(const e2e::Received& got, std::size_t from, int code) {
  for (std::size_t i = from; i < got.frames.size(); ++i)
    if (!got.frames[i].empty() && got.frames[i][0] == code) return int(i);
  return -1;
}
int frames_with_code(const e2e::Received& got, std::size_t from, int code) {
  int n = 0;
  for (std::size_t i = from; i < got.frames.size(); ++i) n += !got.frames[i].empty() && got.frames[i][0] == code;
  return n;
}

}  // namespace

class UrgentOverPacingQuestion : public QObject {
  Q_OBJECT

  e2e::DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  // {a single chamber family (30), a dual chamber one (12)} x {pacing's question, pacing stopped
  // with an error, pacing's end refused, the impedance measurement's question, its result} x
  // {the toolbar's Urgent clicked, the interface's urgent key}.
  void urgentOverTheToolsBox_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("key");
    for (const int family : {30, 12})
      for (const char* box : {"pacing question", "pacing stopped", "pacing end refused", "impedance question",
                              "impedance result"})
        for (const bool key : {false, true})
          QTest::addRow("%d %s, %s", family, box, key ? "urgent key" : "toolbar") << family << QString::fromLatin1(box)
                                                                             << key;
  }

  void urgentOverTheToolsBox() {
    QFETCH(int, family);
    QFETCH(QString, box);
    QFETCH(bool, key);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    AppOnSim a(family, kSerial, /*real_boxes=*/true);
    const std::vector<int> power_on = e2e::power_on_of(family, kSerial);
    QVERIFY(a.started_and_interrogated(family));
    const QString under = QString::number(a.st().model_id) + "/" + QString::number(kSerial);
    MessageBoxWindow& shown = a.app().message_box_window();
    QToolButton* urgent = e2e::toolbar_button(a.w(), 12);
    QVERIFY(urgent);

    const bool pacing = box.startsWith(u"pacing");
    const bool question = box.endsWith(u"question");
    QPointer<TempPacingWindow> t;
    if (pacing) {
      QVERIFY(a.toolbar(8));
      t = a.app().temp_pacing_window();
      QVERIFY(t);
    }
    // What makes the box come, from the start of the tool's run (the implant refuses the start
    // or the measurement with "O") or once the interface paces.
    if (box == u"pacing question") QVERIFY(e2e::control(a.sim(), "refuse-next 25 79"));
    if (box == u"impedance question") QVERIFY(e2e::control(a.sim(), "refuse-next 100 79"));
    if (box == u"impedance result") QVERIFY(e2e::control(a.sim(), "impedance 150 150 150"));
    const QString expected = question               ? kNotTaken
                             : box == u"impedance result" ? impedance_box(family)
                                                        : kPacingError;

    e2e::BoxTexts texts;
    qApp->installEventFilter(&texts);
    // 0: the run to start; 1: the box to come; 2: Urgent asked; 3: the question to answer;
    // 4: answered or the box gone; 5: gave up.
    int phase = 0;
    bool once_pacing = false;
    std::size_t frames_at_box = 0, frames_before_urgent = 0;
    QPointer<MessageBoxDialog> asked;
    QString under_urgent;  // what the question and its window were while the urgent call ran
    bool filed_at_answer = false;  // the urgent entry was filed when the question was answered
    QElapsedTimer since;
    since.start();
    QTimer watch;
    watch.setInterval(50);
    const auto urgent_now = [&] {
      frames_before_urgent = e2e::received(a.sim().log_text()).frames.size();
      phase = 2;
      QTimer::singleShot(0, urgent, [&a, urgent, key] {
        if (key)
          e2e::control(a.sim(), "urgent-key");
        else
          click(urgent);
      });
    };
    // Whether the implant read took the interface's set: No.
    bool taker_answered = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (shown.visible() && e2e::is_taker_question(shown.current()->text_label()->text())) {
        QPointer<MessageBoxDialog> q = shown.current();
        QTimer::singleShot(0, q, [q, &taker_answered] {
          if (!q || !q->isVisible()) return;
          taker_answered = true;
          click(q->findChild<QPushButton*>(QStringLiteral("Ccncl")));
        });
        return;
      }
      if (phase < 4 && since.elapsed() > 3 * kLoadedWaitMs) {
        phase = 5;
        if (shown.visible()) shown.close_unanswered();
        if (t && t->end_pacing_button->isEnabled()) t->end_pacing_button->click();
        return;
      }
      // Pacing runs: the interface stops it with an error, or Cancel's end is refused.
      if (phase == 1 && !once_pacing && t && t->end_pacing_button->text() == u"Cancel" &&
          t->end_pacing_button->isEnabled()) {
        once_pacing = true;
        if (box == u"pacing stopped") {
          QTimer::singleShot(0, &watch, [&a] { e2e::control(a.sim(), "temp-stop 7"); });
        } else if (box == u"pacing end refused") {
          QTimer::singleShot(0, t.data(), [&a, t, family] {
            if (!e2e::control(a.sim(), "refuse-next " + std::to_string(end_code_of(family)) + " 7")) return;
            if (t) click(t->end_pacing_button);
          });
        }
        return;
      }
      if (phase == 1 && shown.visible() && shown.current()->text_label()->text() == expected) {
        asked = shown.current();
        frames_at_box = e2e::received(a.sim().log_text()).frames.size();
        urgent_now();
        return;
      }
      if (phase == 2 && question) {
        // The toolbar's urgent call has filed its entry with the question on top again; the
        // interface's result waits for the answer (it is owed once read).
        const bool urgent_done = key ? a.st().urgent_waits : !e2e::entries_by_implant(kUrgentOk).empty();
        if (!urgent_done || shown.current() != asked.data()) return;
        under_urgent = (asked && asked->isVisible() ? asked->text_label()->text() : QStringLiteral("(question gone)")) +
                       (!pacing || (t && t->isVisible()) ? QString() : QStringLiteral(" (window gone)"));
        filed_at_answer = !e2e::entries_by_implant(kUrgentOk).empty();
        phase = 3;
        QPointer<MessageBoxDialog> q = asked;
        QTimer::singleShot(0, q, [q] {
          if (q) click(q->findChild<QPushButton*>(QStringLiteral("Ccncl")));
        });
        return;
      }
      const bool urgent_over = key ? taker_answered : !e2e::entries_by_implant(kUrgentOk).empty();
      if (phase >= 2 && phase < 4 && urgent_over && !a.st().command_running && !shown.visible()) phase = 4;
    });
    phase = 1;
    watch.start();
    // The run: its loop returns when it has ended.
    if (pacing)
      click(t->start_pacing_button);
    else
      QVERIFY(a.toolbar(7));
    QTRY_VERIFY_WITH_TIMEOUT(phase >= 4, 3 * kLoadedWaitMs);
    QVERIFY(a.settled());
    watch.stop();
    qApp->removeEventFilter(&texts);
    const e2e::Received got = e2e::received(a.sim().log_text());
    QVERIFY2(phase == 4, qPrintable(QStringLiteral("phase %1; boxes: %2; frames: %3")
                                        .arg(phase)
                                        .arg(texts.texts.join(" | "), e2e::frames_since(got, 0).join(" | "))));

    // Exactly one urgent set (or the key's), and it stands: nothing but reads after it.
    const std::size_t urgent_at = e2e::last_urgent_at(got, frames_before_urgent);
    const QString stands = e2e::urgent_set_stands(got, urgent_at, e2e::sim_image(a.sim()), power_on);
    QVERIFY2(stands.isEmpty(), qPrintable(stands + " " + e2e::frames_since(got, frames_at_box).join(" | ")));
    QCOMPARE(frames_with_code(got, frames_at_box, 0x0B), key ? 0 : 1);
    QCOMPARE(frames_with_code(got, urgent_at + 1, 25), 0);  // no start of pacing again
    if (key) {
      // Its read waited behind the box: the set is owed, in no log.
      QVERIFY(e2e::entries_by_implant(kUrgentOk).empty());
      QCOMPARE(e2e::owed_urgent_texts(), QStringList{kUrgentOk});
    } else {
      const QString filed = e2e::one_urgent_entry_for(under);
      QVERIFY2(filed.isEmpty(), qPrintable(filed));
    }

    // Nothing paces once the urgent set is in; an end that was refused went again and was taken
    // before the urgent set (after the interface's own, before the read that follows it).
    QVERIFY(!e2e::temp_pacing(a.sim()));
    const int ended = first_frame_at(got, frames_at_box, end_code_of(family));
    if (box == u"pacing end refused") {
      QVERIFY2(ended >= 0, qPrintable(e2e::frames_since(got, frames_at_box).join(" | ")));
      const int before = key ? first_frame_at(got, urgent_at, 0x01) : int(urgent_at);
      QVERIFY2(ended < before, qPrintable(e2e::frames_since(got, frames_at_box).join(" | ")));
      QCOMPARE(e2e::entries_by_implant(QStringLiteral("Temporary Programming End"))[under], 1);
    } else {
      // Pacing stopped, or never started: no end to send.
      QCOMPARE(ended, -1);
    }

    // The boxes: the question stood, whole, until the clinician's No; a Retry box went as Cancel
    // takes it (never as Retry), and so did the notice that the end was refused.
    QVERIFY(!texts.texts.isEmpty());
    QCOMPARE(texts.texts.first(), expected);
    // The question after the interface's set, answered No: the last box.
    if (key) {
      QVERIFY(e2e::is_taker_question(texts.texts.last()));
      QCOMPARE(texts.answers.back(), 2);
      texts.texts.removeLast();
      texts.answers.pop_back();
    }
    QCOMPARE(int(texts.answers.size()), int(texts.texts.size()));
    if (question) {
      QCOMPARE(texts.texts, QStringList{expected});
      QCOMPARE(texts.answers.back(), 2);
      QCOMPARE(under_urgent, expected);
      // The read after the interface's own set never ran inside the question's loop.
      QCOMPARE(filed_at_answer, !key);
    } else {
      QStringList want{expected};
      if (box == u"pacing end refused") want << kEndRefused;
      QCOMPARE(texts.texts, want);
      for (const int answer : texts.answers) QVERIFY(answer != 1);
    }

    // What the pacing window shows afterwards. Under its question it stayed, and the answer ended
    // its run: a new start is offered at the rate it opened with; the read after the interface's
    // own set, which runs once the run has ended, closes it as it closes an idle one. After a
    // Retry box the urgent call closed it, idle.
    if (pacing) {
      if (question && !key) {
        QVERIFY(t && t->isVisible());
        QCOMPARE(t->end_pacing_button->text(), QStringLiteral("Exit"));
        QVERIFY(t->end_pacing_button->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(t->start_pacing_button->isEnabled(), kLoadedWaitMs);
        QCOMPARE(t->temp_rate_button->caption(), opening_rate(family));
      } else {
        QTRY_VERIFY_WITH_TIMEOUT(!t || !t->isVisible(), kLoadedWaitMs);
      }
    }
    QVERIFY(!a.st().command_running);
    QTRY_VERIFY_WITH_TIMEOUT(a.w().command_button(Ctl::interrogate_button)->isEnabled(), kLoadedWaitMs);
    qunsetenv("XDG_DATA_HOME");
  }
};

QTEST_MAIN(UrgentOverPacingQuestion)
#include "qtest_urgent_over_pacing_question_sim.moc"
