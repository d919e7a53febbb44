// The sequences a clinic runs, as one table: a state that outlives the command that made it,
// crossed with what the clinician does next, through the whole application on the simulated
// interface. Each row asserts what applies of: the simulator's image of each implant (what went
// out is what was chosen and shown, nothing of another implant), each implant's command log as
// the test's own reader decodes it, the main window's texts and the report and its PDF as
// pdftotext reads them.
//
// States: an edit waiting for Program; a programming whose reply was lost after the implant
// acted (outcome unknown); the marker channel on; an ECG recording running; the threshold, the
// statistics (after a read), the temporary pacing and the report (patient name typed) windows
// open; the MRI flag set.
// Next: another implant under the wand (another family with the same serial, by the button and
// by the wand's key; the same family with another serial), then Program and the report of that
// implant; Interrogate of the same implant; Program; the report (window and PDF).
//
// Cells left out, and why:
// - A threshold test running: its crossings (each way it ends, the interface gone, another
//   implant read by the Models menu) are the threshold and implant-change programs' tables.
// - The clock window and the reset confirmation x the next command: not run here; their lost
//   replies are rows of the unknown-outcome table.
// - A threshold test as the next step: it starts from the threshold window, whose crossing with
//   another implant is a row here; its images are the threshold programs' oracle.
// - Open question boxes of pickers and the Record ECG serial box x the wand's key, and Escape on
//   every box: the picker-box, panel-box and ECG-recording programs run those crossings row by
//   row; repeated here they would add time and no new fault.
// - An Auto Measure choice: the panel-box program crosses each switch's box (OK, Escape, the
//   close button) with Program, Cancel and another implant; its dual-chamber choice needs an
//   image of its own set up first.
// - Windows x Program of the same implant: Program changes nothing a window of the same implant
//   shows but the values, which the report rows check.

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "../reports/pdf_layout.h"
#include "app_on_sim.h"
#include "command_log_entries.h"
#include "command_log_file.h"
#include "picker_steps.h"
#include "reports/report_window_logic.h"
#include "reports/ui/report_window.h"
#include "document_bench.h"
#include "stats/ui/fstat_n_window.h"
#include "threshold/ui/threshold_window.h"
#include "tools/ui/temp_pacing_window.h"

using namespace e2e;

namespace {

constexpr int kFirstFamily = 28;  // dual-chamber plus: every state below applies to it
constexpr int kSerial = 4660;
constexpr int kMriElement = 38;  // the first family's MRI Safe bit: 6

// The basic rate as the implant holds it: bpm = base + 2 x (element And mask).
int implant_rate(const std::vector<int>& image, int family) {
  return family == 25 ? 32 + 2 * (element(image, 25) & 0xFF) : 30 + 2 * (element(image, 28) & 0x7F);
}

int number_in(const QString& text) {
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\d+")).match(text);
  return m.hasMatch() ? m.captured(0).toInt() : -1;
}

enum class Held {
  pending_edit,
  unknown_outcome,
  marker_on,
  recording,
  threshold_window,
  stats_read,
  temp_window,
  report_typed,
  mri_flag,
};
constexpr Held kEveryState[] = {Held::pending_edit,     Held::unknown_outcome, Held::marker_on,
                                Held::recording,        Held::threshold_window, Held::stats_read,
                                Held::temp_window,      Held::report_typed,    Held::mri_flag};
const char* name_of(Held h) {
  switch (h) {
    case Held::pending_edit: return "edit pending";
    case Held::unknown_outcome: return "programming outcome unknown";
    case Held::marker_on: return "marker on";
    case Held::recording: return "ECG recording";
    case Held::threshold_window: return "threshold window";
    case Held::stats_read: return "statistics read";
    case Held::temp_window: return "temporary pacing window";
    case Held::report_typed: return "report typed in";
    case Held::mri_flag: return "MRI flag";
  }
  return "";
}

const QString kTypedName = QStringLiteral("Ada Lovelace");

// One clinic: the application on its simulator with the first implant read, and the documents'
// folder.
class Clinic {
 public:
  Clinic() : a(kFirstFamily, kSerial) {
    a.box.answer("save parameters", {2});
    a.box.answer("not been saved", {2});
    a.box.answer("No whole answer came back", {2});
  }
  // Start-up and the first implant read: its image and its log as they were then.
  bool ready() {
    if (!a.started_and_interrogated(kFirstFamily)) return false;
    read_image = sim_image(a.sim());
    log = a.st().listed_log_path;
    return !read_image.empty();
  }

