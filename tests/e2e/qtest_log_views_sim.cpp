// A log or recording opened to look at is a view, through the real main window against the
// simulated interface: implant A (family 28) read, programmed and given a pending edit; its
// command log, its ECG recording, its threshold log or the command log of implant B (family 12,
// read and programmed before A came back) viewed; then Program by its button or by the wand's
// key, Patient Info and its PDF, a threshold test, or Interrogate. Oracles: the simulator's
// image of each implant, each command log as this test's reader decodes it, the main window's
// texts and the PDF as pdftotext reads it. Nothing reaches an implant but what its clinician
// chose on a screen that named it, and what the view showed never becomes A's.

#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include "../reports/pdf_layout.h"
#include "app_on_sim.h"
#include "command_log_file.h"
#include "document_bench.h"
#include "reports/ui/report_window.h"
#include "threshold/threshold_run.h"
#include "ecg/ui/ecg_viewer.h"
#include "threshold/ui/threshold_window.h"

using namespace e2e;

namespace {

constexpr int kFamilyA = 28, kSerialA = 4660;
constexpr int kFamilyB = 12, kSerialB = 4321;

enum class Viewed { a_command_log, a_ecg_recording, a_threshold_log, b_command_log };
enum class Next { program_button, program_key, patient_info, threshold_test, interrogate };

const char* name_of(Viewed v) {
  switch (v) {
    case Viewed::a_command_log: return "A's command log";
    case Viewed::a_ecg_recording: return "A's ECG recording";
    case Viewed::a_threshold_log: return "A's threshold log";
    case Viewed::b_command_log: return "B's command log";
  }
  return "";
}
const char* name_of(Next n) {
  switch (n) {
    case Next::program_button: return "Program by its button";
    case Next::program_key: return "Program by the wand's key";
    case Next::patient_info: return "Patient Info and its PDF";
    case Next::threshold_test: return "a threshold test";
    case Next::interrogate: return "Interrogate";
  }
  return "";
}

// What the wand's program key is told while a view is shown.
const std::string kKeyInView =
    "A viewed log is shown, and nothing of it is programmed: the wand's Program key is not "
    "taken. Close the view with Cancel to program the pacemaker in hand.";

int number_in(const QString& text) {
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\d+")).match(text);
  return m.hasMatch() ? m.captured(0).toInt() : -1;
}

// Family 28's basic rate as the implant holds it: 30 + 2 x (element 28 And 0x7F) bpm.
int rate_of_a(const std::vector<int>& image) { return 30 + 2 * (element(image, 28) & 0x7F); }

// The implant `family`, `serial` under the wand, holding `image` (elements 19 on).
bool put_image(AppOnSim& a, int family, int serial, const std::vector<int>& image) {
  std::string hex;
  for (int b : image) hex += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toStdString();
  return control(a.sim(), "swap " + std::to_string(family) + " " + std::to_string(serial) + " " + hex) &&
         sim_image(a.sim()) == image;
}

// Program by its button or by the wand's key, waited for until the simulator has the request.
bool program(AppOnSim& a, bool key) {
  const int before = count_of(a.sim().log_text(), "rx 04");
  if (key)
    control(a.sim(), "key program");
  else
    a.program();
  return QTest::qWaitFor(
      [&] { return count_of(a.sim().log_text(), "rx 04") > before && !a.st().command_running; }, kLoadedWaitMs);
}

// The clinician raises the basic rate by `steps` list steps (as the panel takes a picker's choice).
void edit_rate(AppOnSim& a, int steps) {
  a.st().par.rate_idx += steps;
  a.w().update_screen();
}

}  // namespace

