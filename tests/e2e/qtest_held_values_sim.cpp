// What the panel says and what Program sends are what the implant holds: the polarity buttons
// of the older two-chamber families say what each bit means, a read followed by Program with no
// edit sends the image back byte for byte, and an implant that names itself with a byte no
// family takes leaves nothing of the one before in the log list or the information panel.

#include <map>

#include <QLabel>
#include <QTableView>
#include <QTest>

#include "../reports/pdf_layout.h"
#include "app_on_sim.h"
#include "document_bench.h"
#include "picker_steps.h"
#include "reports/ui/report_window.h"

using namespace e2e;

namespace {

// A clear polarity bit is bipolar, a set one unipolar (the image layout of every family).
QString polarity_caption(int button, int family, bool set) {
  const QString kind = set ? QStringLiteral("Uni") : QStringLiteral("Bi");
  if (family == 6) return kind;
  if (button == int(Ctl::atrial_polarity_button)) return QStringLiteral("A ") + kind;
  if (button == int(Ctl::ventricular_polarity_button)) return QStringLiteral("V ") + kind;
  return QStringLiteral("Sens ") + kind;
}

// Every byte of the image as hex, for a message.
QString hex(const std::vector<int>& image) {
  QStringList out;
  for (int b : image) out << QStringLiteral("%1").arg(b, 2, 16, QChar('0')).toUpper();
  return out.join(u' ');
}

// The rows the real window's log list shows.
int listed_rows(AppOnSim& a) {
  auto* grid = a.w().findChild<QTableView*>();
  return grid && grid->model() ? grid->model()->rowCount() : -1;
}

QString info_text(AppOnSim& a) {
  auto* info = a.w().findChild<QLabel*>(QStringLiteral("implant_info_label"));
  return info ? info->text() : QStringLiteral("(no information panel)");
}

}  // namespace

class HeldValuesSim : public QObject {
  Q_OBJECT

  DocumentBench bench_;

 private slots:
  void initTestCase() { QVERIFY(bench_.valid()); }
  void init() { fresh_log_tree(); }