  // The clinician raises the basic rate by 10 bpm (as the panel takes a picker's choice).
  bool edit_rate() {
    const int shown = number_in(a.caption(Ctl::rate_bpm_button));
    a.st().par.rate_idx += 5;
    a.w().update_screen();
    return number_in(a.caption(Ctl::rate_bpm_button)) == shown + 10 && a.st().params_changed != 0;
  }

  // Brings the state about; the first implant's image and log after it are kept.
  bool hold(Held h) {
    switch (h) {
      case Held::pending_edit:
        if (!edit_rate()) return false;
        break;
      case Held::unknown_outcome: {
        if (!edit_rate() || !control(a.sim(), "drop-reply")) return false;
        a.program();
        if (!QTest::qWaitFor([&] { return a.asked("No whole answer came back") == 1 && !a.st().command_running; },
                             kLoadedWaitMs))
          return false;
        if (!a.st().implant_unconfirmed) return false;
        break;
      }
      case Held::marker_on:
        if (!a.marker(true)) return false;
        break;
      case Held::recording:
        accept_next_input_box();
        if (!a.toolbar(15) || !QTest::qWaitFor([&] { return a.st().ecg_rec_on; }, kLoadedWaitMs)) return false;
        mex_ = a.st().listed_log_path.chopped(4) + QStringLiteral(".mex");
        if (!QTest::qWaitFor([&] { return file_bytes(mex_).size() >= 4 * 45; }, kLoadedWaitMs)) return false;
        break;
      case Held::threshold_window:
        if (!a.toolbar(9) || !a.app().threshold_window()) return false;
        break;
      case Held::stats_read: {
        if (!a.toolbar(6) || !QTest::qWaitFor([&] { return a.app().stats_window_open(); }, kLoadedWaitMs))
          return false;
        auto* stats = qobject_cast<FstatNWindow*>(a.app().stats_window());
        if (!stats) return false;
        QTest::mouseClick(stats->read_button(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return !(static_cast<StatCounts_N&>(a.st()) == StatCounts_N{}); }, kLoadedWaitMs))
          return false;
        break;
      }
      case Held::temp_window:
        a.app().open_temp_pacing();
        if (!a.app().temp_pacing_window() || !QTest::qWaitForWindowExposed(a.app().temp_pacing_window()))
          return false;
        break;
      case Held::report_typed: {
        a.app().open_report();
        ReportWindow* r = a.app().report_window();
        auto* name = r ? r->findChild<QLineEdit*>(QStringLiteral("patient_name_line")) : nullptr;
        if (!name) return false;
        name->setText(kTypedName);
        break;
      }
      case Held::mri_flag:
        if (!a.menu(QStringLiteral("MRI")) || a.st().par.mri_on != -1) return false;
        break;
    }
    held_image = sim_image(a.sim());
    logged = int(read_stored_log(log).entries.size());
    return !held_image.empty();
  }

  // Interrogate by the button or by the wand's key, waited for until `family`, `serial` is in
  // hand and no command runs.
  bool read(int family, int serial, bool by_key) {
    if (!by_key) return a.interrogate(family, serial);
    a.sim().command("key interrogate");
    return QTest::qWaitFor(
        [&] { return a.st().model_code == family && a.st().serial_no == serial && !a.st().command_running; },
        kLoadedWaitMs);
  }

