// A value a mode only hides is kept as read: the plus families with a night rate, in every mode,
// read with the night rate and the automatic day detection on (element 34 bit 7, element 35 bit
// 7) and programmed with no edit. The oracle is the simulator's image, byte for byte: what the
// same read and Program leave with both switches off, with the two bits as they were read.

#include "app_on_sim.h"
#include "picker_steps.h"
#include "plus_mode_codes.h"

using namespace e2e;

namespace {

constexpr int kNightElement = 34;
constexpr int kAutoDayElement = 35;
constexpr int kSwitchBit = 0x80;

// The implant power-on, in `mode`, with both switches as `on` says; read, then Program with no
// edit. The image Program left (empty when a step failed) and whether anything was pending.
struct Programmed {
  std::vector<int> image;
  int pending = -1;
};
Programmed read_and_program(AppOnSim& a, int family, int serial, const PlusMode& mode, bool on) {
  Programmed out;
  std::vector<Bits> bits = {{19, 0xFF & ~kPlusModeMask, mode.code}};
  const int set = on ? kSwitchBit : 0;
  bits.push_back({kNightElement, 0xFF & ~kSwitchBit, set});
  bits.push_back({kAutoDayElement, 0xFF & ~kSwitchBit, set});
  if (!put_implant(a.sim(), family, serial, bits)) return out;
  if (!read_by(a, family, serial, false)) return out;
  out.pending = a.st().params_changed;
  if (!program(a)) return out;
  out.image = sim_image(a.sim());
  return out;
}

}  // namespace

class HiddenValuesKeptSim : public QObject {
  Q_OBJECT

 private:
  DataFolder data_;

 private slots:
  void initTestCase() { QVERIFY(data_.valid()); }

  void nightRateAndAutoDayAreKeptInEveryMode_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("mode");
    for (int family : {28, 21, 19}) {
      const auto& modes = family == 19 ? plus_single_modes() : plus_dual_modes();
      for (int m = 0; m < int(modes.size()); ++m)
        QTest::addRow("family %d %s", family, modes[std::size_t(m)].name) << family << m;
    }
  }
  void nightRateAndAutoDayAreKeptInEveryMode() {
    QFETCH(int, family);
    QFETCH(int, mode);
    const PlusMode& m = (family == 19 ? plus_single_modes() : plus_dual_modes())[std::size_t(mode)];
    const int serial = 3300 + family;
    AppOnSim a(family, serial);
    a.box.answer("save parameters", {2});
    QVERIFY(a.started());
    const Programmed off = read_and_program(a, family, serial, m, false);
    QVERIFY2(!off.image.empty(), "the read and Program with both switches off did not get through");
    const Programmed on = read_and_program(a, family, serial, m, true);
    QVERIFY2(!on.image.empty(), "the read and Program with both switches on did not get through");
    std::vector<int> want = off.image;
    want[std::size_t(kNightElement - 19)] |= kSwitchBit;
    want[std::size_t(kAutoDayElement - 19)] |= kSwitchBit;
    QCOMPARE(on.image, want);
    // Nothing more is pending for the switches the mode only hides.
    QCOMPARE(on.pending, off.pending);
  }
};

QTEST_MAIN(HiddenValuesKeptSim)
#include "qtest_hidden_values_kept_sim.moc"