class LogViewsSim : public QObject {
  Q_OBJECT
  DocumentBench bench_;

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }
  void init() { fresh_log_tree(); }

  void aViewNeverBecomesTheImplantInHand_data() {
    QTest::addColumn<int>("viewed");
    QTest::addColumn<int>("next");
    for (Viewed v : {Viewed::a_command_log, Viewed::a_ecg_recording, Viewed::a_threshold_log,
                     Viewed::b_command_log})
      for (Next n : {Next::program_button, Next::program_key, Next::patient_info,
                     Next::threshold_test, Next::interrogate})
        QTest::addRow("%s viewed, then %s", name_of(v), name_of(n)) << int(v) << int(n);
  }
  void aViewNeverBecomesTheImplantInHand() {
    QFETCH(int, viewed);
    QFETCH(int, next);
    const Viewed v = Viewed(viewed);
    const Next n = Next(next);
    AppOnSim a(kFamilyA, kSerialA);
    a.box.answer("save parameters", {2});
    a.box.answer("not been saved", {2});

    // A read: the oldest entry of its log holds this rate.
    QVERIFY(a.started_and_interrogated(kFamilyA));
    QCOMPARE(a.st().serial_no, kSerialA);
    const QString logged_rate_a = a.caption(Ctl::rate_bpm_button);
    const QString log_a = a.st().listed_log_path;
    const QString base_a = log_a.chopped(4);
    // A programmed 10 bpm higher: the implant holds it from now on.
    edit_rate(a, 5);
    QVERIFY(program(a, false));
    const std::vector<int> held_a = sim_image(a.sim());
    QCOMPARE(rate_of_a(held_a), number_in(logged_rate_a) + 10);

    QString picked = log_a;
    QString viewed_rate = logged_rate_a;
    QString whose = QStringLiteral("Viewed command log of K 4660 (the pacemaker in hand)");
    QString log_b;
    int entries_b = 0;
    if (v == Viewed::a_ecg_recording) {
      picked = base_a + QStringLiteral(".mex");
      accept_next_input_box();  // the serial number as the label shows it
      QVERIFY(a.toolbar(15));
      QVERIFY(QTest::qWaitFor([&] { return a.st().ecg_rec_on; }, kLoadedWaitMs));
      QVERIFY(QTest::qWaitFor([&] { return QFileInfo(picked).size() >= 4 * 45; }, kLoadedWaitMs));
      QVERIFY(a.toolbar(15));
      QVERIFY(QTest::qWaitFor([&] { return !a.st().ecg_rec_on && !a.st().command_running; }, kLoadedWaitMs));
      whose = QStringLiteral("Viewed ECG recording of K 4660 (the pacemaker in hand)");
    } else if (v == Viewed::a_threshold_log) {
      // A threshold test of one step, ended: its recording, and A back on its programmed set.
      picked = base_a + QStringLiteral(".thx");
      QVERIFY(a.toolbar(9));
      ThresholdWindow* t = a.app().threshold_window();
      QVERIFY(t);
      t->push(ThrCtl::start_button)->click();
      QVERIFY(QTest::qWaitFor([&] { return QFileInfo(picked).size() >= 2 * 51; }, kLoadedWaitMs));
      t->push(ThrCtl::end_button)->click();
      QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
      QCOMPARE(sim_image(a.sim()), held_a);
      whose = QStringLiteral("Viewed threshold log of K 4660 (the pacemaker in hand)");
    } else if (v == Viewed::b_command_log) {
      // B read and programmed to another rate, then A back under the wand and read again.
      QVERIFY(put_implant(a.sim(), kFamilyB, kSerialB));
      QVERIFY(a.interrogate(kFamilyB, kSerialB));
      viewed_rate = a.caption(Ctl::rate_bpm_button);
      log_b = a.st().listed_log_path;
      edit_rate(a, 2);
      QVERIFY(program(a, false));
      QVERIFY(a.caption(Ctl::rate_bpm_button) != viewed_rate);
      entries_b = int(read_stored_log(log_b).entries.size());
      QCOMPARE(entries_b, 2);
      QVERIFY(put_image(a, kFamilyA, kSerialA, held_a));
      QVERIFY(a.interrogate(kFamilyA, kSerialA));
      picked = log_b;
      whose = QStringLiteral("Viewed command log of 4321 (not the pacemaker in hand)");
    }
    const int entries_a = int(read_stored_log(log_a).entries.size());

    // The clinician's named edit of A, pending: 10 bpm more again.
    edit_rate(a, 5);
    const QString edited_rate = a.caption(Ctl::rate_bpm_button);
    QCOMPARE(number_in(edited_rate), rate_of_a(held_a) + 10);
    QCOMPARE(a.panel()[Ctl::rate_bpm_button].colour, PanelColour::Blue);
    const ParamSet par = a.st().par, pm = a.st().pm;
    const int sent = count_of(a.sim().log_text(), "rx 04");

    // The view: whose log and which entry, the oldest entry's values as they stand, Program off;
    // nothing of A written, nothing sent.
    pick_in_next_file_dialog(picked);
    QVERIFY(a.menu(v == Viewed::a_ecg_recording   ? QStringLiteral("eclog")
                   : v == Viewed::a_threshold_log ? QStringLiteral("thrlog")
                                                  : QStringLiteral("openlog")));
    QVERIFY(QTest::qWaitFor([&] { return a.app().log_view().open; }, kLoadedWaitMs));
    QVERIFY2(a.w().windowTitle().startsWith(whose), qPrintable(a.w().windowTitle()));
    QVERIFY2(a.w().windowTitle().contains(QStringLiteral(" - values of entry 1: Interrogation OK: ")),
             qPrintable(a.w().windowTitle()));
    QVERIFY(a.w().status_panel(1)->text().startsWith(whose));
    QCOMPARE(a.caption(Ctl::rate_bpm_button), viewed_rate);
    QVERIFY(a.panel()[Ctl::rate_bpm_button].colour != PanelColour::Blue);
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    QVERIFY(!a.w().panel()->isEnabled());
    QCOMPARE(a.st().par, par);
    QCOMPARE(a.st().pm, pm);
    QCOMPARE(a.st().serial_no, kSerialA);
    QCOMPARE(a.st().model_id_var, kFamilyA);
    QVERIFY(!a.st().is_log_chosen);
    QCOMPARE(count_of(a.sim().log_text(), "rx 04"), sent);
    QCOMPARE(sim_image(a.sim()), held_a);

    // A is shown again as it was: its edit pending and marked, the title its own.
    auto a_back = [&] {
      QVERIFY(!a.app().log_view().open);
      QVERIFY2(!a.w().windowTitle().startsWith(QStringLiteral("Viewed")), qPrintable(a.w().windowTitle()));
      QVERIFY(!a.w().status_panel(1)->text().startsWith(QStringLiteral("Viewed")));
      QCOMPARE(a.panel()[Ctl::serial_label].caption, QStringLiteral("K 4660"));
    };
    switch (n) {
      case Next::program_button:
      case Next::program_key: {
        const bool key = n == Next::program_key;
        // Asked while the view is shown, Program sends nothing.
        if (key)
          QVERIFY(control(a.sim(), "key program"));
        else
          a.program();
        // The key's box comes after the receive event: waited for, however loaded the machine.
        if (key) QTRY_COMPARE_WITH_TIMEOUT(a.asked(kKeyInView), 1, kLoadedWaitMs);
        QVERIFY(a.settled());
        QCOMPARE(count_of(a.sim().log_text(), "rx 04"), sent);
        QVERIFY(a.app().log_view().open);
        // The key is told why nothing went out; the button is not offered.
        QCOMPARE(a.asked(kKeyInView), key ? 1 : 0);
        // Cancel ends the view; A's edit is still the one pending, and Program sends it to A.
        QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
        a_back();
        QCOMPARE(a.caption(Ctl::rate_bpm_button), edited_rate);
        QCOMPARE(a.panel()[Ctl::rate_bpm_button].colour, PanelColour::Blue);
        QCOMPARE(a.st().par, par);
        QVERIFY(program(a, key));
        QCOMPARE(rate_of_a(sim_image(a.sim())), rate_of_a(held_a) + 10);
        const StoredLog after = read_stored_log(log_a);
        QCOMPARE(int(after.entries.size()), entries_a + 1);
        QVERIFY(after.entries.back().text.startsWith(QStringLiteral("Programming OK:")));
        break;
      }
      case Next::patient_info: {
        QVERIFY(a.menu(QStringLiteral("pinfo")));
        a_back();
        ReportWindow* r = a.app().report_window();
        QVERIFY(r);
        QVERIFY(QTest::qWaitForWindowExposed(r));
        // The report is A's as the implant holds it, and says an edit waits.
        QCOMPARE(number_in(r->text_of("value_cell(4)")), rate_of_a(held_a));
        const QString pdf = bench_.out.path() + QStringLiteral("/%1-%2.pdf").arg(viewed).arg(next);
        bench_.dialog.answers = {pdf};
        QVERIFY(r->on_save_pdf_clicked());
        QVERIFY2(bench_.dialog.proposed.back().contains(QStringLiteral("4660")),
                 qPrintable(bench_.dialog.proposed.back()));
        const QString text = e2e::pdf_text(pdf);
        QVERIFY2(text.contains(QStringLiteral("4660")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("4321")), qPrintable(text));
        const PdfLayout l = pdf_layout(pdf);
        QStringList rate = l.beside(0, QStringLiteral("Rate:"));
        if (rate.isEmpty()) rate = l.beside(0, QStringLiteral("Rate"));
        QCOMPARE(number_in(rate.value(0)), rate_of_a(held_a));
        r->close();
        QCOMPARE(sim_image(a.sim()), held_a);
        break;
      }
      case Next::threshold_test: {
        QVERIFY(a.toolbar(9));
        a_back();
        ThresholdWindow* t = a.app().threshold_window();
        QVERIFY(t);
        // The step reaches A, the implant under the wand and in hand; none is refused.
        t->push(ThrCtl::start_button)->click();
        QVERIFY(QTest::qWaitFor([&] { return in_threshold_test(a.sim()); }, kLoadedWaitMs));
        QCOMPARE(a.asked("another"), 0);
        QCOMPARE(a.st().serial_no, kSerialA);
        t->push(ThrCtl::end_button)->click();
        QVERIFY(QTest::qWaitFor([&] { return !a.app().threshold_window() && !a.st().command_running; }, kLoadedWaitMs));
        QVERIFY(!in_threshold_test(a.sim()));
        QCOMPARE(sim_image(a.sim()), held_a);
        break;
      }
      case Next::interrogate:
        QVERIFY(a.interrogate(kFamilyA, kSerialA));
        a_back();
        QCOMPARE(number_in(a.caption(Ctl::rate_bpm_button)), rate_of_a(held_a));
        QVERIFY(a.panel()[Ctl::rate_bpm_button].colour != PanelColour::Blue);
        QCOMPARE(sim_image(a.sim()), held_a);
        QVERIFY(read_stored_log(log_a).entries.back().text.startsWith(QStringLiteral("Interrogation OK:")));
        break;
    }
    // B's log holds what happened to B and nothing more.
    if (!log_b.isEmpty()) {
      const StoredLog b = read_stored_log(log_b);
      QCOMPARE(int(b.entries.size()), entries_b);
      QCOMPARE(b.serial, kSerialB);
    }
    QCOMPARE(read_stored_log(log_a).serial, kSerialA);
  }
  // A's ECG recording viewed, then a row of the listed log double-clicked: the view shows that
  // entry (its number and text in the title, its values on the panel) and goes on after the
  // recording viewer closed; a row without values has no data to show. Nothing of A changes,
  // nothing is sent; Interrogate gives A back.
  void aRowOfAViewIsShownInTheView() {
    AppOnSim a(kFamilyA, kSerialA);
    a.box.answer("save parameters", {2});
    a.box.answer("No data to show", {1});
    QVERIFY(a.started_and_interrogated(kFamilyA));
    const QString logged_rate = a.caption(Ctl::rate_bpm_button);
    const QString base = a.st().listed_log_path.chopped(4);
    edit_rate(a, 5);
    QVERIFY(program(a, false));
    const QString programmed_rate = a.caption(Ctl::rate_bpm_button);
    QVERIFY(programmed_rate != logged_rate);
    const std::vector<int> held = sim_image(a.sim());
    accept_next_input_box();
    QVERIFY(a.toolbar(15));
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(base + ".mex").size() >= 4 * 45; }, kLoadedWaitMs));
    QVERIFY(a.toolbar(15));
    QVERIFY(QTest::qWaitFor([&] { return !a.st().ecg_rec_on && !a.st().command_running; }, kLoadedWaitMs));
    const ParamSet par = a.st().par, pm = a.st().pm;
    const int sent = count_of(a.sim().log_text(), "rx ");

    pick_in_next_file_dialog(base + ".mex");
    QVERIFY(a.menu(QStringLiteral("eclog")));
    QVERIFY(QTest::qWaitFor([&] { return a.app().log_view().open; }, kLoadedWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(a.w().findChild<EcgViewer*>() != nullptr, kLoadedWaitMs);
    QCOMPARE(a.caption(Ctl::rate_bpm_button), logged_rate);

    // Row 1: the programming, entry 2.
    double_click_row(a, 1);
    QTRY_VERIFY_WITH_TIMEOUT(a.w().windowTitle().contains(QStringLiteral(" - values of entry 2: Programming OK: ")),
                             kLoadedWaitMs);
    QCOMPARE(a.caption(Ctl::rate_bpm_button), programmed_rate);
    QVERIFY(a.panel()[Ctl::rate_bpm_button].colour != PanelColour::Blue);
    QTRY_VERIFY_WITH_TIMEOUT(a.w().findChild<EcgViewer*>() == nullptr, kLoadedWaitMs);
    QVERIFY(a.settled());
    QVERIFY(a.app().log_view().open);  // the viewer's end is not the view's
    // Row 2: the recording's start, no values.
    double_click_row(a, 2);
    QTRY_COMPARE_WITH_TIMEOUT(a.asked("No data to show"), 1, kLoadedWaitMs);
    QVERIFY(a.w().windowTitle().contains(QStringLiteral(" - values of entry 2: ")));
    QCOMPARE(a.st().par, par);
    QCOMPARE(a.st().pm, pm);
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());

    QVERIFY(a.interrogate(kFamilyA, kSerialA));
    QVERIFY(!a.app().log_view().open);
    QCOMPARE(a.caption(Ctl::rate_bpm_button), programmed_rate);
    QCOMPARE(sim_image(a.sim()), held);
    // Only the interrogation went out since the view opened.
    QCOMPARE(count_of(a.sim().log_text(), "rx 04"), 1);
    QVERIFY(count_of(a.sim().log_text(), "rx ") > sent);
  }
  // A row of the implant's own log double-clicked with no view open: the log is viewed with that
  // entry's values, the implant in hand stays as it was. Program by its button or by the wand's
  // key while the view shows sends nothing (the key says why); Cancel gives the implant back, and
  // Program then sends the implant's values with the clinician's edit made before the view, if
  // any, and nothing of the entry.
  void anOwnLogRowIsAView_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("serial");
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("pending");
    for (auto [family, serial] : {std::pair{28, 4660}, std::pair{12, 4321}, std::pair{3, 21234}})
      for (bool key : {false, true})
        for (bool pending : {false, true})
          QTest::addRow("family %d, Program by %s, %s", family, key ? "the wand's key" : "its button",
                        pending ? "an edit pending before" : "no edit pending")
              << family << serial << key << pending;
  }
  void anOwnLogRowIsAView() {
    QFETCH(int, family);
    QFETCH(int, serial);
    QFETCH(bool, key);
    QFETCH(bool, pending);
    AppOnSim a(family, serial);
    a.box.answer("save parameters", {2});
    a.box.answer("not been saved", {2});
    QVERIFY(a.started_and_interrogated(family));
    QCOMPARE(a.st().serial_no, serial);
    const QString logged_rate = a.caption(Ctl::rate_bpm_button);
    const QString log = a.st().listed_log_path;
    // Programmed to another rate: the implant holds it from now on, the log's first entry not.
    edit_rate(a, 3);
    QVERIFY(program(a, false));
    const std::vector<int> held = sim_image(a.sim());
    const QString held_rate = a.caption(Ctl::rate_bpm_button);
    QVERIFY(held_rate != logged_rate);
    const StoredLog before = read_stored_log(log);
    QCOMPARE(int(before.entries.size()), 2);
    const StoredEntry first = before.entries.front();
    QVERIFY(first.text.startsWith(QStringLiteral("Interrogation OK:")));
    const std::size_t n = family == 28 ? 24 : family == 12 ? 15 : 7;  // the image's parameter bytes
    auto params_of = [n](const std::vector<int>& v) { return std::vector<int>(v.begin(), v.begin() + long(std::min(n, v.size()))); };
    QVERIFY(params_of(first.data) != params_of(held));

    if (pending) edit_rate(a, 2);
    const QString shown_rate = a.caption(Ctl::rate_bpm_button);
    QCOMPARE(a.panel()[Ctl::rate_bpm_button].colour, pending ? PanelColour::Blue : PanelColour::Black);
    const ProgramState st = a.st();
    const QString title = a.w().windowTitle();
    const QString status = a.w().status_panel(1)->text();
    const int sent = count_of(a.sim().log_text(), "rx 04");

    // Row 0, the first entry: a view of the log, named whole in the title and the status bar.
    double_click_row(a, 0);
    QVERIFY(QTest::qWaitFor([&] { return a.app().log_view().open; }, kLoadedWaitMs));
    const QString serial_text = a.panel()[Ctl::serial_label].caption.trimmed();
    QCOMPARE(serial_text, (family == 28 ? QStringLiteral("K ") : QString()) + QString::number(serial));
    QString entry = first.text;
    entry.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QString whole = QStringLiteral("Viewed command log of %1 (the pacemaker in hand) - values of entry 1: %2")
                              .arg(serial_text, entry.simplified());
    QCOMPARE(a.w().windowTitle(), whole);
    QCOMPARE(a.w().status_panel(1)->text(), whole + QStringLiteral("; a command gives the pacemaker in hand back"));
    QCOMPARE(a.caption(Ctl::rate_bpm_button), logged_rate);
    QVERIFY(a.panel()[Ctl::rate_bpm_button].colour != PanelColour::Blue);
    QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
    QVERIFY(!a.w().panel()->isEnabled());
    auto implant_as_before = [&] {
      QCOMPARE(a.st().par, st.par);
      QCOMPARE(a.st().pm, st.pm);
      QCOMPARE(a.st().params_changed, st.params_changed);
      QCOMPARE(a.st().serial_no, st.serial_no);
      QCOMPARE(a.st().model_id_var, st.model_id_var);
      QCOMPARE(a.st().sn_hi, st.sn_hi);
      QCOMPARE(a.st().sn_lo, st.sn_lo);
    };
    implant_as_before();

    // Program asked while the view shows: nothing goes out.
    if (key)
      QVERIFY(control(a.sim(), "key program"));
    else
      a.program();
    // The key's box comes after the receive event: waited for, however loaded the machine.
    if (key) QTRY_COMPARE_WITH_TIMEOUT(a.asked(kKeyInView), 1, kLoadedWaitMs);
    QVERIFY(a.settled());
    QCOMPARE(count_of(a.sim().log_text(), "rx 04"), sent);
    QCOMPARE(a.asked(kKeyInView), key ? 1 : 0);
    QVERIFY(a.app().log_view().open);
    QCOMPARE(sim_image(a.sim()), held);

    // Cancel gives the implant in hand back as it was, its edit (if any) still pending.
    QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
    QVERIFY(!a.app().log_view().open);
    QCOMPARE(a.w().windowTitle(), title);
    QCOMPARE(a.w().status_panel(1)->text(), status);
    QCOMPARE(a.caption(Ctl::rate_bpm_button), shown_rate);
    QCOMPARE(a.panel()[Ctl::rate_bpm_button].colour, pending ? PanelColour::Blue : PanelColour::Black);
    implant_as_before();

    // Program: the implant's values and the edit made before, nothing of the entry.
    QVERIFY(program(a, key));
    if (pending) {
      QVERIFY(sim_image(a.sim()) != held);
    } else {
      QCOMPARE(sim_image(a.sim()), held);
    }
    QVERIFY(params_of(sim_image(a.sim())) != params_of(first.data));
    const StoredLog after = read_stored_log(log);
    QCOMPARE(int(after.entries.size()), 3);
    QVERIFY(after.entries.back().text.startsWith(QStringLiteral("Programming OK:")));
    for (const StoredEntry& e : after.entries)
      if (e.text.startsWith(QStringLiteral("Programming OK:"))) QVERIFY(params_of(e.data) != params_of(first.data));
    // Read back, the implant holds what the screen showed before the view.
    QVERIFY(a.interrogate(family, serial));
    QCOMPARE(a.caption(Ctl::rate_bpm_button), shown_rate);
  }
  // A row of the implant's own log double-clicked while its marker stream runs: as for any view,
  // the stream ends first (its end logged in its own log), and the row clicked is the entry shown.
  void anOwnLogRowWhileTheStreamRuns() {
    AppOnSim a(kFamilyA, kSerialA);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(kFamilyA));
    const QString log = a.st().listed_log_path;
    QVERIFY(a.marker(true));
    const std::vector<int> held = sim_image(a.sim());
    double_click_row(a, 0);
    QVERIFY(QTest::qWaitFor([&] { return a.app().log_view().open && !a.st().command_running; }, kLoadedWaitMs));
    QVERIFY(!a.st().marker_on);
    QVERIFY2(a.w().windowTitle().startsWith(
                 QStringLiteral("Viewed command log of K 4660 (the pacemaker in hand) - values of entry 1: Interrogation OK: ")),
             qPrintable(a.w().windowTitle()));
    QCOMPARE(a.app().logs().list.current_row(), 0);
    const StoredLog stored = read_stored_log(log);
    QCOMPARE(stored.texts().size(), 3);
    QVERIFY(stored.entries[1].text.startsWith(QStringLiteral("Marker On OK")));
    QVERIFY(stored.entries[2].text.startsWith(QStringLiteral("Marker Off OK")));
    QTest::mouseClick(a.w().command_button(Ctl::cancel_button), Qt::LeftButton);
    QVERIFY(!a.app().log_view().open);
    QCOMPARE(a.app().logs().list.rows(), 3);
    QCOMPARE(sim_image(a.sim()), held);
  }
  // The program closed while a recording and its log are viewed: it ends as the exit ends it,
  // the view with it.
  void theProgramClosesWithARecordingViewed() {
    AppOnSim a(kFamilyA, kSerialA);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started_and_interrogated(kFamilyA));
    const QString base = a.st().listed_log_path.chopped(4);
    accept_next_input_box();
    QVERIFY(a.toolbar(15));
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(base + ".mex").size() >= 4 * 45; }, kLoadedWaitMs));
    QVERIFY(a.toolbar(15));
    QVERIFY(QTest::qWaitFor([&] { return !a.st().ecg_rec_on && !a.st().command_running; }, kLoadedWaitMs));
    pick_in_next_file_dialog(base + ".mex");
    QVERIFY(a.menu(QStringLiteral("eclog")));
    QVERIFY(QTest::qWaitFor([&] { return a.app().log_view().open; }, kLoadedWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(a.w().findChild<EcgViewer*>() != nullptr, kLoadedWaitMs);
  }
};

QTEST_MAIN(LogViewsSim)
#include "qtest_log_views_sim.moc"
