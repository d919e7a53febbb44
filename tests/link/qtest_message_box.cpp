// The program's message box: layout of one and two buttons, the answers, the wand's keys.

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <functional>

#include "../wait_bound.h"
#include "link/ui/billboard.h"
#include "link/ui/message_box_window.h"

namespace {

MessageRequest request(const char* text, const char* b1, const char* b2, const char* icon) {
  MessageRequest r;
  r.text = text;
  r.button1 = b1;
  r.button2 = b2;
  r.icon = icon;
  return r;
}

// Runs `act` on the box once it is open; ask() returns when the box is answered.
int ask_and(MessageBoxWindow& w, const MessageRequest& r,
            std::function<void(MessageBoxDialog&)> act) {
  QTimer::singleShot(0, [&w, act] {
    MessageBoxDialog* box = w.current();
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    act(*box);
  });
  return w.ask(r);
}

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void oneButtonCentredWithItsIconAndEnterAnswersOne() {
    MessageBoxWindow w;
    bool checked = false;
    const int answer =
        ask_and(w, request("Interrogation OK", "OK", "", "info"), [&](MessageBoxDialog& box) {
          QCOMPARE(box.windowTitle(), QStringLiteral("Information"));
          QVERIFY(box.first_button()->isVisible());
          QVERIFY(!box.second_button()->isVisible());
          QCOMPARE(box.first_button()->text(), QStringLiteral("OK"));
          QVERIFY(box.shown_icon());
          QCOMPARE(box.shown_icon()->objectName(), QStringLiteral("Iinfo"));
          QCOMPARE(box.shown_icon()->geometry(), QRect(9, 9, 32, 32));
          QVERIFY(!box.shown_icon()->pixmap().isNull());
          QCOMPARE(box.text_label()->text(), QStringLiteral("Interrogation OK"));
          QCOMPARE(box.text_label()->x(), 50);
          const QRect b = box.first_button()->geometry();
          QVERIFY(qAbs(b.left() - (box.width() - b.right() - 1)) <= 1);
          QCOMPARE(b.top(), box.text_label()->geometry().bottom() + 1 + 6);
          QVERIFY(box.text_label()->geometry().right() < box.width());
          checked = true;
          QTest::keyClick(&box, Qt::Key_Return);
        });
    QVERIFY(checked);
    QCOMPARE(answer, 1);
    QVERIFY(!w.visible());
  }

  void twoButtonsAtAThirdAndSixApartSecondAnswersTwo() {
    MessageBoxWindow w;
    bool checked = false;
    const int answer = ask_and(
        w, request("Interface not Found", "Retry", "Cancel", "excl"), [&](MessageBoxDialog& box) {
          const QRect b1 = box.first_button()->geometry();
          const QRect b2 = box.second_button()->geometry();
          QVERIFY(box.second_button()->isVisible());
          QCOMPARE(box.second_button()->text(), QStringLiteral("Cancel"));
          QCOMPARE(box.shown_icon()->objectName(), QStringLiteral("Iexclam"));
          QCOMPARE(b1.left(), (box.width() - b1.width()) / 3);
          QCOMPARE(b2.left(), b1.right() + 1 + 6);
          QCOMPARE(b2.top(), b1.top());
          QVERIFY(b2.right() < box.width());
          checked = true;
          box.second_button()->click();
        });
    QVERIFY(checked);
    QCOMPARE(answer, 2);
  }

  void shortTextKeepsBothButtonsInside() {
    MessageBoxWindow w;
    ask_and(w, request("?", "Yes", "No", "crit"), [&](MessageBoxDialog& box) {
      QCOMPARE(box.shown_icon()->objectName(), QStringLiteral("Icritical"));
      QVERIFY(box.second_button()->geometry().right() < box.width());
      box.first_button()->click();
    });
  }