  // The report of the implant in hand: its rate cell, its notice (empty when hidden) and the
  // first page of its PDF.
  struct Report {
    int rate = -1;
    QString notice, pdf;
    int pdf_rate = -1;  // the rate printed beside its caption on the first page
    bool ok = false;
  };
  Report report(ScriptedSaveDialog& dialog, const QString& pdf) {
    Report out;
    a.app().open_report();
    ReportWindow* r = a.app().report_window();
    if (!r || !QTest::qWaitForWindowExposed(r)) return out;
    out.rate = number_in(r->text_of("value_cell(4)"));
    const auto* notice = r->findChild<QLabel*>(QStringLiteral("implant_values_notice"));
    if (notice && notice->isVisible()) out.notice = notice->text();
    dialog.answers = {pdf};
    out.ok = r->on_save_pdf_clicked();
    const PdfLayout l = pdf_layout(pdf);
    out.pdf = l.page_text(0).simplified();
    // The older families' table captions its cells with a colon; the window copy as the window.
    QStringList rate = l.beside(0, QStringLiteral("Rate:"));
    if (rate.isEmpty()) rate = l.beside(0, QStringLiteral("Rate"));
    out.pdf_rate = number_in(rate.value(0));
    r->close();
    return out;
  }

  AppOnSim a;
  std::vector<int> read_image, held_image;
  QString log;     // the first implant's command log
  int logged = 0;  // its entries once the state was brought about
  QString mex_;
};

// The entry texts of a command log (without their date and time), after the first `from`.
QStringList entries_after(const QString& path, int from) {
  return read_command_log(path, read_stored_log(path).entry_len).texts.mid(from);
}

// What one Program writes into the log: the marker channel paused around it while it is on.
QStringList programming_entries(bool marker_on, bool mri) {
  const QString done = mri ? QStringLiteral("Programming OK(MRI Safe)") : QStringLiteral("Programming OK");
  if (!marker_on) return {done};
  return {QStringLiteral("Marker Off OK"), done, QStringLiteral("Marker On OK")};
}

}  // namespace

