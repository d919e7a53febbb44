// Lead impedance: requests by group, conversions, result texts and the command's paths.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "common/message_box.h"
#include "fake_tools.h"
#include "models/codec_fixed_tables.h"
#include "tools/impedance_command.h"
#include "tools/impedance_values.h"

using namespace tools;
using fake::Bytes;

namespace {

// Checks the impedance measurement in layers: the request bytes for each family, the conversion
// from raw byte to ohms, the texts for box and log, and the command that joins them. Pure
// functions are called with a state made by plus_state. The command tests use the Boxes fixture,
// queue replies on a fake port and answers in a scripted message box, then look at what was
// written, asked and logged. The state holds two parameter sets, par for what is chosen on screen
// and pm for what the implant holds, and the measurement has to follow pm.
const QString CR = QString(QChar(13));

// An implant as read: the working set and the implant's own set agree.
ProgramState plus_state(int code, int mode, int biv = 0) {
  ProgramState st;
  st.model_code = code;
  // The model id 60 and the serial bytes 1 and 2 reappear in the request head in this order, which
  // makes them easy to find in the expected bytes.
  st.model_id_var = 60;
  st.sn_hi = 1;
  st.sn_lo = 2;
  st.par.mode_idx = mode;
  st.par.biv_on = biv;
  // Copied last, once the mode and the biventricular switch are set; copied earlier, the implant's
  // own set would lack them.
  st.pm = st.par;
  return st;
}

// from must not exceed the request's length. The tests pass 14, the length of the head that the
// families share.
Bytes tail_from(const std::vector<std::uint8_t>& req, std::size_t from) {
  return Bytes(req.begin() + from, req.end());
}

// The box is installed before each test and removed after it, so no pointer to a destroyed box is
// left for the tests that run without this fixture.
class Boxes : public ::testing::Test {
 protected:
  void SetUp() override { set_message_box(&box); }
  void TearDown() override { set_message_box(nullptr); }
  ScriptedMessageBox box;
};

}  // namespace

TEST(ImpedanceRequest, CommonHeadAndGroupTails) {
  ProgramState st = plus_state(21, 4);  // AAI
  auto r = impedance_request(st);
  // The second byte counts the bytes after itself: 14 head bytes and 9 tail bytes make 23, less 2
  // is 21. It is the one head byte that changes with the family and mode in this test.
  EXPECT_EQ(Bytes(r.begin(), r.begin() + 14),
            (Bytes{100, 21, 39, 3, 3, 5, 3, 60, 1, 2, 1, 1, 1, 244}));
  // Each lead takes a group of three bytes sent twice, and the tail closes with 83, 2 and a last
  // byte. On the plus families that last byte matches the number of leads asked for, here one.
  EXPECT_EQ(tail_from(r, 14), (Bytes{138, 13, 16, 138, 13, 16, 83, 2, 1}));

  st = plus_state(19, 4);
  // Family 19 asks for its single lead with 137, where 21 uses 138 in the same mode.
  EXPECT_EQ(impedance_request(st)[14], 137);

  st = plus_state(28, 8, -1);  // DDD, biventricular
  r = impedance_request(st);
  EXPECT_EQ(r[1], 33);
  // Three leads in the order atrium, ventricle, left ventricle, with the codes 138, 137 and 136.
  // The tail is 21 bytes long, so the second byte is 14 + 21 - 2 = 33.
  EXPECT_EQ(tail_from(r, 14), (Bytes{138, 13,  16, 138, 13,  16, 137, 13, 16, 137, 13,
                                     16,  136, 13, 16,  136, 13, 16,  83, 2,  3}));
  st = plus_state(16, 15, -1);  // VDDR, biventricular
  r = impedance_request(st);
  EXPECT_EQ(r[1], 27);
  // VDDR leaves the atrial lead out, so biventricular pacing gives two leads: the tail starts at
  // 137 and its last byte is 2.
  EXPECT_EQ(tail_from(r, 14),
            (Bytes{137, 13, 16, 137, 13, 16, 136, 13, 16, 136, 13, 16, 83, 2, 2}));
  st = plus_state(16, 11);  // DDI
  // DDI without biventricular pacing also has two leads, the atrium and the ventricle, hence the
  // same length as the case above.
  EXPECT_EQ(impedance_request(st)[1], 27);

  st = plus_state(25, 19);
  r = impedance_request(st);
  EXPECT_EQ(r[1], 34);
  // The rate responsive family puts its own 13 bytes in front of the lead groups. Its last byte is
  // 2 although one lead is asked for, so the plus families' rule does not carry over.
  EXPECT_EQ(tail_from(r, 14), (Bytes{170, 3,  1,   5,  1,  6,   1,  1,  1,  244, 54,
                                     13,  16, 138, 13, 16, 138, 13, 16, 83, 2,   2}));
  for (int code : {1, 5, 12}) {
    st = plus_state(code, 0);
    r = impedance_request(st);
    EXPECT_EQ(r[1], 27);
    // These families share one fixed tail whatever their number of leads; only the last byte tells
    // family 1 from the dual-chamber ones.
    EXPECT_EQ(tail_from(r, 14), (Bytes{170, 3, 1, 5, 1, 6, 16, 54, 9, 0, 163, 16, 83, 2,
                                       std::uint8_t(code == 1 ? 1 : 2)}));
  }
}

