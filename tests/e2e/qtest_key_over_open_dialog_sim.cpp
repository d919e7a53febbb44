// The wand's keys pressed while the Open Command Log dialog is open, and a log then chosen: the
// key's command waits until the dialog has gone and acts on the implant in hand (Program sends
// the set the clinician had on the screen when the key was pressed, Interrogate reads it), and
// the chosen log is then shown as a view, not left at once. Oracles: the frames the simulator received and its image of
// the implant, the command logs as this test's own reader reads them.

#include <QFileDialog>

#include "app_on_sim.h"
#include "command_log_file.h"
#include "picker_steps.h"

using namespace e2e;

namespace {

constexpr int kFamily = 28;
constexpr int kInHand = 4660;
constexpr int kOther = 4661;
// A rate the clinician picks: 62 bpm, index 16 (the plus families' rate is 30 + 2 x index, in
// the low seven bits of element 28).
constexpr int kRateIdx = 16;

// Answers the open dialog: once it shows, the wand's `key` is pressed; once the program has
// taken the key's frame and a few stream frames after it, `path` is chosen.
class KeyThenChoice {
 public:
  KeyThenChoice(AppOnSim& a, std::string key, QString path) : a_(a), key_(std::move(key)), path_(std::move(path)) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start();
  }
  bool chosen() const { return step_ == 3; }
  // Whether the dialog stood open while the key's frame came in.
  bool dialog_held_the_key = false;

 private:
  void tick() {
    auto* d = qobject_cast<QFileDialog*>(blocking::top());
    switch (step_) {
      case 0:
        if (!d || !d->isVisible()) return;
        logged_ = count_of(a_.sim().log_text(), "control: key " + key_);
        a_.sim().command("key " + key_);
        step_ = 1;
        return;
      case 1:
        if (count_of(a_.sim().log_text(), "control: key " + key_) <= logged_) return;
        mark_ = a_.taken_mark();
        step_ = 2;
        return;
      case 2:
        if (a_.frames_taken_since(mark_) < 6) return;
        dialog_held_the_key = d && d->isVisible();
        if (!d) return;
        d->selectFile(path_);
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path_);
        static_cast<QDialog*>(d)->accept();
        step_ = 3;
        timer_.stop();
        return;
      default:
        return;
    }
  }

  AppOnSim& a_;
  std::string key_;
  QString path_;
  QTimer timer_;
  int step_ = 0;
  int logged_ = 0;
  std::size_t mark_ = 0;
};

int rate_idx_in(const std::vector<int>& image) { return element(image, 28) & 0x7F; }

}  // namespace

class KeyOverOpenDialogSim : public QObject {
  Q_OBJECT

 private slots:
  void keyPressedWhileTheDialogIsOpen_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("own_log");
    QTest::newRow("Program, the implant in hand's own log") << "program" << true;
    QTest::newRow("Program, another implant's log") << "program" << false;
    QTest::newRow("Interrogate, another implant's log") << "interrogate" << false;
  }
  void keyPressedWhileTheDialogIsOpen() {
    QFETCH(QString, key);
    QFETCH(bool, own_log);
    const bool program = key == u"program";
    DataFolder data;
    QVERIFY(data.valid());
    AppOnSim a(kFamily, kOther);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(kFamily, kOther));
    const QString other_log = a.st().listed_log_path;
    QVERIFY(put_implant(a.sim(), kFamily, kInHand));
    QVERIFY(a.interrogate(kFamily, kInHand));
    QTRY_VERIFY_WITH_TIMEOUT(a.w().command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
    const QString own = a.st().listed_log_path;
    const QString chosen = own_log ? own : other_log;
    const std::vector<int> read = sim_image(a.sim());
    QVERIFY(rate_idx_in(read) != kRateIdx);

    // For Program, the clinician has picked 62 bpm: Program would send it.
    if (program) {
      QVERIFY(choose_where(a, Ctl::rate_bpm_button, pickers::PickerKind::Frt,
                           [](const QString& c) { return c.trimmed().startsWith(QStringLiteral("62")); }) ||
              choose_where(a, Ctl::rate_bpm_button, pickers::PickerKind::Frtms,
                           [](const QString& c) { return c.trimmed().startsWith(QStringLiteral("62")); }));
      QTRY_COMPARE_WITH_TIMEOUT(a.st().params_changed, 1, kLoadedWaitMs);
    }
    const int entries_before = int(read_stored_log(own).entries.size());
    const std::size_t log_mark = a.sim().log_text().size();
    const std::string request = program ? "04" : "01";

    KeyThenChoice hand(a, key.toStdString(), chosen);
    QVERIFY(a.menu(QStringLiteral("openlog")));
    QTRY_VERIFY_WITH_TIMEOUT(hand.chosen(), kLoadedWaitMs);
    QVERIFY(hand.dialog_held_the_key);
    // Nothing went out while the dialog was open; once it had gone, the key's one request.
    QTRY_COMPARE_WITH_TIMEOUT(received_since(a.sim(), log_mark, request), 1, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(a.app().log_view().open && !a.st().command_running, kLoadedWaitMs);
    QVERIFY(a.settled());
    QCOMPARE(received_since(a.sim(), log_mark, request), 1);
    QCOMPARE(received_since(a.sim(), log_mark, program ? "01" : "04"), 0);

    // The implant in hand took the set the clinician had on the screen (or, read, holds its own).
    const std::vector<int> held = sim_image(a.sim());
    QCOMPARE(rate_idx_in(held), program ? kRateIdx : rate_idx_in(read));
    for (int e = 19; e <= 43; ++e)
      if (e != 28) QCOMPARE(element(held, e), element(read, e));
    QCOMPARE(a.st().serial_no, kInHand);
    QCOMPARE(a.st().params_changed, 0);
    // Its entry, with the image it sent or read, in its own log.
    const StoredLog log = read_stored_log(own);
    QCOMPARE(int(log.entries.size()), entries_before + 1);
    QCOMPARE(log.entries.back().kind, program ? 2 : 1);
    for (int e = 19; e <= 43; ++e) QCOMPARE(log.entries.back().data[std::size_t(e - 19)], element(held, e));

    // The chosen log stands as a view, listing every entry it holds.
    QCOMPARE(a.app().log_view().serial, own_log ? kInHand : kOther);
    QCOMPARE(a.app().logs().list.rows(), int(read_stored_log(chosen).entries.size()));
    QVERIFY(a.box.asked.empty());
  }
};

QTEST_MAIN(KeyOverOpenDialogSim)
#include "qtest_key_over_open_dialog_sim.moc"
