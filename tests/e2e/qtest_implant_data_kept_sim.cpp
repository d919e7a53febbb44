// A record typed into the Implant Data window and not written, when another implant comes into
// hand, through the real program against the simulated interface: the window's close asks about
// it, naming the implant it was typed for, whichever way the other implant was read (Interrogate,
// the wand's key, Urgent). YES keeps it for that implant (typed in again when its window opens
// while it is in hand), NO lets it go; nothing is written into any implant unasked (the
// simulator's log of the frames it received).

#include <QLineEdit>
#include <QPointer>

#include "app_on_sim.h"
#include "tools/ui/implant_data_window.h"
#include "urgent_checks.h"

namespace {

const QString kTyped = QStringLiteral("Ann Kept");
constexpr const char* kQuestion = "has not been written into that pacemaker.\r\nKeep it for";
// Record write requests (command 4) as the simulator logs them.
const std::string kRecordWrite = "rx 04 ";

enum class ReadBy { interrogate, wand_key, urgent };

ImplantDataWindow* implant_data_window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<ImplantDataWindow*>(w); d && d->isVisible()) return d;
  return nullptr;
}

}  // namespace

Q_DECLARE_METATYPE(ReadBy)

class ImplantDataKept : public QObject {
  Q_OBJECT
  e2e::DataFolder data_;

  static ImplantDataWindow* open_window(e2e::AppOnSim& s) {
    if (!s.menu(QStringLiteral("implant_data_menu"))) return nullptr;
    if (!QTest::qWaitFor([] { return implant_data_window() != nullptr; }, kLoadedWaitMs)) return nullptr;
    return implant_data_window();
  }

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void aTypedRecordIsAskedAboutNamingItsImplant_data() {
    QTest::addColumn<ReadBy>("by");
    QTest::addColumn<int>("answer");  // 1 YES, 2 NO
    for (const auto& [by, name] : {std::pair{ReadBy::interrogate, "Interrogate"},
                                   {ReadBy::wand_key, "the wand key"},
                                   {ReadBy::urgent, "Urgent"}})
      for (const auto& [answer, said] : {std::pair{1, "YES"}, {2, "NO"}})
        QTest::addRow("%s, %s", name, said) << by << answer;
  }

  void aTypedRecordIsAskedAboutNamingItsImplant() {
    QFETCH(ReadBy, by);
    QFETCH(int, answer);
    e2e::AppOnSim s(28, 4660);
    s.box.answer("save parameters", {2});
    QVERIFY(s.started_and_interrogated(28));
    const QString implant =
        s.panel()[Ctl::model_label].caption.trimmed() + " #" + s.panel()[Ctl::serial_label].caption.trimmed();
    QPointer<ImplantDataWindow> w = open_window(s);
    QVERIFY(w);
    w->patient_name_box->setText(kTyped);
    s.box.answer(kQuestion, {answer});
    const int writes = e2e::count_of(s.sim().log_text(), kRecordWrite);

    // Another implant under the wand, read.
    QVERIFY(e2e::put_implant(s.sim(), 16, 4661));
    switch (by) {
      case ReadBy::interrogate:
        QTest::mouseClick(s.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
        break;
      case ReadBy::wand_key: QVERIFY(e2e::control(s.sim(), "key interrogate")); break;
      case ReadBy::urgent: e2e::click(e2e::toolbar_button(s.w(), 12)); break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(s.st().model_code == 16 && s.st().serial_no == 4661 && !s.st().command_running &&
                                 !s.st().urgent_waits && !w,
                             kLoadedWaitMs);
    QVERIFY(s.settled());

    // One question, naming the implant the record was typed for.
    QStringList asked;
    for (const MessageRequest& r : s.box.asked)
      if (r.text.find(kQuestion) != std::string::npos) asked << QString::fromStdString(r.text);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].startsWith(QStringLiteral("Another pacemaker has been read.")), qPrintable(asked[0]));
    QVERIFY2(asked[0].contains(implant), qPrintable(asked[0] + " / " + implant));
    QCOMPARE(e2e::count_of(s.sim().log_text(), kRecordWrite), writes);

    // Not the other implant's: its window opens empty.
    w = open_window(s);
    QVERIFY(w);
    QCOMPARE(w->patient_name_box->text(), QString());
    w->close();
    QTRY_VERIFY_WITH_TIMEOUT(!w, kLoadedWaitMs);

    // The implant it was typed for, read again: YES typed it in again, still unwritten; NO let it go.
    QVERIFY(e2e::put_implant(s.sim(), 28, 4660));
    QVERIFY(s.interrogate(28, 4660));
    w = open_window(s);
    QVERIFY(w);
    QCOMPARE(w->patient_name_box->text(), answer == 1 ? kTyped : QString());
    QCOMPARE(w->typed_unwritten(), answer == 1);
    QCOMPARE(e2e::count_of(s.sim().log_text(), kRecordWrite), writes);
    w->close();
  }

  // A record kept and never typed in again is asked about when the program closes: NO keeps the
  // program open, YES closes it.
  void aKeptRecordIsAskedAboutAtTheClose() {
    e2e::AppOnSim s(28, 4660);
    s.box.answer("save parameters", {2});
    QVERIFY(s.started_and_interrogated(28));
    QPointer<ImplantDataWindow> w = open_window(s);
    QVERIFY(w);
    w->patient_name_box->setText(kTyped);
    s.box.answer(kQuestion, {1});
    QVERIFY(e2e::put_implant(s.sim(), 16, 4661));
    QVERIFY(s.interrogate(16, 4661));
    QTRY_VERIFY_WITH_TIMEOUT(!w, kLoadedWaitMs);

    s.box.answer("lost when the program closes", {2, 1});
    s.w().close();
    QVERIFY(e2e::loop_turns());
    QVERIFY2(s.w().isVisible(), qPrintable(e2e::box_texts(s).join(" | ")));
    s.w().close();
    QTRY_VERIFY_WITH_TIMEOUT(!s.w().isVisible(), kLoadedWaitMs);
    QCOMPARE(s.asked("lost when the program closes"), 2);
  }
};

QTEST_MAIN(ImplantDataKept)
#include "qtest_implant_data_kept_sim.moc"
