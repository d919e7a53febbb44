// A picker marks as the implant's the value the implant holds, OFF where it holds OFF: every
// picker with an OFF value (hysteresis, AV hysteresis, upper-rate behaviour, the pacing mode), on
// every family that offers it, with the implant read holding OFF and with OFF chosen and
// programmed through the real window against the simulator. Oracles: the simulator's image (what
// the implant holds, read by the test's own layout), the picker window's own button colours and
// the panel's caption.

#include <QTest>

#include "app_on_sim.h"
#include "picker_steps.h"
#include "pickers/ui/picker_windows.h"

using namespace e2e;
using pickers::PickerKind;
using pickers::PickerWindow;

namespace {

struct OffCase {
  int family;
  const char* what;
  Ctl opener;
  PickerKind kind;
  std::vector<Bits> held;  // the implant under the wand: OFF (read) or a value (to program OFF)
  bool programmed;         // OFF chosen in the picker and programmed; else read as OFF
  const char* off;         // the OFF button's caption
  int element, mask;       // where the image holds the value; 0 there is OFF
};

// The implant holds OFF: its field is 0 (the rate-responsive single chamber: its hysteresis
// switch, element 21 bit 7, is clear while the hysteresis itself, element 22, is kept).
bool holds_off(const std::vector<int>& image, const OffCase& c) { return (element(image, c.element) & c.mask) == 0; }

std::vector<OffCase> cases() {
  std::vector<OffCase> out;
  for (bool programmed : {false, true}) {
    // 13, 25, 27, 29, 30 in VVI: the hysteresis kept at 10 bpm behind its switch.
    for (int f : {13, 25, 27, 29, 30})
      out.push_back({f, "hysteresis", Ctl::hysteresis_button, PickerKind::fhy,
                     {{21, 0x00, programmed ? 0x80 + 3 : 3}, {22, 0x00, 5}}, programmed, "OFF", 21, 0x80});
    // 12, 24 and the plus families: the rate hysteresis in VVI, the AV hysteresis in DDD.
    // ARC off: neither mode has it.
    for (int f : {12, 24, 16, 19, 21, 28})
      out.push_back({f, "rate hysteresis", Ctl::hysteresis_button, PickerKind::fhy,
                     {{19, 0x03, 84}, {23, 0xF0, programmed ? 2 : 0}, {26, 0x7F, 0}}, programmed, "OFF", 23, 0x0F});
    for (int f : {12, 24})
      out.push_back({f, "AV hysteresis", Ctl::hysteresis_button, PickerKind::fhy,
                     {{26, 0x7F, 0}, {29, 0x1F, programmed ? 0x20 : 0}}, programmed, "OFF", 29, 0xE0});
    for (int f : {21, 28})
      out.push_back({f, "AV hysteresis", Ctl::hysteresis_button, PickerKind::fhy,
                     {{29, 0x1F, programmed ? 0x20 : 0}}, programmed, "OFF", 29, 0xE0});
    // The older two-chamber families: the upper-rate behaviour.
    for (int f : {5, 6, 7, 8, 10})
      out.push_back({f, "upper-rate behaviour", Ctl::upper_rate_mode_button, PickerKind::Futr,
                     {{26, 0x3F, programmed ? 0x80 : 0}}, programmed, "OFF", 26, 0xC0});
  }
  // The pacing mode OFF, read: 12, 24 and the plus families ("OFF"), the rate-responsive single
  // chamber ("OOO").
  for (int f : {12, 24, 16, 19, 21, 28})
    out.push_back({f, "mode", Ctl::mode_button, PickerKind::fmd, {{19, 0x03, 0}, {26, 0x7F, 0}}, false, "OFF", 19, 0xFC});
  for (int f : {13, 25, 27, 29, 30})
    out.push_back({f, "mode", Ctl::mode_button, PickerKind::fmd, {{19, 0x07, 0}, {21, 0x80, 3}}, false, "OOO", 19, 0xF8});
  return out;
}

int serial_for(int family, int n) { return family == 10 ? 41500 + n : 4500 + n; }

// The picker `c.opener` opens, shown.
PickerWindow* opened(AppOnSim& a, const OffCase& c) { return open_picker(a, c.opener, c.kind); }

int button_reading(PickerWindow* p, const QString& caption) {
  for (int i = 0; i < p->button_count(); ++i)
    if (p->button(i) && p->button(i)->isVisible() && p->button(i)->caption().trimmed() == caption) return i;
  return -1;
}

}  // namespace