TEST(ImpedanceConversion, TablesOfRawBytes) {
  struct Case {
    int x;
    int ohms;
  };
  // The bottom of this conversion is not monotonic: 76 gives 40 ohms, while 75 and 0 both give
  // 116. At the top, 170 and 255 both end at 2000, so a large byte cannot run past the table.
  for (auto c :
       {Case{100, 135}, {150, 762}, {76, 40}, {75, 116}, {0, 116}, {170, 2000}, {255, 2000}})
    EXPECT_EQ(lead_imp_ohms(c.x), c.ohms) << c.x;
  // From 245 upward the result stays at one ceiling, 239 * 239 = 57121 ohms, far above what the
  // texts show as a number.
  for (auto c : {Case{200, 818}, {150, 216}, {245, 239 * 239}, {255, 239 * 239}})
    EXPECT_EQ(one_byte_ohms(c.x, 1), c.ohms) << c.x;
  // The second argument selects the model's conversion: byte 150 is 216 ohms for model 1 but 501
  // for model 11.
  EXPECT_EQ(one_byte_ohms(150, 11), 501);
  for (auto c : {Case{0, 50}, {100, 274}, {180, 780}, {200, 1343}})
    EXPECT_EQ(rate_single_ohms(c.x), c.ohms) << c.x;
  // 242 and above lie beyond the curve (it rises without bound towards 242): an open lead,
  // never a negative value shown as a low impedance.
  for (int x = 242; x <= 255; ++x) EXPECT_EQ(rate_single_ohms(x), kOpenLead) << x;
  // 241 is the last byte with a finite value. It has to exceed 1500 already, so that it reads as
  // high just like the open lead above it.
  EXPECT_GT(rate_single_ohms(241), 1500);
  for (auto c : {Case{5, 668}, {12, 300}, {0, 640}, {61, 1550}})
    EXPECT_EQ(table_dual_ohms(c.x), c.ohms) << c.x;
  // The expected value is taken from the table itself, so this line checks that the entry goes
  // through raise_rule and stays right if the table changes.
  EXPECT_EQ(table_dual_ohms(36), raise_rule(fixed::imp_ohm_tbl[36]));
  EXPECT_EQ(formula_dual_ohms(100, 6, true, 0, 0), 484);
  EXPECT_EQ(formula_dual_ohms(128, 7, true, 0, 0), 481);
  // With the 3.5 V output switched on, the same byte loses 125 ohms: 481 - 125 = 356.
  EXPECT_EQ(formula_dual_ohms(128, 7, true, 1, 0), 356);
}

