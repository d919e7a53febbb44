// What was read from the implant is what Program writes back: the whole application offscreen
// against interface-sim, one implant after another under the wand. The simulator's own image of
// the implant is the oracle.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <sstream>

#include "../wait_bound.h"
#include "../sim/sim_fixture.h"
#include "app/wiring/programmer_app.h"
#include "common/message_box.h"
#include "logs/log_paths.h"
#include "mainwin/flat_button.h"
#include "mainwin/param_panel.h"
#include "pickers/ui/picker_windows.h"
#include "sim/families.h"

namespace {

// The simulator's image of the implant under the wand (elements 19..43).
std::vector<int> sim_image(RunningSim& sim) {
  sim.command("image");
  const std::string line = sim.printed_line();
  std::vector<int> bytes;
  const auto at = line.find(" image ");
  if (at == std::string::npos) return bytes;
  std::istringstream in(line.substr(at + 7));
  std::string hex;
  while (in >> hex) bytes.push_back(std::stoi(hex, nullptr, 16));
  return bytes;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Families whose power-on image holds ARC on in a mode without rate response: the screen clears
// the flag, shown at once as a pending change, and Program clears it in the implant.
bool arc_cleared(int family) {
  switch (family) {
    case 12: case 24: case 13: case 25: case 27: case 29: case 30: return true;
    default: return false;
  }
}
// Where the ARC bit lies: element 26 bit 7 on 12 and 24, element 21 bit 6 on 13..30.
std::pair<int, int> arc_bit(int family) {
  return family == 12 || family == 24 ? std::pair{26, 128} : std::pair{21, 64};
}

// The image layouts' own tables: where a family keeps its mode and its feature flags.
struct Bit {
  const char* name;
  int element;
  int mask;
  int value;  // the field's bits as the flag's image sets them
  // Families whose mode rules are not tabled here: the window names a flag the mode does not
  // allow as "<note> off: ..." (a value as "<note> ..." where the note ends in ':'), and Program
  // clears exactly the flags it names.
  const char* note = nullptr;
  int off = 0;  // the field's bits once the named flag is off
};
struct ModeCode {
  const char* name;  // as the mode button shows it
  int mode;          // index in the mode list
  int code;  // the mode field's bits
};
struct FlagSweep {
  int family;
  int mode_element, mode_mask;
  std::vector<ModeCode> modes;
  std::vector<Bit> flags;  // every feature flag of the family, all set in the flag image
  const char* tag = nullptr;  // the row's name where a family has more than one
};

const std::vector<ModeCode> kDualModes = {{"VVI", 0, 16},  {"VOO", 1, 24},  {"VVT", 2, 20}, {"ODO", 7, 36},
                                          {"AAI", 4, 0},   {"AOO", 5, 8},   {"AAT", 6, 4},  {"DDD", 8, 48},
                                          {"VDD", 9, 33},  {"DOO", 10, 40}, {"DDI", 11, 34}};
const std::vector<ModeCode> kSingleModes = {{"VVI", 0, 88}, {"VOO", 1, 80}, {"VVT", 2, 120}, {"OVO", 3, 72},
                                            {"AAI", 4, 24}, {"AOO", 5, 16}, {"AAT", 6, 56},  {"OAO", 7, 8}};
const std::vector<ModeCode> kFamily11Modes = {{"VVI", 0, 91}, {"VOO", 1, 83}, {"VVT", 2, 123}, {"OVO", 3, 75},
                                              {"AAI", 4, 27}, {"AOO", 5, 19}, {"AAT", 6, 59},  {"OAO", 7, 11}};
const std::vector<ModeCode> kSingleRrModes = {
    {"VVI", 0, 88},    {"VOO", 1, 80},    {"VVT", 2, 120},   {"OVO", 3, 72},    {"AAI", 4, 24},
    {"AOO", 5, 16},    {"AAT", 6, 56},    {"OAO", 7, 8},     {"VVIR", 19, 216}, {"VOOR", 20, 208},
    {"VVTR", 21, 248}, {"AAIR", 22, 152}, {"AOOR", 23, 144}, {"AATR", 24, 184}, {"OOO", 25, 0}};

// Hysteresis on at 10 bpm with its search, ARC, automatic measurement (elements 21..24), and a
// sensor rate of 130 bpm, at which ARC may work.
const std::vector<Bit> kSingleRrFlags = {{"Hysteresis", 21, 0x80, 0x80}, {"Hysteresis 10 bpm", 22, 0x1F, 5},
                                         {"Hysteresis Search", 23, 0x20, 0x20}, {"ARC", 21, 0x40, 0x40},
                                         {"AM", 24, 0x80, 0x80}, {"Sensor rate 130", 27, 0xFF, 49}};

const std::vector<ModeCode> kDualRrModes = {
    {"VVI", 0, 84},    {"VOO", 1, 68},    {"VVT", 2, 92},    {"OVO", 3, 80},    {"AAI", 4, 20},
    {"AOO", 5, 4},     {"AAT", 6, 28},    {"OAO", 7, 16},    {"DDD", 8, 124},   {"VDD", 9, 120},
    {"DOO", 10, 100},  {"DDI", 11, 116},  {"ODO", 12, 48},   {"DVI", 13, 52},   {"DDDR", 14, 252},
    {"VDDR", 15, 248}, {"DOOR", 16, 228}, {"DDIR", 17, 244}, {"DVIR", 18, 180}, {"VVIR", 19, 212},
    {"VOOR", 20, 196}, {"VVTR", 21, 220}, {"AAIR", 22, 148}, {"AOOR", 23, 132}, {"AATR", 24, 156},
    {"OFF", 25, 0}};
// ARC and anti-tachycardia therapy (element 26), the two hysteresis searches (28), automatic
// polarity (33 bit 7); family 24 also the ventricular automatic measurement and AF (33 bits 5, 3).
const std::vector<Bit> kDualRrFlags = {{"ARC", 26, 0x80, 0x80, "ARC"},
                                       {"AT", 26, 0x40, 0x40, "A - Tachy Therapy"},
                                       {"Hysteresis Search", 28, 0x80, 0x80, "Hysteresis Search"},
                                       {"AV Hysteresis Search", 28, 0x40, 0x40, "AV Hysteresis Search"},
                                       {"Auto Pol", 33, 0x80, 0x80, "Auto Pol"}};
// "MRI Safe", where the family has it: element 33 bit 6 on 12 and 24, 24 bit 6 on 25 and 27,
// 38 bit 6 on the plus families.
std::vector<Bit> with_mri(std::vector<Bit> flags, int element) {
  flags.push_back({"MRI", element, 0x40, 0x40});
  return flags;
}
std::vector<Bit> family24_flags() {
  std::vector<Bit> flags = with_mri(kDualRrFlags, 33);
  flags.push_back({"V Auto Measure", 33, 0x20, 0x20, "V Auto Measure"});
  flags.push_back({"AF", 33, 0x08, 0x08, "AF"});
  return flags;
}

// The dual-chamber plus families keep the same mode codes and every feature flag of the layout.
const std::vector<Bit> kPlusFlags = {
    {"ARC", 26, 0x80, 0x80, "ARC"},
    {"AT", 26, 0x40, 0x40, "A - Tachy Therapy"},
    {"Hysteresis Search", 28, 0x80, 0x80, "Hysteresis Search"},
    {"Auto Pol", 33, 0x80, 0x80, "Auto Pol"},
    {"AV Hysteresis Search", 33, 0x40, 0x40, "AV Hysteresis Search"},
    {"Night Rate", 34, 0x80, 0x80, "Night Rate"},
    {"Auto Day rate", 35, 0x80, 0x80, "Auto Day rate"},
    {"V Auto Measure", 36, 0x80, 0x80, "V Auto Measure"},
    {"Lead Monitor", 36, 0x40, 0x40, "Lead Monitor"},
    {"PVC", 36, 0x20, 0x20, "PVC"},
    {"VSP", 36, 0x10, 0x10, "VSP"},
    {"NCAP", 36, 0x08, 0x08, "NCAP"},
    {"A Auto Measure", 36, 0x04, 0x04, "A Auto Measure"},
    {"AF", 36, 0x02, 0x02, "AF"},
    {"Rate Drop", 36, 0x01, 0x01, "Rate Drop"},
    {"Bivent", 38, 0x80, 0x80, "Bivent"}};

// The single-chamber plus families: the plus layout's single-chamber modes and flags, and the
// hysteresis values a mode without hysteresis clears.
const std::vector<ModeCode> kPlusSingleModes = {
    {"VVI", 0, 84},    {"VOO", 1, 68},    {"VVT", 2, 92},    {"OVO", 3, 80},    {"AAI", 4, 20},
    {"AOO", 5, 4},     {"AAT", 6, 28},    {"OAO", 7, 16},    {"VVIR", 19, 212}, {"VOOR", 20, 196},
    {"VVTR", 21, 220}, {"AAIR", 22, 148}, {"AOOR", 23, 132}, {"AATR", 24, 156}, {"OFF", 25, 0}};
std::vector<Bit> plus_single_flags() {
  std::vector<Bit> flags = {{"MRI", 38, 0x40, 0x40}};
  for (const Bit& b : kPlusFlags)
    if (std::string(b.name) != "Bivent") flags.push_back(b);
  flags.push_back({"Hysteresis", 23, 0x0F, 0x03, "Hysteresis"});
  flags.push_back({"AV Hysteresis", 29, 0xE0, 0x00, "AV Hysteresis"});
  return flags;
}

// Family 16 has no night rate to stand aside for, so Rate Drop stays on: its settings as its
// rules take them beside a basic rate of 60 bpm (index 15): intervention rate index 20, limits
// 100 and 80 bpm (indexes 35 and 25, stored less 10 and 5), detections 11 and 2 beats.
std::vector<Bit> family16_flags() {
  std::vector<Bit> flags = plus_single_flags();
  flags.push_back({"Rate 60", 28, 0x7F, 15});
  flags.push_back({"Intervention Rate", 37, 0x1F, 20});
  flags.push_back({"Upper Limit", 38, 0x1F, 25});
  flags.push_back({"Lower Limit", 39, 0x1F, 20});
  flags.push_back({"Detections", 40, 0xFF, 0x20 | 10});
  return flags;
}

// With Bivent the V-V delay counts in the target upper rate's period: a sensor rate of 100 bpm
// leaves it room beside the power-on delays.
std::vector<Bit> plus_crt_flags() {
  std::vector<Bit> flags = with_mri(kPlusFlags, 38);
  flags.push_back({"Sensor rate 100", 26, 0x3F, 10});
  return flags;
}

// Bits no setting owns, beside the family's flags (whose notes name what the mode switches off).
std::vector<Bit> with_unowned(std::vector<Bit> flags, const Bit& unowned) {
  flags.push_back(unowned);
  return flags;
}

const std::vector<Bit> kNoAmFlags = {{"AM", 19, 0x80, 0x80, "AM"}, {"Rate Drop", 19, 0x01, 0x01, "Rate Drop"}};

// The VDD families offer VVI, VOO, VVT, ODO (mode 3), AAI and VDD.
const std::vector<ModeCode> kVddModes = {{"VVI", 0, 16}, {"VOO", 1, 24}, {"VVT", 2, 20},
                                         {"ODO", 3, 36}, {"AAI", 4, 0},  {"VDD", 9, 33}};
// The pacing and sensing polarity bits (family 8 holds its ventricular polarity in both bits 6
// and 7), and the dynamic AV delay: the paced and first sensed delay 141 ms (index 5), the
// second and last sensed steps 125 and 109 ms. Modes without it switch it off: the steps then
// follow the paced delay again.
std::vector<Bit> vdd_flags(int family) {
  std::vector<Bit> flags = {{"Polarity", 24, 0xC0, 0xC0},
                            {"Sensing Polarity", 25, 0x80, 0x80},
                            {"Dynamic AVI", 20, 0xFF, 4 + 16 * 3, "Dynamic AVI", 5 + 16 * 5}};
  if (family == 8) {
    flags.push_back({"A 3.5 V", 29, 0x40, 0x40});
    flags.push_back({"V 3.5 V", 29, 0x80, 0x80});
  }
  return flags;
}

// Family 1 is not swept: it has a decoder and an encoder but no screen of its own, so no
// implant of it is shown or programmed from the panel.
const std::vector<FlagSweep>& flag_sweeps() {
  static const std::vector<FlagSweep> sweeps = {
      // Single chamber without automatic measurement or rate drop (those are family 9's).
      // Families 2, 3 and 4 have no automatic measurement or rate drop (element 19 bits 7 and
      // 0, family 9's): set in an image, the window names them off and Program clears them.
      {2, 19, 0x7E, kSingleModes, kNoAmFlags},
      {3, 19, 0x7E, kSingleModes, kNoAmFlags},
      {4, 19, 0x7E, kSingleModes, kNoAmFlags},
      {11, 19, 0x7F, kFamily11Modes, {}},
      // Dual chamber: family 7 has the 3.5 V outputs (element 29 bits 6 and 7).
      {5, 24, 0x3F, kDualModes, {}},
      {7, 24, 0x3F, kDualModes, {{"A 3.5 V", 29, 0x40, 0x40}, {"V 3.5 V", 29, 0x80, 0x80}}},
      // Family 6: Bivent in element 24 bit 7, beside the mode.
      {6, 24, 0x3F, kDualModes, {{"Bivent", 24, 0x80, 0x80}}},
      // Family 9: Rate Drop (element 19 bit 0) with settings its rules take beside the basic
      // rate of 70 bpm (intervention rate 120 bpm for 60 beats, limits 100 and 80 bpm), and
      // automatic measurement (bit 7) at an amplitude that allows it (index 20).
      {9, 19, 0x7E, kSingleModes,
       {{"Rate Drop", 19, 0x01, 0x01}, {"AM", 19, 0x80, 0x80}, {"Amplitude", 21, 0x3F, 21},
        {"Intervention Rate", 27, 0xFF, 90}, {"Intervention Beats", 28, 0xFF, 60}, {"Upper Limit", 29, 0xFF, 70},
        {"Lower Limit", 30, 0xFF, 50}}},
      // Family 9 at 5.0 V (amplitude code 16): automatic measurement works up to 4.5 V, so the
      // window names it off and Program clears it.
      {9, 19, 0x7E, kSingleModes, {{"AM", 19, 0x80, 0x80, "AM"}, {"Amplitude 5.0 V", 21, 0x3F, 16}},
       "family 9 at 5.0 V"},
      {12, 19, 0xFC, kDualRrModes, with_mri(kDualRrFlags, 33)},
      {24, 19, 0xFC, kDualRrModes, family24_flags()},
      {28, 19, 0xFC, kDualRrModes, with_mri(kPlusFlags, 38)},
      {21, 19, 0xFC, kDualRrModes, plus_crt_flags()},
      {19, 19, 0xFC, kPlusSingleModes, plus_single_flags()},
      {16, 19, 0xFC, kPlusSingleModes, family16_flags()},
      {13, 19, 0xF8, kSingleRrModes, kSingleRrFlags},
      {25, 19, 0xF8, kSingleRrModes, with_mri(kSingleRrFlags, 24)},
      {27, 19, 0xF8, kSingleRrModes, with_mri(kSingleRrFlags, 24)},
      {29, 19, 0xF8, kSingleRrModes, kSingleRrFlags},
      {30, 19, 0xF8, kSingleRrModes, kSingleRrFlags},
      // The VDD families, last: their own group of rows.
      {8, 24, 0x3F, kVddModes, vdd_flags(8)},
      {10, 24, 0x3F, kVddModes, vdd_flags(10)},
      // VDD with dynamic AV delay, the paced delay 156 ms (index 6) above the first sensing one
      // (141 ms, index 5), the interval count 53 taken less the 147 ms paired with it: Program
      // sends the first sensing delay as the paced one, so the window names it, and the count
      // less the 131 ms paired with that: Int((1003 - 131) / 15.625) - 1 = 54.
      {10, 24, 0x3F, {{"VDD", 9, 33}},
       {{"Dynamic AVI", 20, 0xFF, 4 + 16 * 3},
        {"Paced AV Delay", 19, 0xFF, 16 * 7 + 5, "Paced AV Delay 141 ms:", 16 * 6 + 5},
        {"Interval count", 25, 0x7F, 53, "Paced AV Delay 141 ms:", 54}},
       "family 10 VDD paced delay above the first sensed"},
      // Family 8 with its ventricular polarity bit set (unipolar) and the atrial one clear: Program
      // sends the one pacing polarity in both bits, so the window names the atrial one.
      {8, 24, 0x3F, {{"AAI", 4, 0}, {"VDD", 9, 33}},
       {{"V Polarity", 24, 0xC0, 0x40, "A Polarity Uni:", 0xC0}},
       "family 8 atrial polarity bit apart"},
      // Bits no setting of the family owns, set by the implant: they show nowhere, so nothing is
      // pending, and Program sends them back as held.
      {11, 19, 0x7F, {{"VVI", 0, 91}}, {{"19 bit 7", 19, 0x80, 0x80}, {"21 bit 7", 21, 0x80, 0x80}},
       "family 11 unowned bits"},
      {5, 24, 0x3F, {{"DDD", 8, 48}}, {{"29 bits 4-7", 29, 0xF0, 0xF0}}, "family 5 unowned bits"},
      {10, 24, 0x3F, {{"VVI", 0, 16}}, {{"29 bits 4-7", 29, 0xF0, 0xF0}}, "family 10 unowned bits"},
      {7, 24, 0x3F, {{"VVI", 0, 16}}, {{"29 bits 4-5", 29, 0x30, 0x30}}, "family 7 unowned bits"},
      {8, 24, 0x3F, {{"VDD", 9, 33}}, {{"29 bits 4-5", 29, 0x30, 0x30}}, "family 8 unowned bits"},
      {6, 24, 0x3F, {{"DDD", 8, 48}}, {{"25 bit 7", 25, 0x80, 0x80}}, "family 6 unowned bits"},
      {12, 19, 0xFC, {{"DDD", 8, 124}}, with_unowned(with_mri(kDualRrFlags, 33), {"33 bits 0-5", 33, 0x3F, 0x3F}),
       "family 12 unowned bits"},
      {13, 19, 0xF8, {{"VVI", 0, 88}}, {{"24 bit 6", 24, 0x40, 0x40}}, "family 13 unowned bits"},
      {29, 19, 0xF8, {{"AAI", 4, 24}}, {{"24 bit 6", 24, 0x40, 0x40}}, "family 29 unowned bits"},
      {30, 19, 0xF8, {{"VVIR", 19, 216}}, {{"24 bit 6", 24, 0x40, 0x40}}, "family 30 unowned bits"},
  };
  return sweeps;
}

bool among(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

std::string first_text(const std::vector<MessageRequest>& asked) { return asked.empty() ? std::string() : asked.front().text; }

// The flags a mode does not allow, which the screen switches off (pending, named, and cleared by
// Program): Bivent only in DDD, VDD, DOO and DDI; hysteresis only in VVI, VVT, AAI and AAT; ARC
// only in VVIR, VVTR, AAIR and AATR with a sensor rate of 120 bpm or more.
struct Cleared {
  int element, bits, off = 0;
};
std::vector<Cleared> cleared_by_mode(int family, int mode, const std::vector<int>& image) {
  std::vector<Cleared> cleared;
  if (family == 6 && mode <= 7) cleared.push_back({24, 0x80});
  if (family == 13 || family == 25 || family == 27 || family == 29 || family == 30) {
    if (!among(mode, {0, 2, 4, 6})) {
      cleared.push_back({21, 0x80});
      cleared.push_back({23, 0x20});
    }
    if (!among(mode, {19, 21, 22, 24}) || 32 + 2 * image[27 - 19] < 120) cleared.push_back({21, 0x40});
  }
  return cleared;
}

// What the mode itself decides of a feature flag, from the families' screen rules and not from
// what the window names: cleared (false) or kept as the implant holds it (true); nullopt where
// other settings decide too (or, as the night-rate and feature switches, a mode only hides them and
// they go back as read). Anti-tachy therapy (element 26 bit 6 on 12, 24, 28 and 21) runs only in
// DDD, VDD, DDDR and VDDR; on 28 and 21 the ventricular automatic measurement (element 36 bit 7)
// goes off in every mode without ventricular pacing and sensing both, and the atrial one (36 bit 2)
// in every mode without atrial pacing and sensing both; families 2, 3 and 4 have no automatic
// measurement or rate drop (element 19 bits 7 and 0); family 9 measures automatically only up to
// 4.5 V.
struct ModeRule {
  int element, mask;
};
std::optional<bool> mode_keeps(int family, int mode, const char* tag, const ModeRule& bit) {
  const bool anti_tachy_family = family == 12 || family == 24 || family == 28 || family == 21;
  if (anti_tachy_family && bit.element == 26 && bit.mask == 0x40 && !tag) return among(mode, {8, 9, 14, 15});
  const bool plus_dual = family == 28 || family == 21;
  if (plus_dual && !tag && bit.element == 36 && bit.mask == 0x80 &&
      among(mode, {1, 3, 4, 5, 6, 7, 10, 12, 16, 20, 22, 23, 24, 25}))
    return false;
  if (plus_dual && !tag && bit.element == 36 && bit.mask == 0x04 &&
      among(mode, {0, 1, 2, 3, 5, 7, 9, 10, 12, 13, 15, 16, 18, 19, 20, 21, 23, 25}))
    return false;
  if ((family == 2 || family == 3 || family == 4) && bit.element == 19 && (bit.mask == 0x80 || bit.mask == 0x01))
    return false;
  if (family == 9 && tag && std::string(tag) == "family 9 at 5.0 V" && bit.element == 19 && bit.mask == 0x80)
    return false;
  return std::nullopt;
}

// The shown parameter buttons and boxes painted red, by name.
QStringList red_controls(MainWindow& w) {
  QStringList red;
  for (FlatButton* b : w.panel()->findChildren<FlatButton*>())
    if (b->isVisibleTo(w.panel()) && b->foreColour() == PanelColour::Red) red << b->objectName() + "=" + b->caption();
  return red;
}

}  // namespace

class ReadBackSim : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir data_;

  struct Running {
    explicit Running(int family) : sim(options_for(family), false) {}
    RunningSim sim;
    ScriptedMessageBox box;
    std::unique_ptr<ProgrammerApp> app;
  };

  // The application started against the simulator, Interrogate offered.
  static bool start(Running& r) {
    if (!r.sim.opened()) return false;
    qputenv("PROGRAMMER_PORT", QByteArray::fromStdString(r.sim.device()));
    r.app = std::make_unique<ProgrammerApp>([] { return std::vector<PortEntry>{}; });
    set_message_box(&r.box);
    r.app->start();
    MainWindow& w = r.app->window();
    if (!QTest::qWaitFor([&] { return r.app->state().link_seen; }, kLoadedWaitMs)) return false;
    return QTest::qWaitFor([&] { return w.command_button(Ctl::interrogate_button)->isEnabled() && !r.app->splash()->isVisible(); },
                           kLoadedWaitMs);
  }

  // Interrogate and wait until the command has ended with the implant read.
  static bool interrogate(Running& r, int family, int serial) {
    MainWindow& w = r.app->window();
    QTest::mouseClick(w.command_button(Ctl::interrogate_button), Qt::LeftButton);
    return QTest::qWaitFor(
        [&] {
          return r.app->state().model_code == family && r.app->state().serial_no == serial &&
                 w.command_button(Ctl::program_button)->isEnabled();
        },
        kLoadedWaitMs);
  }

  // Program and wait until the implant has taken it and the command has ended.
  static bool program(Running& r) {
    MainWindow& w = r.app->window();
    const int before = count_of(r.sim.log_text(), "programming: ");
    QTest::mouseClick(w.command_button(Ctl::program_button), Qt::LeftButton);
    return QTest::qWaitFor(
        [&] {
          return count_of(r.sim.log_text(), "programming: ") > before &&
                 w.command_button(Ctl::program_button)->isEnabled() && r.app->state().params_changed == 0;
        },
        kLoadedWaitMs);
  }

  // Interrogate and wait until the command has ended, whatever it found.
  static bool interrogate_once(Running& r) {
    const int before = count_of(r.sim.log_text(), "rx 01 ");
    QTest::mouseClick(r.app->window().command_button(Ctl::interrogate_button), Qt::LeftButton);
    return QTest::qWaitFor(
        [&] { return count_of(r.sim.log_text(), "rx 01 ") > before && !r.app->state().command_running; }, kLoadedWaitMs);
  }

  // A control line, taken by the simulator.
  static bool control(Running& r, const std::string& line) {
    const std::string logged = "control: " + line;
    const int before = count_of(r.sim.log_text(), logged);
    r.sim.command(line);
    return QTest::qWaitFor([&] { return count_of(r.sim.log_text(), logged) > before; }, kLoadedWaitMs);
  }

  static void stop(Running& r) {
    r.app.reset();
    set_message_box(nullptr);
    qunsetenv("PROGRAMMER_PORT");
  }

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid());
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
  }

  // Every family's power-on implant, one after the other under the wand: interrogated, then
  // programmed without a change, the implant holds what it held.
  void everyFamilyProgramsBackWhatWasRead() {
    Running r(25);
    QVERIFY2(start(r), r.sim.error().c_str());
    MainWindow& w = r.app->window();
    for (int family : {2, 3, 4, 9, 11, 5, 6, 7, 8, 10, 12, 24, 13, 25, 27, 29, 30, 28, 21, 19, 16}) {
      const sim::Family* f = sim::find_family(family);
      QVERIFY(f);
      const QByteArray which = "family " + QByteArray::number(family);
      // Each implant in a clinic of its own: families of one folder share default serial numbers,
      // and a log of another implant at the path would be told about (a test of its own).
      QDir(log_root()).removeRecursively();
      create_family_folders();
      r.sim.command("swap " + std::to_string(family));
      QVERIFY2(r.sim.log_has("now family " + std::to_string(family) + " "), which);
      const std::vector<int> read = sim_image(r.sim);
      QVERIFY2(read.size() == 25, which);

      r.box.asked.clear();
      QVERIFY2(interrogate(r, family, f->default_serial), which);
      // No message, family 9 included: its stored rate-drop bytes name no entry, but Rate Drop
      // is off, so they are not in use. They are kept as read, "---" where Rate Drop shows them.
      const std::string first = r.box.asked.empty() ? std::string() : r.box.asked[0].text;
      QVERIFY2(r.box.asked.empty(), (which + ": " + QByteArray::fromStdString(first)).constData());
      if (family == 9) {
        QVERIFY(!w.panel()->button(Ctl::rate_drop_rate_button)->isVisibleTo(w.panel()));
        QCOMPARE(w.view().panel[Ctl::rate_drop_rate_button].caption, QStringLiteral("---"));
        QCOMPARE(w.view().panel[Ctl::rate_drop_duration_button].caption, QStringLiteral("---"));
        QCOMPARE(w.view().panel[Ctl::rate_drop_upper_button].caption, QStringLiteral("---"));
        QCOMPARE(w.view().panel[Ctl::rate_drop_lower_button].caption, QStringLiteral(" 60 BPM"));
      }
      QCOMPARE(r.app->state().params_changed, arc_cleared(family) ? 1 : 0);
      if (arc_cleared(family)) QCOMPARE(w.view().panel[Ctl::arc_box].colour, PanelColour::Blue);

      QVERIFY2(program(r), which);
      const std::vector<int> held = sim_image(r.sim);
      std::vector<int> expected = read;
      if (arc_cleared(family)) {
        const auto [element, bit] = arc_bit(family);
        QVERIFY(expected[element - 19] & bit);
        expected[element - 19] &= ~bit;
      }
      for (int e = 0; e < f->param_bytes; ++e)
        QVERIFY2(held[e] == expected[e], (which + " element " + QByteArray::number(19 + e)).constData());
      QVERIFY2(r.box.asked.empty(), which);

      // Read again: the same set, nothing pending, no message.
      r.box.asked.clear();
      QVERIFY2(interrogate(r, family, f->default_serial), which);
      QCOMPARE(r.app->state().params_changed, 0);
      QVERIFY2(r.box.asked.empty(), which);
    }
    stop(r);
  }

  // Every mode the family offers, with its power-on flags and with every feature flag set: read
  // through the window with no message and no red, then programmed back byte for byte, but for
  // the flags the mode does not allow, which the screen switches off as a pending change that
  // Program sends.
  void everyModeWithEveryFlagReadsCleanAndProgramsBack_data() {
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < flag_sweeps().size(); ++i)
      QTest::newRow(flag_sweeps()[i].tag ? flag_sweeps()[i].tag
                                         : qPrintable(QStringLiteral("family %1").arg(flag_sweeps()[i].family)))
          << int(i);
  }
  void everyModeWithEveryFlagReadsCleanAndProgramsBack() {
    QFETCH(int, index);
    const FlagSweep& sweep = flag_sweeps()[std::size_t(index)];
    const int family = sweep.family;
    const sim::Family* f = sim::find_family(family);
    QVERIFY(f);
    QDir(log_root()).removeRecursively();
    create_family_folders();
    Running r(family);
    QVERIFY2(start(r), r.sim.error().c_str());
    MainWindow& w = r.app->window();
    for (const ModeCode& m : sweep.modes)
      for (bool flags : {false, true}) {
        if (flags && sweep.flags.empty()) continue;
        const QByteArray which = QByteArray(m.name) + (flags ? " with every flag" : " as powered on");
        QVERIFY2(control(r, "swap " + std::to_string(family)), which);
        std::vector<int> image = sim_image(r.sim);
        QVERIFY2(image.size() == 25, which);
        auto put = [&](int e, int mask, int value) {
          image[std::size_t(e - 19)] = (image[std::size_t(e - 19)] & ~mask) | value;
          return control(r, "element " + std::to_string(e) + " " + std::to_string(image[std::size_t(e - 19)]));
        };
        QVERIFY2(put(sweep.mode_element, sweep.mode_mask, m.code), which);
        if (flags)
          for (const Bit& b : sweep.flags) QVERIFY2(put(b.element, b.mask, b.value), which + " " + b.name);
        const std::vector<int> read = sim_image(r.sim);
        QVERIFY2(read == image, which);

        r.box.asked.clear();
        QVERIFY2(interrogate_once(r), which);
        QCOMPARE(r.app->state().serial_no, f->default_serial);
        QVERIFY2(r.box.asked.empty(), (which + ": " + QByteArray::fromStdString(first_text(r.box.asked))).constData());
        QVERIFY2(red_controls(w).isEmpty(), (which + ": " + red_controls(w).join(u' ').toUtf8()).constData());
        QCOMPARE(w.view().panel[Ctl::mode_button].caption.trimmed(), QString::fromLatin1(m.name));

        std::vector<int> expected = read;
        bool pending = false;
        std::vector<Cleared> cleared = cleared_by_mode(family, m.mode, read);
        const QString title = w.windowTitle();
        for (const Bit& b : sweep.flags) {
          // A note ending in ':' is a value's whole name, not a switch's.
          const QString note = QString::fromLatin1(b.note ? b.note : "");
          const QString off = note.endsWith(u':') ? note + u' ' : note + QStringLiteral(" off: ");
          if (b.note && (title.contains(u'(' + off) || title.contains(QStringLiteral("; ") + off)))
            cleared.push_back({b.element, b.mask, b.off});
        }
        for (auto [e, bits, off] : cleared) {
          int& byte = expected[std::size_t(e - 19)];
          const int now = (byte & ~bits) | off;
          pending = pending || now != byte;
          byte = now;
        }
        // "MRI Safe" is ticked exactly while the implant holds it.
        for (const Bit& b : sweep.flags)
          if (std::string(b.name) == "MRI") {
            QVERIFY2(w.view().cmds[u"MRI"].visible, which);
            QVERIFY2(w.view().cmds[u"MRI"].checked == flags, which);
          }
        QVERIFY2(r.app->state().params_changed == (pending ? 1 : 0), which);
        QVERIFY2(w.command_button(Ctl::program_button)->isEnabled(), which);
        QVERIFY2(program(r), which);
        const std::vector<int> held = sim_image(r.sim);
        // The flags the mode decides alone, against the rules themselves: whatever the window
        // named, the implant holds them exactly when the mode keeps them.
        if (flags)
          for (const Bit& b : sweep.flags)
            if (const auto keeps = mode_keeps(family, m.mode, sweep.tag, {b.element, b.mask}))
              QVERIFY2((held[std::size_t(b.element - 19)] & b.mask) == (*keeps ? (b.value & b.mask) : 0),
                       (which + " " + b.name + (*keeps ? " kept" : " cleared") + " by the mode; named: " +
                        title.toUtf8())
                           .constData());
        for (int e = 0; e < f->param_bytes; ++e)
          QVERIFY2(held[std::size_t(e)] == expected[std::size_t(e)],
                   (which + " element " + QByteArray::number(19 + e) + ": " + QByteArray::number(held[std::size_t(e)]) +
                    " for " + QByteArray::number(expected[std::size_t(e)]) + "; named: " + title.toUtf8())
                       .constData());
        QVERIFY2(r.box.asked.empty(), (which + ": " + QByteArray::fromStdString(first_text(r.box.asked))).constData());
      }
    stop(r);
  }

  // A dual-chamber implant whose paced AV delay nibble is 0 (no entry): the delay, and the rate
  // read through it, show "---" and nothing is pending. No timing rule judges them: the one box
  // is the list of unread fields, nothing is red, and Program sends the implant's own bits back.
  // Once the clinician has chosen both, Program sends them.
  void unreadValuesInTimingRulesAreNotJudged() {
    Running r(5);
    r.sim.command("element 19 5");  // paced AV index + 1 = 0, sensed AV index 5
    QVERIFY(r.sim.log_has("control: element 19 5", kLoadedWaitMs));
    QVERIFY2(start(r), r.sim.error().c_str());
    MainWindow& w = r.app->window();
    const std::vector<int> read = sim_image(r.sim);
    r.box.answers = {1, 1, 1, 1};
    QTest::mouseClick(w.command_button(Ctl::interrogate_button), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(r.app->state().serial_no, sim::find_family(5)->default_serial, kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!r.box.asked.empty(), kLoadedWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(w.command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
    QCOMPARE(r.box.asked.size(), std::size_t{1});
    QCOMPARE(r.box.asked[0].text, std::string("Not readable: Paced AV Delay, Rate.\nShown as ---, kept as read and "
                                              "programmed back unchanged until a new value is chosen."));
    QCOMPARE(r.box.asked[0].icon, std::string("excl"));
    QCOMPARE(w.view().panel[Ctl::paced_av_delay_button].caption, QStringLiteral("---"));
    QCOMPARE(w.view().panel[Ctl::rate_bpm_button].caption, QStringLiteral("---"));
    QVERIFY2(red_controls(w).isEmpty(), red_controls(w).join(u' ').toUtf8().constData());
    QCOMPARE(r.app->state().params_changed, 0);
    QVERIFY(program(r));
    QCOMPARE(sim_image(r.sim), read);

    // The clinician picks a paced AV delay of 141 ms (index 5): the rate is still not read; the
    // rules that use it are not judged, the others pass.
    r.box.asked.clear();
    QTest::mouseClick(w.panel()->button(Ctl::paced_av_delay_button), Qt::LeftButton, {}, QPoint(5, 5));
    pickers::PickerWindow* av = r.app->pickers().window(pickers::PickerKind::av_delay_picker);
    QVERIFY(av);
    QTRY_VERIFY_WITH_TIMEOUT(av->isVisible(), kLoadedWaitMs);
    QTest::mouseClick(av->button(5), Qt::LeftButton);
    QCOMPARE(r.app->state().par.pavi_idx, 5);
    QCOMPARE(w.view().panel[Ctl::paced_av_delay_button].caption, QStringLiteral("141 ms"));
    QCOMPARE(w.view().panel[Ctl::paced_av_delay_button].colour, PanelColour::Blue);
    QCOMPARE(w.view().panel[Ctl::rate_bpm_button].caption, QStringLiteral("---"));
    QVERIFY(w.command_button(Ctl::program_button)->isEnabled());
    QVERIFY(r.box.asked.empty());
    // Then a rate of 60 bpm (index 15): every rule is judged, and passes.
    QTest::mouseClick(w.panel()->button(Ctl::rate_bpm_button), Qt::LeftButton, {}, QPoint(5, 5));
    pickers::PickerWindow* rate = r.app->pickers().window(pickers::PickerKind::Frtms);
    QVERIFY(rate);
    QTRY_VERIFY_WITH_TIMEOUT(rate->isVisible(), kLoadedWaitMs);
    QTest::mouseClick(rate->button(15), Qt::LeftButton);
    QCOMPARE(r.app->state().par.rate_idx, 15.0);
    QCOMPARE(r.app->state().params_changed, 1);
    QTRY_VERIFY_WITH_TIMEOUT(w.command_button(Ctl::program_button)->isEnabled(), kLoadedWaitMs);
    QVERIFY(r.box.asked.empty());
    QVERIFY(program(r));
    const std::vector<int> held = sim_image(r.sim);
    QCOMPARE(held[0], 16 * 6 + 5);   // paced index 5 + 1, sensed 5
    QCOMPARE(held[6] & 127, 54);     // DDD: 1003 - 141 ms in 15.625 ms steps, less 1
    for (int e : {1, 2, 3, 4, 5, 7, 8, 9, 10}) QCOMPARE(held[e], read[e]);
    stop(r);
  }

  // A plus implant whose mode byte names no mode: the message names the mode with the advice to
  // press Urgent (the advice these families give), and Program keeps the mode byte.
  void invalidModeOfAPlusImplantAdvisesUrgent() {
    Running r(28);
    r.sim.command("element 19 8");
    QVERIFY(r.sim.log_has("control: element 19 8", kLoadedWaitMs));
    QVERIFY2(start(r), r.sim.error().c_str());
    MainWindow& w = r.app->window();
    QVERIFY(interrogate(r, 28, sim::find_family(28)->default_serial));
    QCOMPARE(r.box.asked.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(r.box.asked[0].text),
             QStringLiteral("Pacemaker is programmed with Invalid value, Press Urgent button\nNot readable: "
                            "Mode.\nShown as ---, kept as read and programmed back unchanged until a new "
                            "value is chosen."));
    QCOMPARE(r.box.asked[0].icon, std::string("crit"));
    QCOMPARE(w.view().panel[Ctl::mode_button].caption, QStringLiteral("---"));
    QCOMPARE(r.app->state().params_changed, 0);
    QVERIFY(program(r));
    QCOMPARE(sim_image(r.sim)[0], 8);
    stop(r);
  }

  // Families 5..8, 10 hold the hysteresis in four bits of 15.625 ms. At 40 bpm (1503 ms) 20 %
  // would be 19 steps: the picker does not offer it, and when a rate change makes a chosen
  // hysteresis too long, a rule holds Program back with its message; the implant keeps its set.
  void dualHysteresisTooLongIsNeverSentCut() {
    Running r(7);
    QVERIFY2(start(r), r.sim.error().c_str());
    MainWindow& w = r.app->window();
    QVERIFY(interrogate(r, 7, sim::find_family(7)->default_serial));
    ProgramState& st = r.app->state();
    st.par.mode_idx = 0;  // VVI carries the hysteresis
    st.par.rate_idx = 5;  // 40 bpm
    w.update_screen();
    QTest::mouseClick(w.panel()->button(Ctl::hysteresis_button), Qt::LeftButton, {}, QPoint(5, 5));
    pickers::PickerWindow* hy = r.app->pickers().window(pickers::PickerKind::fhy);
    QVERIFY(hy);
    QTRY_VERIFY_WITH_TIMEOUT(hy->isVisible(), kLoadedWaitMs);
    // 15 % (14 steps, 219 ms) fits; 20 % (19 steps) does not and is not offered.
    QVERIFY(hy->button(3)->isVisible());
    QVERIFY(!hy->button(4)->isVisible());
    QVERIFY(!hy->button(9)->isVisible());
    QTest::mouseClick(hy->button(3), Qt::LeftButton);
    QCOMPARE(st.par.hyst_idx, 3);
    QVERIFY(w.command_button(Ctl::program_button)->isEnabled());

    // A slower rate makes the same 15 % too long (36 bpm, 1659 ms: 16 steps).
    r.box.asked.clear();
    st.par.rate_idx = 3;
    w.update_screen();
    QVERIFY(!r.box.asked.empty());
    QVERIFY(QString::fromStdString(r.box.asked.back().text)
                .contains(QStringLiteral("Hysteresis too long for this rate")));
    QVERIFY(!w.command_button(Ctl::program_button)->isEnabled());
    QCOMPARE(w.view().panel[Ctl::hysteresis_button].colour, PanelColour::Red);
    QCOMPARE(count_of(r.sim.log_text(), "programming: "), 0);
    stop(r);
  }
};

QTEST_MAIN(ReadBackSim)
#include "qtest_read_back_sim.moc"