  // A list of broken rules on one line, far wider than the screen: the box wraps it and stays
  // whole on the screen, every word of it shown.
  void longTextWrapsInsideTheScreen() {
    MessageBoxWindow w;
    std::string text;
    for (int i = 0; i < 12; ++i) text += "Upper Rate should be more than Basic Rate + 10 BPM. ";
    ask_and(w, request(text.c_str(), "OK", "", "excl"), [&](MessageBoxDialog& box) {
      const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
      QVERIFY2(screen.contains(box.frameGeometry()), qPrintable(QStringLiteral("%1x%2 at %3,%4")
                                                               .arg(box.width())
                                                               .arg(box.height())
                                                               .arg(box.x())
                                                               .arg(box.y())));
      auto* label = box.findChild<QLabel*>(QStringLiteral("message_label"));
      QVERIFY(label->wordWrap());
      QVERIFY(box.rect().contains(label->geometry()));
      QVERIFY(label->heightForWidth(label->width()) <= label->height());
      QVERIFY(box.first_button()->geometry().bottom() < box.height());
      QVERIFY(!box.first_button()->geometry().intersects(label->geometry()));
      box.first_button()->click();
    });
  }

  // Broken rules are joined with carriage returns, as every box text of the program: each
  // begins a line of its own, and the label is as tall as those lines.
  void carriageReturnsBreakLines() {
    MessageBoxWindow w;
    const char* text = "\rBasic Rate should be less than Lower limit of rate drop"
                       "\rUpper limit should be greater than Lower limit of rate drop\r\nLast";
    ask_and(w, request(text, "OK", "", "excl"), [&](MessageBoxDialog& box) {
      QLabel* label = box.text_label();
      QVERIFY(!label->text().contains(QLatin1Char('\r')));
      QCOMPARE(label->text().split(QLatin1Char('\n')),
               QStringList({QString(), QStringLiteral("Basic Rate should be less than Lower limit of rate drop"),
                            QStringLiteral("Upper limit should be greater than Lower limit of rate drop"),
                            QStringLiteral("Last")}));
      QVERIFY(label->height() >= 4 * label->fontMetrics().height());
      QVERIFY(label->width() < label->fontMetrics().horizontalAdvance(QString::fromLatin1(text)));
      QVERIFY(!box.first_button()->geometry().intersects(label->geometry()));
      box.first_button()->click();
    });
  }

  void unknownIconShowsNoneAndTextIsNotMarkup() {
    MessageBoxWindow w;
    ask_and(w, request("<b>a</b> & b", "", "", "none"), [&](MessageBoxDialog& box) {
      QVERIFY(!box.shown_icon());
      QVERIFY(box.first_button()->isVisible());
      QCOMPARE(box.text_label()->textFormat(), Qt::PlainText);
      box.first_button()->click();
    });
  }

  void closingOtherwiseAnswersZero() {
    MessageBoxWindow w;
    QCOMPARE(ask_and(w, request("x", "Retry", "Cancel", "excl"),
                     [](MessageBoxDialog& box) { box.close(); }),
             0);
    QCOMPARE(ask_and(w, request("x", "Retry", "Cancel", "excl"),
                     [](MessageBoxDialog& box) { QTest::keyClick(&box, Qt::Key_Escape); }),
             0);
  }

  void wandKeysPressFirstOrCloseUnanswered() {
    MessageBoxWindow w;
    QCOMPARE(ask_and(w, request("x", "Retry", "Cancel", "excl"),
                     [&](MessageBoxDialog&) { w.press_first_button(); }),
             1);
    QCOMPARE(ask_and(w, request("x", "Retry", "Cancel", "excl"),
                     [&](MessageBoxDialog&) { w.close_unanswered(); }),
             0);
    // A box whose Retry sends a change of the implant again is never pressed by a key: it stays
    // open until it is answered otherwise.
    MessageRequest change = request("x", "Retry", "Cancel", "excl");
    change.retry_changes_implant = true;
    bool told = false;
    QCOMPARE(ask_and(w, change,
                     [&](MessageBoxDialog& box) {
                       told = w.retry_changes_implant();
                       w.press_first_button();
                       QVERIFY(box.isVisible());
                       w.close_unanswered();
                     }),
             0);
    QVERIFY(told);
    // The question about closing the program: neither key answers it nor closes it; the
    // clinician's own click does.
    MessageRequest closing = request("Do you want to save parameters ?", "YES", "NO", "info");
    closing.about_closing = true;
    bool said = false;
    QCOMPARE(ask_and(w, closing,
                     [&](MessageBoxDialog& box) {
                       said = w.about_closing();
                       w.press_first_button();
                       w.close_unanswered();
                       QVERIFY(box.isVisible());
                       QTest::mouseClick(box.second_button(), Qt::LeftButton);
                     }),
             2);
    QVERIFY(said);
    // Without a box the keys do nothing.
    QVERIFY(!w.retry_changes_implant());
    QVERIFY(!w.about_closing());
    w.press_first_button();
    w.close_unanswered();
    QVERIFY(!w.visible());
  }