TEST(ImpedanceTexts, ImpDispBoundsAndLetters) {
  ProgramState st = plus_state(21, 8);
  ImpTexts t;
  QString a = "A", v = "V";
  ImpDisp(st, t, 500, a);
  // The second call adds to the same texts, so box and log hold both leads, parted by a carriage
  // return, while the stored values stay separate per lead.
  ImpDisp(st, t, 1600, v);
  EXPECT_EQ(t.box, "AImpedance is 500 ohms " + CR + "VImpedance >> 1500 ohms");
  EXPECT_EQ(t.log, "AImpedance 500ohms" + CR + "VImpedance>1500 ohms");
  EXPECT_EQ(st.imp_a_txt, " 500");
  EXPECT_EQ(st.imp_v_txt, ">>1500");

  struct Case {
    int z;
    const char* stored;
  };
  // Both limits count as out of range in this set: 1500 is already high and 250 already low, so
  // 251 to 1499 is what is shown as a number.
  for (auto c : {Case{1500, ">>1500"}, {250, "<<250"}, {251, " 251"}, {1499, " 1499"}}) {
    ProgramState s = plus_state(19, 8);
    ImpTexts u;
    // The channel name needs a variable of its own, because ImpDisp changes it: on these families
    // it comes back empty.
    QString ch = "V";
    ImpDisp(s, u, c.z, ch);
    EXPECT_EQ(s.imp_v_txt, c.stored);
    EXPECT_EQ(ch, "");  // 16 and 19 show no letter
  }
}

TEST(ImpedanceTexts, OtherGroupsSets) {
  ProgramState st = plus_state(7, 8);
  ImpTexts t;
  formula_dual_atrial_texts(st, t, 481);
  formula_dual_ventricular_texts(st, t, 1600);
  // The texts are compared character by character, including the quote mark after the atrial value
  // and the blank before the V.
  EXPECT_EQ(t.box, "AImpedance is 481 ohms\"" + CR + " V Impedance >> 1500 ohms");
  EXPECT_EQ(t.log, "AImpedance 481ohms" + CR + "VImpedance>1500 ohms");

  st = plus_state(5, 8);
  // The text functions append to t, so it is emptied before the next family; otherwise the earlier
  // lines would remain in front.
  t = {};
  table_dual_atrial_texts(st, t, 668);
  table_dual_ventricular_texts(st, t, 300);
  EXPECT_EQ(t.box, "A Impedance is 668 ohms       " + CR + "V Impedance 300 ohms     ");
  EXPECT_EQ(t.log, "AImpedance 668 ohms" + CR + "VImpedance 300 ohms");

  st = plus_state(25, 19);
  t = {};
  rate_single_texts(st, t, 780);
  EXPECT_EQ(t.box, "Impedance is 780 ohms");
  EXPECT_EQ(t.log, "Impedance 780ohms");
  // A single-chamber family has no atrial reading, so the atrial text is set to NA rather than
  // left as it was.
  EXPECT_EQ(st.imp_a_txt, "NA");
  EXPECT_EQ(st.imp_v_txt, " 780");

  // The single-chamber set keeps 1500 and 250 in range; 7/12/24 show 1490 as high.
  st = plus_state(1, 0);
  t = {};
  // The function returns the box text of this reading alone, so t can serve three calls in a row
  // without mixing them.
  EXPECT_EQ(one_byte_texts(st, t, 1500), "Impedance is 1500 ohms");
  EXPECT_EQ(one_byte_texts(st, t, 250), "Impedance is 250 ohms");
  EXPECT_EQ(one_byte_texts(st, t, 249), "Impedance << 250 ohms ");
  st = plus_state(12, 8);
  t = {};
  formula_dual_atrial_texts(st, t, 1490);
  EXPECT_EQ(st.imp_a_txt, ">>1500");
  st = plus_state(6, 8);
  t = {};
  formula_dual_atrial_texts(st, t, 1490);
  // The same 1490 ohms stays a number on family 6, so the lower limit belongs to certain families
  // and not to the whole text set.
  EXPECT_EQ(st.imp_a_txt, " 1490");
}