class ClinicSequences : public QObject {
  Q_OBJECT
  e2e::DocumentBench bench_;

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }
  void init() { e2e::fresh_log_tree(); }

  // A state of the first implant, then another implant under the wand read by the button or
  // the wand's key, then Program and the report of that implant: what the second implant
  // holds, shows, logs and prints owes nothing to the first.
  void aStateEndsWithItsImplant_data() {
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("serial");
    QTest::addColumn<bool>("by_key");
    for (Held h : kEveryState) {
      QTest::addRow("%s, then family 25 with the same serial by the button", name_of(h))
          << int(h) << 25 << kSerial << false;
      QTest::addRow("%s, then family 25 with the same serial by the wand key", name_of(h))
          << int(h) << 25 << kSerial << true;
      QTest::addRow("%s, then another family-28 implant by the wand key", name_of(h))
          << int(h) << kFirstFamily << kSerial + 1 << true;
    }
  }
  void aStateEndsWithItsImplant() {
    QFETCH(int, held);
    QFETCH(int, family);
    QFETCH(int, serial);
    QFETCH(bool, by_key);
    const Held h = Held(held);
    Clinic c;
    AppOnSim& a = c.a;
    QVERIFY(c.ready());
    QVERIFY(c.hold(h));
    const QString& first_log = c.log;
    const int first_entries = c.logged;

    // Family 25 with its rate response's ARC off, which its power-on mode would have the
    // screen clear by itself (a change of its own, marked as one).
    QVERIFY(put_implant(a.sim(), family, serial, family == 25 ? std::vector<Bits>{{21, 0xBF, 0}} : std::vector<Bits>{}));
    const std::vector<int> second = sim_image(a.sim());
    QVERIFY(c.read(family, serial, by_key));
    QVERIFY(a.settled());  // stream pairs and late closings of the first implant's windows

    // Nothing of the first implant is in hand, shown or open.
    QCOMPARE(sim_image(a.sim()), second);
    QCOMPARE(a.st().params_changed, 0);
    QVERIFY(!a.st().implant_unconfirmed);
    QCOMPARE(a.st().par.mri_on, 0);
    QVERIFY(!a.st().ecg_rec_on);
    QVERIFY2(!a.w().windowTitle().contains(QLatin1Char('*')), qPrintable(a.w().windowTitle()));
    QCOMPARE(number_in(a.caption(Ctl::rate_bpm_button)), implant_rate(second, family));
    QVERIFY(!a.app().report_window());
    QVERIFY(!a.app().stats_window_open());
    QVERIFY(static_cast<StatCounts_N&>(a.st()) == StatCounts_N{});
    QVERIFY(!a.app().threshold_window());
    QVERIFY(!a.app().temp_pacing_window());
    QVERIFY(!a.app().message_box_window().visible());

    // Each implant's log: the first one's header and nothing of the second's reading in it; the
    // second's has its own header and names nothing of the first's state.
    const QString second_log = a.st().listed_log_path;
    QVERIFY(second_log != first_log);
    const StoredLog one = read_stored_log(first_log), two = read_stored_log(second_log);
    QCOMPARE(one.serial, kSerial);
    QCOMPARE(one.id_byte, kFirstFamily);
    QCOMPARE(two.serial, serial);
    QCOMPARE(one.stray, 0);
    QCOMPARE(two.stray, 0);
    const QStringList after_one = entries_after(first_log, first_entries);
    for (const QString& t : after_one)
      QVERIFY2(!t.contains(QStringLiteral("Interrogat")), qPrintable(after_one.join(u'|')));
    // The second's log: its reading, and the marker channel taken up again for it when it was
    // on (its end is in the first's log).
    const QStringList two_texts = entries_after(second_log, 0);
    QStringList expected{QStringLiteral("Interrogation OK")};
    if (h == Held::marker_on) {
      expected << QStringLiteral("Marker On OK");
      QVERIFY2(after_one.contains(QStringLiteral("Marker Off OK")), qPrintable(after_one.join(u'|')));
    }
    QCOMPARE(two_texts, expected);

    // The first implant's recording ends with it: no more records, none for the second.
    if (h == Held::recording) {
      const qint64 size = file_bytes(c.mex_).size();
      QVERIFY(a.frames_taken(10));
      QCOMPARE(file_bytes(c.mex_).size(), size);
      QVERIFY(!QFileInfo::exists(a.st().listed_log_path.chopped(4) + QStringLiteral(".mex")));
    }

    // Program sends the second implant back what it holds, and its log names the outcome.
    QVERIFY(program(a));
    QCOMPARE(sim_image(a.sim()), second);
    const QStringList programmed = entries_after(second_log, int(two_texts.size()));
    QCOMPARE(programmed, programming_entries(h == Held::marker_on, false));

    // The report and its PDF: the second implant's rate, no notice, nothing typed for the first.
    const Clinic::Report r =
        c.report(bench_.dialog, bench_.out.path() + QStringLiteral("/%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag()).size()));
    QVERIFY(r.ok);
    QCOMPARE(r.rate, implant_rate(second, family));
    QCOMPARE(r.notice, QString());
    QCOMPARE(r.pdf_rate, implant_rate(second, family));
    QVERIFY(!r.pdf.contains(kTypedName));
    QVERIFY(!r.pdf.contains(QStringLiteral("not confirmed")));
  }

  // A state of the implant in hand, then Interrogate, Program or the report of the same implant.
  void aStateThenTheSameImplant_data() {
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("next");
    for (const char* next : {"interrogate", "program", "report"}) {
      QTest::addRow("edit pending, then %s", next) << int(Held::pending_edit) << next;
      QTest::addRow("programming outcome unknown, then %s", next) << int(Held::unknown_outcome) << next;
      QTest::addRow("MRI flag, then %s", next) << int(Held::mri_flag) << next;
    }
    QTest::newRow("statistics read, then interrogate") << int(Held::stats_read) << "interrogate";
    QTest::newRow("report typed in, then interrogate") << int(Held::report_typed) << "interrogate";
    QTest::newRow("marker on, then program") << int(Held::marker_on) << "program";
  }
  void aStateThenTheSameImplant() {
    QFETCH(int, held);
    QFETCH(QString, next);
    const Held h = Held(held);
    Clinic c;
    AppOnSim& a = c.a;
    QVERIFY(c.ready());
    QVERIFY(c.hold(h));
    const int read_rate = implant_rate(c.read_image, kFirstFamily);
    const QString& log = c.log;
    const int entries = c.logged;
    // What the implant holds now; what the panel shows (the clinician's choice).
    const int held_rate = implant_rate(c.held_image, kFirstFamily);
    const int shown_rate = number_in(a.caption(Ctl::rate_bpm_button));
    const bool edited = h == Held::pending_edit || h == Held::unknown_outcome;
    QCOMPARE(held_rate, h == Held::unknown_outcome ? read_rate + 10 : read_rate);
    QCOMPARE(shown_rate, edited ? read_rate + 10 : read_rate);

    if (next == QLatin1String("interrogate")) {
      QVERIFY(a.interrogate(kFirstFamily, kSerial));
      // The implant's values, confirmed; what was pending or flagged is gone; nothing was sent.
      QCOMPARE(sim_image(a.sim()), c.held_image);
      QCOMPARE(number_in(a.caption(Ctl::rate_bpm_button)), held_rate);
      QCOMPARE(a.st().params_changed, 0);
      QVERIFY(!a.st().implant_unconfirmed);
      QCOMPARE(a.st().par.mri_on, 0);
      QVERIFY(!a.w().windowTitle().contains(QLatin1Char('*')));
      const QStringList logged = entries_after(log, entries);
      QVERIFY2(logged.size() == 1 && !logged[0].contains(QStringLiteral("MRI")), qPrintable(logged.join(u'|')));
      if (h == Held::report_typed) {
        // The report of the same implant stays, with what was typed.
        ReportWindow* r = a.app().report_window();
        QVERIFY(r);
        QCOMPARE(r->text_of("patient_name_line"), kTypedName);
        QCOMPARE(number_in(r->text_of("value_cell(4)")), held_rate);
        r->close();
      }
      return;
    }

    if (next == QLatin1String("program") && h == Held::unknown_outcome) {
      // Values not confirmed: Program is not offered until an interrogation, the title says so,
      // and nothing goes out.
      QVERIFY(!a.w().command_button(Ctl::program_button)->isEnabled());
      QVERIFY(a.w().windowTitle().endsWith(QStringLiteral(" - values not confirmed, Interrogate")));
      QVERIFY(a.w().command_button(Ctl::interrogate_button)->isEnabled());
      const int sent = count_of(a.sim().log_text(), "rx 04");
      a.program();
      QVERIFY(a.settled());
      QCOMPARE(count_of(a.sim().log_text(), "rx 04"), sent);
      QCOMPARE(sim_image(a.sim()), c.held_image);
      return;
    }
    if (next == QLatin1String("program")) {
      QVERIFY(program(a));
      // The implant holds what the panel showed, confirmed, and the log names it.
      const std::vector<int> image = sim_image(a.sim());
      QCOMPARE(implant_rate(image, kFirstFamily), shown_rate);
      QCOMPARE(number_in(a.caption(Ctl::rate_bpm_button)), shown_rate);
      QCOMPARE(a.st().params_changed, 0);
      QVERIFY(!a.st().implant_unconfirmed);
      QVERIFY(!a.w().windowTitle().contains(QLatin1Char('*')));
      const bool mri = h == Held::mri_flag;
      QCOMPARE(bool(element(image, kMriElement) & 0x40), mri);
      if (h == Held::marker_on) QTRY_VERIFY_WITH_TIMEOUT(a.st().marker_on, kLoadedWaitMs);
      const QStringList logged = entries_after(log, entries);
      QCOMPARE(logged, programming_entries(h == Held::marker_on, mri));
      return;
    }

    // The report: what the implant is known to hold, with the notice that says why the panel's
    // edit is not there or that the values are not confirmed.
    const Clinic::Report r = c.report(bench_.dialog, bench_.out.path() + QStringLiteral("/same%1.pdf").arg(held));
    QVERIFY(r.ok);
    QCOMPARE(r.rate, read_rate);
    // The MRI flag is an edit waiting for Program like any other.
    const QString said = h == Held::unknown_outcome ? implant_values_notice(true, false)
                                                    : implant_values_notice(false, true);
    QCOMPARE(r.notice, said);
    QCOMPARE(r.pdf_rate, read_rate);
    if (!said.isEmpty()) QVERIFY2(r.pdf.contains(said.simplified()), qPrintable(r.pdf));
    // Nothing went out for the report.
    QCOMPARE(sim_image(a.sim()), c.held_image);
  }
};

QTEST_MAIN(ClinicSequences)
#include "qtest_clinic_sequences_sim.moc"
