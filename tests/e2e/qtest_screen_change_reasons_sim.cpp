// A switch the family screen turns off itself when the clinician picks a mode is named on the
// window title by a reason that holds: the mode or feature that forbids it now, or, once nothing
// does, the one it stood for ("was ..."). A night-rate switch turned off by an earlier mode comes
// back as read in a mode that only hides it, as in the mode the implant was read in. Oracles: the
// whole title note after each choice, and the simulator's image of the implant after Program,
// the read image with the bits the layout tables give for each change.

#include "app_on_sim.h"
#include "picker_steps.h"
#include "plus_mode_codes.h"

using namespace e2e;

namespace {

// The plus families' layout: element 19 bits 7..2 the mode, element 34 bit 7 Night Rate,
// element 35 bit 7 Auto Day rate, element 36 bit 0 Rate Drop.
constexpr Bits kRateDropOn{36, 0xFE, 0x01};
constexpr Bits kNightOn{34, 0x7F, 0x80};
constexpr Bits kAutoDayOn{35, 0x7F, 0x80};
constexpr Bits kRateDropOff{36, 0xFE, 0};
constexpr Bits kNightOff{34, 0x7F, 0};
constexpr Bits kAutoDayOff{35, 0x7F, 0};

int mode_code(const char* name) {
  for (const PlusMode& m : plus_dual_modes())
    if (QString::fromLatin1(m.name) == QString::fromLatin1(name)) return m.code;
  return -1;
}
Bits mode_bits(const char* name) { return {19, 0x03, mode_code(name)}; }

struct Step {
  const char* mode;
  const char* note;  // the title's note whole; "" none
};
struct Sequence {
  int family;
  std::vector<Bits> implant;  // the read image: the simulator's own with these bits
  std::vector<Step> steps;    // the first is the mode read
  std::vector<Bits> programmed;  // the read image with these bits is what Program leaves
};

std::vector<int> with_bits(std::vector<int> image, const std::vector<Bits>& bits) {
  for (const Bits& b : bits) {
    int& e = image[std::size_t(b.element - 19)];
    e = (e & b.keep) | b.set;
  }
  return image;
}

}  // namespace

Q_DECLARE_METATYPE(Sequence)

class ScreenChangeReasonsSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void namedByAReasonThatHolds_data() {
    QTest::addColumn<Sequence>("seq");
    // Rate Drop a mode forbade: named by that mode once the mode in hand allows it.
    QTest::newRow("28 Rate Drop, DDD OVO DDD")
        << Sequence{28, {kRateDropOn, mode_bits("DDD")},
                    {{"DDD", ""}, {"OVO", "Rate Drop off: not available in OVO"}, {"DDD", "Rate Drop off: was not available in OVO"}},
                    {kRateDropOff}};
    // Read with Night Rate, which holds Rate Drop off; OVO forbids both; back in DDD the night
    // rate is off, so nothing forbids Rate Drop any more: neither DDD nor the night rate is its
    // reason.
    QTest::newRow("28 Rate Drop and Night Rate, DDD OVO DDD")
        << Sequence{28, {kRateDropOn, kNightOn, mode_bits("DDD")},
                    {{"DDD", "Rate Drop off: not available with Night Rate"},
                     {"OVO", "Rate Drop off: not available in OVO; Night Rate off: not available in OVO"},
                     {"DDD", "Rate Drop off: was not available in OVO; Night Rate off: was not available in OVO"}},
                    {kRateDropOff, kNightOff}};
    QTest::newRow("21 Rate Drop, DDD OVO DDD")
        << Sequence{21, {kRateDropOn, mode_bits("DDD")},
                    {{"DDD", ""}, {"OVO", "Rate Drop off: not available in OVO"}, {"DDD", "Rate Drop off: was not available in OVO"}},
                    {kRateDropOff}};
    // Family 16 has no night rate: a night bit it holds stays as read and stops nothing; the
    // mode is Rate Drop's reason.
    QTest::newRow("16 Rate Drop with the night bit, VVI OVO VVI")
        << Sequence{16, {kRateDropOn, kNightOn, mode_bits("VVI")},
                    {{"VVI", ""}, {"OVO", "Rate Drop off: not available in OVO"}, {"VVI", "Rate Drop off: was not available in OVO"}},
                    {kRateDropOff}};
    // Read in OVO, which hides the night group: Auto Day rate as read. VVIR turns it off; back in
    // OVO it is as read again, and Program leaves it on.
    for (int family : {19, 28})
      QTest::addRow("%d Auto Day rate read in OVO, OVO VVIR OVO", family)
          << Sequence{family, {kNightOn, kAutoDayOn, mode_bits("OVO")},
                      {{"OVO", ""}, {"VVIR", "Auto Day rate off: not available in VVIR"}, {"OVO", ""}},
                      {}};
    // OAO hides the night group as OVO does; DDD shows it, where Auto Day rate stays off as VVIR
    // left it.
    QTest::newRow("28 Auto Day rate read in OVO, OVO VVIR OAO")
        << Sequence{28, {kNightOn, kAutoDayOn, mode_bits("OVO")},
                    {{"OVO", ""}, {"VVIR", "Auto Day rate off: not available in VVIR"}, {"OAO", ""}},
                    {mode_bits("OAO")}};
    QTest::newRow("28 Auto Day rate read in OVO, OVO VVIR DDD")
        << Sequence{28, {kNightOn, kAutoDayOn, mode_bits("OVO")},
                    {{"OVO", ""}, {"VVIR", "Auto Day rate off: not available in VVIR"},
                     {"DDD", "Auto Day rate off: was not available in VVIR"}},
                    {mode_bits("DDD"), kAutoDayOff}};
    // Read in VVI, where the night group shows: OVO turns the night rate off (and Auto Day rate
    // with it), and VVIR, which allows the night rate, does not give it back.
    QTest::newRow("19 Night Rate read in VVI, VVI OVO VVIR")
        << Sequence{19, {kNightOn, kAutoDayOn, mode_bits("VVI")},
                    {{"VVI", ""},
                     {"OVO", "Night Rate off: not available in OVO; Auto Day rate off: not available without Night Rate"},
                     {"VVIR", "Night Rate off: was not available in OVO; Auto Day rate off: not available without Night Rate"}},
                    {mode_bits("VVIR"), kNightOff, kAutoDayOff}};
  }
  void namedByAReasonThatHolds() {
    QFETCH(Sequence, seq);
    const int serial = 830 + seq.family;  // families sharing a folder: one log each
    AppOnSim a(seq.family, serial);
    a.box.answer("save parameters", {2});
    a.box.answer("Basic Rate should be less than Lower limit of rate drop", {1});
    QVERIFY(a.started());
    QVERIFY(put_implant(a.sim(), seq.family, serial, seq.implant));
    const std::vector<int> read = sim_image(a.sim());
    QVERIFY(a.interrogate(seq.family, serial));
    for (std::size_t i = 0; i < seq.steps.size(); ++i) {
      const Step& s = seq.steps[i];
      const QString mode = QString::fromLatin1(s.mode);
      if (i == 0)
        QCOMPARE(a.caption(Ctl::mode_button).trimmed(), mode);
      else
        QVERIFY2(pick_mode(a, mode), s.mode);
      QCOMPARE(title_note(a), QString::fromLatin1(s.note));
      QCOMPARE(a.w().command_button(Ctl::program_button)->toolTip(), QString::fromLatin1(s.note));
    }
    QVERIFY(program(a));
    QCOMPARE(sim_image(a.sim()), with_bits(read, seq.programmed));
    QTRY_VERIFY_WITH_TIMEOUT(title_note(a).isEmpty(), kLoadedWaitMs);
  }
};

QTEST_MAIN(ScreenChangeReasonsSim)
#include "qtest_screen_change_reasons_sim.moc"