// The log text of a measurement in the room its entry keeps beside the longest stamp (41 on
// the plus families, 38 on the others), built by the families' own text sets with the longest
// values: as it stands when it fits, else shorter with every lead's value whole.
TEST(ImpedanceTexts, TheLogTextKeepsEveryValueBesideTheStamp) {
  struct Lead {
    const char* channel;  // plus leads: "A", "V", "LV"; older sets: "A" or "V"
    int z;
  };
  struct Case {
    const char* name;
    int family;
    std::vector<Lead> leads;
    QString meant;
  };
  // Each expected text follows from a count. Two plus values such as AImpedance>1500 ohms take 20
  // characters each, with the carriage return 41, which just fits. With LV the total is 42, so the
  // blank and the final s go. Three leads share one word and one unit, 36 characters in all. On
  // the older families the same 41 exceed their room of 38 and shrink to 37.
  const std::vector<Case> cases = {
      {"plus A V high, fits", 28, {{"A", 2000}, {"V", 2000}},
       "AImpedance>1500 ohms" + CR + "VImpedance>1500 ohms"},
      {"plus V LV high", 28, {{"V", 2000}, {"LV", 2000}},
       "VImpedance>1500ohm" + CR + "LVImpedance>1500ohm"},
      {"plus three high", 21, {{"A", 2000}, {"V", 1500}, {"LV", 2000}},
       "Impedance A>1500 V>1500 LV>1500 ohms"},
      {"plus three in range", 28, {{"A", 1499}, {"V", 1499}, {"LV", 1499}},
       "Impedance A 1499 V 1499 LV 1499 ohms"},
      {"plus three mixed", 28, {{"A", 520}, {"V", 35}, {"LV", 1600}},
       "Impedance A 520 V<250 LV>1500 ohms"},
      {"plus one lead", 19, {{"V", 2000}}, "Impedance>1500 ohms"},
      {"table dual high", 5, {{"A", 1550}, {"V", 1550}},
       "AImpedance>1500ohm" + CR + "VImpedance>1500ohm"},
      {"table dual in range", 10, {{"A", 1499}, {"V", 1499}},
       "AImpedance 1499ohm" + CR + "VImpedance 1499ohm"},
      {"table dual ventricle only", 5, {{"V", 1550}}, CR + "VImpedance>1500 ohms"},
      {"formula dual in range", 7, {{"A", 1489}, {"V", 1499}},
       "AImpedance 1489ohm" + CR + "VImpedance 1499ohm"},
      {"formula dual low and high", 12, {{"A", 100}, {"V", 1600}},
       "AImpedance<250ohm" + CR + "VImpedance>1500ohm"},
      {"formula dual short, fits", 6, {{"A", 484}, {"V", 300}},
       "AImpedance 484ohms" + CR + "VImpedance 300ohms"},
      {"rate responsive high", 25, {{"V", 1600}}, "Impedance >> 1500 ohms"},
  };
  for (const Case& c : cases) {
    ProgramState st = plus_state(c.family, 8);
    ImpTexts t;
    const bool plus = c.family == 16 || c.family == 19 || c.family == 21 || c.family == 28;
    for (const Lead& l : c.leads) {
      const QString ch = l.channel;
      if (plus) {
        // A copy is passed because ImpDisp may blank the name it is given.
        QString channel = ch;
        ImpDisp(st, t, l.z, channel);
      } else if (c.family == 25) {
        rate_single_texts(st, t, l.z);
      } else if (c.family == 5 || c.family == 10) {
        ch == "A" ? table_dual_atrial_texts(st, t, l.z) : table_dual_ventricular_texts(st, t, l.z);
      } else {
        // Reached by the formula families, 6, 7 and 12 in this list. A new case of another family
        // would silently use these texts unless it gets a branch above.
        ch == "A" ? formula_dual_atrial_texts(st, t, l.z)
                  : formula_dual_ventricular_texts(st, t, l.z);
      }
    }
    const int room = plus ? 41 : 38;
    const QString fitted = fitted_impedance_log(st, t.log, room);
    EXPECT_EQ(fitted, c.meant) << c.name;
    // Checked besides the text itself, so that an expected text written too long in the table
    // fails as well.
    EXPECT_LE(fitted.size(), room) << c.name;
  }
}