  // Element 24 bit 7 atrial, bit 6 ventricular pacing polarity, element 25 bit 7 sensing; family
  // 8 holds one pacing polarity in both bits of element 24, family 6 only the ventricular one.
  // Each bit read clear and set: the caption names its meaning, a click names the other one, and
  // Program sends the bit that caption names; the report's page says the same.
  void polarityCaptionsSayWhatTheBitMeans_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("button");  // Ctl
    QTest::addColumn<int>("el");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("set");
    for (bool set : {false, true}) {
      const char* held = set ? "set" : "clear";
      // Family 10 comes up in VDD, where the atrial polarity is not shown.
      for (int f : {5, 7, 10}) {
        if (f != 10)
          QTest::addRow("family %d atrial, bit %s", f, held) << f << int(Ctl::atrial_polarity_button) << 24 << 0x80 << set;
        QTest::addRow("family %d ventricular, bit %s", f, held) << f << int(Ctl::ventricular_polarity_button) << 24 << 0x40 << set;
        QTest::addRow("family %d sensing, bit %s", f, held) << f << int(Ctl::sensing_polarity_button) << 25 << 0x80 << set;
      }
      QTest::addRow("family 8 ventricular, bits %s", held) << 8 << int(Ctl::ventricular_polarity_button) << 24 << 0xC0 << set;
      QTest::addRow("family 8 atrial, bits %s", held) << 8 << int(Ctl::atrial_polarity_button) << 24 << 0xC0 << set;
      QTest::addRow("family 8 sensing, bit %s", held) << 8 << int(Ctl::sensing_polarity_button) << 25 << 0x80 << set;
      QTest::addRow("family 6 ventricular, bit %s", held) << 6 << int(Ctl::ventricular_polarity_button) << 24 << 0x40 << set;
    }
  }
  void polarityCaptionsSayWhatTheBitMeans() {
    QFETCH(int, family);
    QFETCH(int, button);
    QFETCH(int, el);
    QFETCH(int, bits);
    QFETCH(bool, set);
    const int serial = family == 10 ? 41500 : 4600 + family;
    AppOnSim a(family, serial);
    QVERIFY(a.started());
    QVERIFY(put(a, el, 255 - bits, set ? bits : 0));
    QVERIFY(a.interrogate(family, serial));
    QVERIFY(a.w().panel()->button(Ctl(button))->isVisible());
    QCOMPARE(a.caption(Ctl(button)).trimmed(), polarity_caption(button, family, set));
    QCOMPARE(a.st().params_changed, 0);

    QTest::mouseClick(a.w().panel()->button(Ctl(button)), Qt::LeftButton);
    const QString chosen = polarity_caption(button, family, !set);
    QTRY_COMPARE_WITH_TIMEOUT(a.caption(Ctl(button)).trimmed(), chosen, kLoadedWaitMs);
    QVERIFY(program(a));
    QCOMPARE(element(sim_image(a.sim()), el) & bits, set ? 0 : bits);
    QVERIFY(control(a.sim(), "key interrogate"));
    QTRY_VERIFY_WITH_TIMEOUT(!a.st().command_running, kLoadedWaitMs);
    QCOMPARE(a.caption(Ctl(button)).trimmed(), chosen);
    QCOMPARE(a.st().params_changed, 0);

    // Family 6's bare "Bi" and "Uni" name no chamber to look for on the page.
    if (family == 6) return;
    a.app().open_report();
    ReportWindow* r = a.app().report_window();
    QVERIFY(r && r->isVisible());
    const QString pdf = bench_.out.path() + QStringLiteral("/polarity-%1-%2-%3.pdf").arg(family).arg(button).arg(set);
    bench_.dialog.answers = {pdf};
    QVERIFY(r->on_save_pdf_clicked());
    const QString page = pdf_layout(pdf).page_text(0).simplified();
    QVERIFY2(page.contains(chosen), qPrintable(page));
    QVERIFY2(!page.contains(polarity_caption(button, family, set)), qPrintable(page));
    r->close();
  }

  // Family 8 sends its one pacing polarity in both bits of element 24. An implant whose A bit was
  // set apart from its V bit (from outside) is shown with the A polarity Program will send (the
  // V one), blue, named in the title, the V polarity black; Program sends both bits from the V
  // polarity, and then the A polarity is black. The same bits alike: nothing waits.
  void family8AtrialPolarityShowsWhatProgramSends_data() {
    QTest::addColumn<int>("held");  // element 24's bits 7 and 6
    QTest::newRow("A unipolar apart, V bipolar") << 0x80;
    QTest::newRow("A bipolar apart, V unipolar") << 0x40;
    QTest::newRow("both bipolar") << 0x00;
    QTest::newRow("both unipolar") << 0xC0;
  }
  void family8AtrialPolarityShowsWhatProgramSends() {
    QFETCH(int, held);
    AppOnSim a(8, 4608);
    // The real button's ink.
    const auto ink = [&a](Ctl c) {
      const PanelColour k = a.w().panel()->button(c)->foreColour();
      return k == PanelColour::Black ? QStringLiteral("black") : k == PanelColour::Blue ? QStringLiteral("blue") : QStringLiteral("other");
    };
    QVERIFY(a.started());
    QVERIFY(put(a, 24, 0x3F, held));
    QVERIFY(a.interrogate(8, 4608));
    QVERIFY(a.w().panel()->button(Ctl::atrial_polarity_button)->isVisible());
    const bool v_uni = held & 0x40, apart = bool(held & 0x80) != v_uni;
    const QString sent = v_uni ? QStringLiteral("Uni") : QStringLiteral("Bi");
    QCOMPARE(a.caption(Ctl::ventricular_polarity_button).trimmed(), QStringLiteral("V ") + sent);
    QCOMPARE(ink(Ctl::ventricular_polarity_button), QStringLiteral("black"));
    QCOMPARE(a.caption(Ctl::atrial_polarity_button).trimmed(), QStringLiteral("A ") + sent);
    QCOMPARE(ink(Ctl::atrial_polarity_button), apart ? QStringLiteral("blue") : QStringLiteral("black"));
    QCOMPARE(title_note(a), apart ? QStringLiteral("A Polarity %1: set with the V polarity on this model").arg(sent) : QString());
    QVERIFY(program(a));
    QCOMPARE(element(sim_image(a.sim()), 24) & 0xC0, v_uni ? 0xC0 : 0x00);
    QTRY_COMPARE_WITH_TIMEOUT(ink(Ctl::atrial_polarity_button), QStringLiteral("black"), kLoadedWaitMs);
    QCOMPARE(a.caption(Ctl::atrial_polarity_button).trimmed(), QStringLiteral("A ") + sent);
    QVERIFY(title_note(a).isEmpty());
  }

  // A read, then Program with nothing edited: nothing is pending after the read and the implant
  // holds afterwards exactly what it held. Every family's factory image but those holding ARC
  // on in a mode without rate response (which the screen still switches off, named); on the
  // plus families the night rate (element 34 bit 7), the automatic day detection (35 bit 7) and
  // the feature switches (36: lead monitor, PVC, VSP, NCAP, AF) all set and all clear, and
  // images read in the clinic.
  void readThenProgramSendsTheImageAsRead_data() {
    QTest::addColumn<QString>("swap");
    QTest::addColumn<int>("family");
    QTest::addColumn<QList<int>>("puts");  // element, keep, set, ...
    // Families 3, 4 and 10 take serials of their own range (family 1 is the unknown model).
    const std::map<int, int> own_serial{{3, 21234}, {4, 31234}, {10, 41234}};
    for (int f : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 19, 21, 28}) {
      const int serial = own_serial.count(f) ? own_serial.at(f) : 3300;
      QTest::addRow("family %d factory image", f) << QStringLiteral("swap %1 %2").arg(f).arg(serial) << f << QList<int>{};
    }
    const QList<int> all_set{34, 0x7F, 0x80, 35, 0x7F, 0x80, 36, 0x85, 0x7A};
    const QList<int> all_clear{34, 0x7F, 0, 35, 0x7F, 0, 36, 0x85, 0};
    for (int f : {16, 19, 21, 28}) {
      QTest::addRow("family %d every switch set", f) << QStringLiteral("swap %1 3301").arg(f) << f << all_set;
      QTest::addRow("family %d every switch clear", f) << QStringLiteral("swap %1 3302").arg(f) << f << all_clear;
    }
    // Images read in the clinic (Rate Drop, which the screens still switch off, left out: 36
    // holds PVC, VSP, NCAP and AF).
    QTest::addRow("family 28 automatic day on, night rate off")
        << QStringLiteral("swap 28 3334 7C44F47450625414110F084714630A168600A807254B42148F") << 28 << QList<int>{};
    QTest::addRow("family 16 night rate and features held")
        << QStringLiteral("swap 16 3335 5444F47450625414110F084714630A96063AA807254B42148F") << 16 << QList<int>{};
    QTest::addRow("family 21 automatic day on, night rate off")
        << QStringLiteral("swap 21 3336 7C44F47450625414110F084714630A168600A807254B42148F") << 21 << QList<int>{};
    QTest::addRow("family 19 night rate and features held")
        << QStringLiteral("swap 19 3337 5444F47450625414110F084714630A96063AA807254B42148F") << 19 << QList<int>{};
  }
  void readThenProgramSendsTheImageAsRead() {
    QFETCH(QString, swap);
    QFETCH(int, family);
    QFETCH(QList<int>, puts);
    AppOnSim a(family, -1);
    QVERIFY(a.started());
    QVERIFY(control(a.sim(), swap.toStdString()));
    for (int i = 0; i + 2 < puts.size(); i += 3) QVERIFY(put(a, puts[i], puts[i + 1], puts[i + 2]));
    const std::vector<int> held = sim_image(a.sim());
    QVERIFY(!held.empty());
    QVERIFY(a.interrogate(family, sim_serial(a.sim())));
    QStringList said;
    for (const MessageRequest& r : a.box.asked) said << QString::fromStdString(r.text);
    for (const ScreenChange& c : a.st().screen_changes) said << QString::fromStdString(c.text);
    QTRY_VERIFY2_WITH_TIMEOUT(a.w().command_button(Ctl::program_button)->isEnabled(), qPrintable(said.join(u'|')), kLoadedWaitMs);
    QVERIFY2(a.st().params_changed == 0, qPrintable(said.join(u'|')));
    QVERIFY2(!a.w().windowTitle().endsWith(QStringLiteral("*")), qPrintable(a.w().windowTitle()));
    QVERIFY(!a.panel()[Ctl::program_button].implant_mark);
    QVERIFY(program(a));
    const std::vector<int> after = sim_image(a.sim());
    QVERIFY2(after == held, qPrintable(hex(held) + QStringLiteral(" became ") + hex(after)));
  }

  // A plus implant read (its log listed, its summary shown), then the implant under the wand
  // names itself with a byte no family takes: the list and the information panel show the
  // implant now in hand, which has no log and no summary.
  void anImplantNoFamilyTakesShowsNothingOfTheOneBefore_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("serial");
    QTest::addColumn<bool>("by_key");
    QTest::addColumn<bool>("programmed");
    QTest::newRow("K 23807, Interrogate") << 28 << 23807 << false << false;
    QTest::newRow("K 23807, the wand key") << 28 << 23807 << true << false;
    QTest::newRow("K 23807 programmed, Interrogate") << 28 << 23807 << false << true;
    QTest::newRow("family 12, Interrogate") << 12 << 23807 << false << false;
    QTest::newRow("family 5 programmed, the wand key") << 5 << 23807 << true << true;
  }
  void anImplantNoFamilyTakesShowsNothingOfTheOneBefore() {
    QFETCH(int, family);
    QFETCH(int, serial);
    QFETCH(bool, by_key);
    QFETCH(bool, programmed);
    AppOnSim a(family, serial);
    a.box.answer("save parameters", {2});
    a.box.answer("Unknown Pacemaker", {1});
    QVERIFY(a.started());
    QVERIFY(a.interrogate(family, serial));
    QVERIFY(a.interrogate(family, serial));  // a second entry
    if (programmed) QVERIFY(program(a));
    QTRY_VERIFY_WITH_TIMEOUT(listed_rows(a) >= 2, kLoadedWaitMs);
    QVERIFY2(!info_text(a).contains(QStringLiteral("Life (Approx) --- yrs")), qPrintable(info_text(a)));

    QVERIFY(control(a.sim(), "id-byte 99"));
    if (by_key)
      a.sim().command("key interrogate");
    else
      QTest::mouseClick(a.w().command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(a.asked("Unknown Pacemaker") == 1 && !a.st().command_running, kLoadedWaitMs);
    QCOMPARE(a.st().model_code, 0);
    // The grid follows its list at the next turn of the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(listed_rows(a), 0, kLoadedWaitMs);
    QVERIFY2(a.app().logs().list.all_rows().isEmpty(), qPrintable(a.app().logs().list.all_rows().join(u'|')));
    QTRY_VERIFY2_WITH_TIMEOUT(info_text(a).startsWith(QStringLiteral("* Life (Approx) --- yrs")), qPrintable(info_text(a)), kLoadedWaitMs);
  }
};

QTEST_MAIN(HeldValuesSim)
#include "qtest_held_values_sim.moc"