  void boxTakesTheBillboardAwayAndRunsTheHookFirst() {
    QWidget main;
    main.resize(800, 600);
    main.show();
    Billboard bb(&main);
    bb.show_text(QStringLiteral("Order in Progress >>>>"));
    QVERIFY(bb.isVisible());
    MessageBoxWindow w(&main);
    w.set_billboard(&bb);
    int hook_runs = 0;
    w.set_before_show([&] { ++hook_runs; });
    ask_and(w, request("x", "OK", "", "info"), [&](MessageBoxDialog& box) {
      QVERIFY(!bb.isVisible());
      QCOMPARE(hook_runs, 1);
      const QRect m = main.frameGeometry();
      QVERIFY(qAbs(box.x() + box.width() / 2 - (m.x() + m.width() / 2)) <= 1);
      box.first_button()->click();
    });
  }

  // Boxes stack: a box asked while another is open stands above it and leaves it standing; the
  // one below stays visible, takes its own answer once the one above has gone, and is the box
  // on screen again. {a Retry box, a YES/NO question, the question about closing} x each answer.
  void aBoxAskedOverAnotherLeavesItStanding_data() {
    QTest::addColumn<QString>("below");
    QTest::addColumn<int>("answer");
    for (const char* below : {"retry", "question", "closing"})
      for (int answer : {1, 2}) QTest::addRow("%s, answered %d", below, answer) << below << answer;
  }
  void aBoxAskedOverAnotherLeavesItStanding() {
    QFETCH(QString, below);
    QFETCH(int, answer);
    MessageBoxWindow w;
    MessageRequest first = below == u"retry" ? request("first", "Retry", "Cancel", "excl")
                                             : request("first", "YES", "NO", "info");
    first.about_closing = below == u"closing";
    int inner = -1;
    bool below_stood = false;
    bool below_on_screen_again = false;
    const int outer = ask_and(w, first, [&](MessageBoxDialog& lower) {
      inner = ask_and(w, request("second", "OK", "", "info"), [&](MessageBoxDialog& box) {
        QCOMPARE(box.text_label()->text(), QStringLiteral("second"));
        below_stood = lower.isVisible();
        box.first_button()->click();
      });
      below_on_screen_again = w.current() == &lower && w.visible();
      QTest::mouseClick(answer == 1 ? lower.first_button() : lower.second_button(), Qt::LeftButton);
    });
    QCOMPARE(inner, 1);
    QVERIFY(below_stood);
    QVERIFY(below_on_screen_again);
    QCOMPARE(outer, answer);
    QVERIFY(!w.visible());
  }