TEST_F(Boxes, PlusFamilyMeasuresLogsAndShows) {
  ProgramState st = plus_state(19, 4);  // AAI on 19
  fake::Port port;
  fake::Effects fx;
  fake::Log log;
  port.answers[100] = {fake::wire(4, {100, 200})};        // 200 -> y 250 -> 189 -> 2000
  // Takes the place of the reply queued on the line above, so the command sees 110 and the lead
  // reads low.
  port.answers[100].front() = fake::wire(4, {100, 110});  // y 70: 236 ohms
  box.answers = {2};
  EXPECT_EQ(on_impedance_clicked(st, port, fx, log), ImpedanceOutcome::Shown);
  ASSERT_EQ(port.written.size(), 1u);
  // fake::wire is given the request code and the bytes after the length byte, so the list starts
  // at 39, the third byte of the request.
  EXPECT_EQ(port.written[0], fake::wire(100, {39,  3,   3,  5,  3,   60, 1,  2,  1, 1, 1,
                                              244, 137, 13, 16, 137, 13, 16, 83, 2, 1}));
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Impedance << 250 ohms");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Impedance<250 ohms");
  EXPECT_EQ(log.entries[0].kind, 4);
  EXPECT_TRUE(log.entries[0].plus);
  EXPECT_EQ(st.imp_v_txt, "<<250");
  // Even in AAI, family 19's one reading is kept as the ventricular text and the atrial one says
  // NA.
  EXPECT_EQ(st.imp_a_txt, "NA");
  EXPECT_FALSE(fx.toolbar_pressed(7));
  EXPECT_EQ(port.threshold, 46);
  // The watchdog setting must be the last effect, after the button and the threshold are restored;
  // anything the command did later would show here.
  EXPECT_EQ(fx.calls.back(), "watchdog 10000");
}