Q_DECLARE_METATYPE(OffCase)

class OffMarksSim : public QObject {
  Q_OBJECT
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void thePickerMarksOffAsTheImplants_data() {
    QTest::addColumn<OffCase>("c");
    QTest::addColumn<int>("n");
    int n = 0;
    for (const OffCase& c : cases())
      QTest::addRow("%d %s %s", c.family, c.what, c.programmed ? "programmed OFF" : "read OFF") << c << n++;
  }
  void thePickerMarksOffAsTheImplants() {
    QFETCH(OffCase, c);
    QFETCH(int, n);
    const int serial = serial_for(c.family, n);
    AppOnSim a(c.family, serial);
    QVERIFY(put_implant(a.sim(), c.family, serial, c.held));
    QVERIFY(a.started() && a.interrogate(c.family, serial));
    QVERIFY2(QTest::qWaitFor([&] { return a.w().command_button(Ctl::program_button)->isEnabled(); }, kLoadedWaitMs),
             qPrintable(box_texts(a).join(QStringLiteral(" / "))));
    QCOMPARE(a.st().params_changed, 0);
    QCOMPARE(holds_off(sim_image(a.sim()), c), !c.programmed);

    if (c.programmed) {
      PickerWindow* p = opened(a, c);
      QVERIFY(p);
      const int off = button_reading(p, QString::fromLatin1(c.off));
      QVERIFY(off >= 0);
      QTest::mouseClick(p->button(off), Qt::LeftButton, {}, QPoint(4, 4));
      QVERIFY(QTest::qWaitFor([&] { return !p->isVisible(); }, kLoadedWaitMs));
      QCOMPARE(a.caption(c.opener).trimmed(), QString::fromLatin1(c.off));
      QCOMPARE(a.st().params_changed, 1);
      QVERIFY(program(a));
      QVERIFY(a.settled());
      QCOMPARE(a.st().params_changed, 0);
      QVERIFY(holds_off(sim_image(a.sim()), c));
    }
    QCOMPARE(a.caption(c.opener).trimmed(), QString::fromLatin1(c.off));

    // The picker: OFF black and marked as the implant's, and selected; no other value either.
    PickerWindow* p = opened(a, c);
    QVERIFY(p);
    const int off = button_reading(p, QString::fromLatin1(c.off));
    QVERIFY(off >= 0);
    const pickers::PickerView& v = p->model().view();
    for (int i = 0; i < p->button_count(); ++i) {
      FlatButton* b = p->button(i);
      if (!b || !b->isVisible()) continue;
      const pickers::PickerButton& m = v.buttons[std::size_t(i)];
      const QString name = b->caption().trimmed();
      if (i == off) {
        QVERIFY2(b->foreColour() == PanelColour::Black, qPrintable(name + " is not black"));
        QVERIFY2(m.implant_mark && m.selected, qPrintable(name + " is not marked the implant's and chosen"));
      } else {
        QVERIFY2(b->foreColour() != PanelColour::Black, qPrintable(name + " is black, as the implant's"));
        QVERIFY2(!m.implant_mark && !m.selected, qPrintable(name + " is marked the implant's or chosen"));
      }
    }
    p->close();
  }
};

QTEST_MAIN(OffMarksSim)
#include "qtest_off_marks_sim.moc"