  // A question asked for what may go (the implant it was asked for) ends, wherever it stands in
  // the stack, as a box closed without an answer once that no longer holds; a box above it stays
  // for its own answer, and a question that still holds stays.
  void aQuestionEndsOnceWhatItWasAskedForHasGone() {
    MessageBoxWindow w;
    bool holds = true;
    MessageRequest bound = request("Please confirm to reset internal counters!!", "Yes", "NO", "crit");
    bound.stands = [&holds] { return holds; };
    bool kept_while_holding = false, lower_went = false, upper_stayed = false;
    const int answer = ask_and(w, bound, [&](MessageBoxDialog& lower) {
      QPointer<MessageBoxDialog> below = &lower;
      w.end_questions_no_longer_standing();
      kept_while_holding = below && below->isVisible();
      // A box above it (an urgent call's), during which the implant leaves.
      QCOMPARE(ask_and(w, request("Urgent Programming", "OK", "", "info"),
                       [&](MessageBoxDialog& upper) {
                         holds = false;
                         w.end_questions_no_longer_standing();
                         lower_went = !below || !below->isVisible();
                         upper_stayed = upper.isVisible();
                         QTest::mouseClick(upper.first_button(), Qt::LeftButton);
                       }),
               1);
    });
    QVERIFY(kept_while_holding);
    QVERIFY(lower_went);
    QVERIFY(upper_stayed);
    QCOMPARE(answer, 0);
    QVERIFY(!w.visible());
  }

  // Enter answers with the second button where the first destroys something, and on a question
  // that confirms a change of the implant; with the first elsewhere.
  void enterAnswersTheSecondWhereTheFirstDestroys() {
    MessageBoxWindow w;
    for (const auto& [second, answer] : {std::pair{false, 1}, {true, 2}}) {
      MessageRequest q = request("x.pdf already exists.\nDo you want to overwrite it?", "Yes", "No", "excl");
      q.enter_answers_second = second;
      QCOMPARE(ask_and(w, q, [](MessageBoxDialog& box) { QTest::keyClick(&box, Qt::Key_Return); }), answer);
    }
  }

  // A YES/NO or OK/Cancel question is the clinician's to answer: neither wand key answers or
  // closes it; a failure's Retry is the key's.
  void wandKeysLeaveAYesNoQuestion() {
    MessageBoxWindow w;
    bool question = false;
    // OK/Cancel is a choice too (keep the file, save under another name): the clinician's own.
    for (const MessageRequest& choice : {request("Save it to the record?", "YES", "NO", "excl"),
                                         request("x.jpg already exists and is kept.", "OK", "Cancel", "excl")}) {
      question = false;
      QCOMPARE(ask_and(w, choice,
                       [&](MessageBoxDialog& box) {
                         question = w.question_open();
                         w.press_first_button();
                         QVERIFY(box.isVisible());
                         QTest::mouseClick(box.second_button(), Qt::LeftButton);
                       }),
               2);
      QVERIFY2(question, choice.text.c_str());
    }
    QCOMPARE(ask_and(w, request("Retry?", "Retry", "Cancel", "excl"),
                     [&](MessageBoxDialog&) {
                       question = w.question_open();
                       w.press_first_button();
                     }),
             1);
    QVERIFY(!question);
  }

  // While notices are held (the urgent set goes out first), a one-button box answers at once as
  // closed unanswered and is shown once asked for and no box loop runs; a question is asked at
  // once all the same.
  void heldNoticesShowAfterwards() {
    QWidget main;
    main.show();
    MessageBoxWindow w(&main);
    QStringList shown;
    w.hold_notices(true);
    QCOMPARE(w.ask(request("Another pacemaker is under the wand", "OK", "", "info")), 0);
    QVERIFY(!w.visible());
    QCOMPARE(ask_and(w, request("question", "YES", "NO", "info"),
                     [&](MessageBoxDialog& box) { QTest::mouseClick(box.first_button(), Qt::LeftButton); }),
             1);
    w.hold_notices(false);
    w.show_held_notices();
    QVERIFY(!w.visible());
    // Answered as the clinician does, once it shows (it runs its own loop).
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, [&] {
      if (!w.visible()) return;
      shown << w.current()->text_label()->text();
      w.current()->press_first();
    });
    answer.start();
    QVERIFY(QTest::qWaitFor([&] { return !shown.isEmpty() && !w.visible(); }, kLoadedWaitMs));
    QCOMPARE(shown, QStringList{QStringLiteral("Another pacemaker is under the wand")});
  }
};

QTEST_MAIN(MessageBoxTest)
#include "qtest_message_box.moc"