TEST_F(Boxes, OutputOffModeSendsNothingAndRestoresTheMarker) {
  ProgramState st = plus_state(1, 25);
  fake::Port port;
  fake::Effects fx;
  fake::Log log;
  fx.mode = "OFF";
  fx.marker = true;
  EXPECT_EQ(on_impedance_clicked(st, port, fx, log), ImpedanceOutcome::ModeRefused);
  EXPECT_TRUE(port.written.empty());
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Can not measure impedance in this mode");
  EXPECT_TRUE(fx.marker);  // switched off for the command, on again at its end
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(Boxes, DamagedReplyOffersRetryWhichRepeatsTheRequest) {
  ProgramState st = plus_state(1, 0);
  fake::Port port;
  fake::Effects fx;
  fake::Log log;
  Bytes bad = fake::wire(4, {100, 200});
  // One flipped bit outside the payload is enough: the bytes still look like a reading, and only
  // the check of the CRC can reject them.
  bad[bad.size() - 2] ^= 1;  // spoil the CRC
  // Replies are used up in order, the spoiled one for the first request and the good one for the
  // retry.
  port.answers[100] = {bad, fake::wire(4, {100, 200})};
  // Answer 1 at the error box repeats the measurement; answer 2 at the result box ends the
  // command.
  box.answers = {1, 2};
  EXPECT_EQ(on_impedance_clicked(st, port, fx, log), ImpedanceOutcome::Shown);
  EXPECT_EQ(port.written.size(), 2u);
  ASSERT_EQ(box.asked.size(), 2u);
  EXPECT_EQ(box.asked[0].text, "Impedance Error");
  EXPECT_EQ(box.asked[1].text, "Impedance is 818 ohms");
  // The failed try stays in the log as an error entry, followed by the result, so a retry does not
  // wipe out the trace of the failure.
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_TRUE(log.entries[0].error);
  EXPECT_EQ(log.entries[1].text, "Impedance is 818 ohms");
}

TEST_F(Boxes, RefusalForAnUninterrogatedImplantOffersInterrogationAndKeepsTheMarkerOff) {
  ProgramState st = plus_state(5, 8);
  // 258 is the serial number made of the bytes in plus_state, 1 * 256 + 2, and has to appear in
  // the message below.
  st.serial_no = 258;
  fake::Port port;
  fake::Effects fx;
  fake::Log log;
  fx.marker = true;
  // A reply of kind 5 that names request 100 is a refusal, where kind 4 carries a reading.
  port.answers[100] = {fake::wire(5, {100, 79})};
  box.answers = {1};
  EXPECT_EQ(on_impedance_clicked(st, port, fx, log), ImpedanceOutcome::NotInterrogated);
  // The implant under the wand is not the one shown.
  EXPECT_EQ(box.asked[0].text,
            "The pacemaker under the wand did not take the request for the one shown (serial "
            "number 258): it may be another pacemaker.\nPacemaker is not Interrogated, "
            "Interrogate?");
  EXPECT_EQ(box.asked[0].icon, "crit");
  EXPECT_NE(std::find(fx.calls.begin(), fx.calls.end(), "interrogate"), fx.calls.end());
  // The marker was on before the command. Unlike the refusal in OFF mode, which switches it on
  // again, this path leaves it off once interrogation is chosen.
  EXPECT_FALSE(fx.marker);
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(Boxes, DualChamberLeadsLeftOutByTheModeByte) {
  ProgramState st = plus_state(8, 8);  // family 8: the atrial lead is never shown
  st.param_buf[24] = 48;
  fake::Port port;
  fake::Effects fx;
  fake::Log log;
  // Two readings come back although one is shown. The ventricular one gives 116 ohms, which is
  // raised by 400 to 516.
  port.answers[100] = {fake::wire(4, {100, 128, 128})};  // V: 116, raised to 516
  box.answers = {2};
  on_impedance_clicked(st, port, fx, log);
  ASSERT_EQ(box.asked.size(), 1u);
  // The text begins with the carriage return that would part the two leads, since the ventricular
  // text brings it along even when the atrial line is missing.
  EXPECT_EQ(QString::fromStdString(box.asked[0].text), CR + " V Impedance is 516 ohms");
}

// A measurement is the implant's, with the set it holds: an amplitude, a mode or a switch chosen
// and not yet programmed changes neither the leads asked for nor the ohms. Family 7 and 8's
// 3.5 V output takes 125 ohms off the atrial and 150 off the ventricular lead: raw byte 128 is
// 481 ohms atrial, 516 ventricular (raised), with the 3.5 V output held 356 and 366.
TEST_F(Boxes, TheMeasurementIsOfTheSetTheImplantHolds) {
  struct Case {
    const char* name;
    int family;
    int mode;                          // held; the caption shows the chosen one
    std::function<void(ParamSet&)> held;
    std::function<void(ParamSet&)> chosen;
    QString caption;                   // the mode button
    Bytes reply;
    // Without a value the request bytes are not compared; the cases that have one are those where
    // the chosen mode or switch would ask for other leads.
    std::optional<Bytes> asked;        // request bytes from 14 on
    QString box;                       // none: nothing measured, the mode box
  };
  const Bytes two = fake::wire(4, {100, 128, 128});
  // The last two cases form a pair: with OFF held the measurement is refused although the button
  // says DDD, and with DDD held it runs although the button says OFF. So the implant's mode
  // decides, not the caption.
  const Case cases[] = {
      {"7, 3.5 V held, 5.0 V chosen", 7, 8, [](ParamSet& p) { p.amp35_a_on = p.amp35_v_on = 1; },
       [](ParamSet& p) { p.amp35_a_on = p.amp35_v_on = 0; }, "DDD", two, std::nullopt,
       "AImpedance is 356 ohms\"" + CR + " V Impedance is 366 ohms"},
      {"7, 5.0 V held, 3.5 V chosen", 7, 8, [](ParamSet&) {},
       [](ParamSet& p) { p.amp35_a_on = p.amp35_v_on = 1; }, "DDD", two, std::nullopt,
       "AImpedance is 481 ohms\"" + CR + " V Impedance is 516 ohms"},
      {"8, 3.5 V held, 2.5 V chosen", 8, 8, [](ParamSet& p) { p.amp35_v_on = 1; },
       [](ParamSet& p) { p.amp35_v_on = 0; p.amp_v_idx = 1; }, "DDD", two, std::nullopt,
       CR + " V Impedance is 366 ohms"},
      {"21 in DDD, VVI chosen", 21, 8, [](ParamSet&) {}, [](ParamSet& p) { p.mode_idx = 0; }, "VVI",
       fake::wire(4, {100, 110, 110}), Bytes{138, 13, 16, 138, 13, 16, 137, 13, 16, 137, 13, 16, 83, 2, 2},
       "AImpedance << 250 ohms" + CR + "VImpedance << 250 ohms"},
      {"28 biventricular in VDD, off chosen", 28, 9, [](ParamSet& p) { p.biv_on = -1; },
       [](ParamSet& p) { p.biv_on = 0; }, "VDD", fake::wire(4, {100, 110, 110}),
       Bytes{137, 13, 16, 137, 13, 16, 136, 13, 16, 136, 13, 16, 83, 2, 2},
       "VImpedance << 250 ohms" + CR + "LVImpedance << 250 ohms"},
      {"21 in OFF, DDD chosen", 21, 25, [](ParamSet&) {}, [](ParamSet& p) { p.mode_idx = 8; }, "DDD", two,
       std::nullopt, ""},
      {"21 in DDD, OFF chosen", 21, 8, [](ParamSet&) {}, [](ParamSet& p) { p.mode_idx = 25; }, "OFF",
       fake::wire(4, {100, 110, 110}), std::nullopt, "AImpedance << 250 ohms" + CR + "VImpedance << 250 ohms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState st = plus_state(c.family, c.mode);
    st.param_buf[24] = 48;  // 5..8, 10: DDD in the image
    c.held(st.par);
    // The order of these steps is the point of the test: the held change goes into par and is
    // copied to pm, and only then is the chosen change made in par. Copied later, both sets would
    // agree and a measurement using the wrong one would pass.
    st.pm = st.par;
    c.chosen(st.par);
    fake::Port port;
    fake::Effects fx;
    fake::Log log;
    fx.mode = c.caption;
    port.answers[100] = {c.reply};
    // All cases run within one test and share the fixture's box, so questions of the previous case
    // are removed before counting.
    box.asked.clear();
    box.answers = {2};
    const ImpedanceOutcome out = on_impedance_clicked(st, port, fx, log);
    ASSERT_EQ(box.asked.size(), 1u);
    if (c.box.isEmpty()) {
      EXPECT_EQ(out, ImpedanceOutcome::ModeRefused);
      EXPECT_TRUE(port.written.empty());
      EXPECT_EQ(box.asked[0].text, "Can not measure impedance in this mode");
      // A refused case has nothing written, so the checks on the request and the reading below do
      // not apply to it.
      continue;
    }
    EXPECT_EQ(out, ImpedanceOutcome::Shown);
    ASSERT_EQ(port.written.size(), 1u);
    if (c.asked) EXPECT_EQ(tail_from(impedance_request(st), 14), *c.asked);
    EXPECT_EQ(box.asked[0].text, c.box.toStdString());
  }
}

TEST_F(Boxes, RecoveryTimerReportsAHangingMeasurementAndShowsTheMainWindow) {
  ProgramState st;
  fake::Effects fx;
  // A button still down together with a hidden main window is the picture of a measurement that
  // never came back.
  fx.pressed[7] = true;
  fx.main_visible = false;
  on_recovery_timer(st, fx);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, "Impedance Error, Timeout");
  EXPECT_FALSE(fx.toolbar_pressed(7));
  ASSERT_EQ(fx.grid_rows.size(), 1u);
  EXPECT_EQ(fx.grid_rows[0], "Impedance Error, Timeout");
  EXPECT_TRUE(fx.main_visible);

  // The first call has cleared both conditions, so a timer that fires again must not repeat the
  // box or the grid row.
  on_recovery_timer(st, fx);  // button up, window shown: nothing more
  EXPECT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(fx.grid_rows.size(), 1u);
}

TEST_F(Boxes, ASecondCommandWhileOneRunsIsRefused) {
  ProgramState st = plus_state(1, 0);
  // Another command holds the gate and waits for its reply (the only time a second one comes).
  st.command_running = true;
  st.exchange_waits = 1;
  fake::Port port;
  fake::Effects fx;
  fake::Log log;
  EXPECT_EQ(on_impedance_clicked(st, port, fx, log), ImpedanceOutcome::Busy);
  EXPECT_TRUE(port.written.empty());
  // The refusal has to come before any effect, because touching the button, marker or watchdog
  // would disturb the command that is still waiting.
  EXPECT_TRUE(fx.calls.empty());
  EXPECT_TRUE(st.command_running);  // the running command keeps its guard
}
