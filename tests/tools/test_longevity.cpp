// The battery-life estimate: the worked examples, bands, voltage steps and window layouts.
#include <gtest/gtest.h>

#include "tools/longevity.h"

using namespace tools;

namespace {
LongevityInputs base(int code, const char* mode, double amp, double cap) {
  LongevityInputs in;
  in.model_code = code;
  in.mode = mode;
  in.rate = "60";
  in.amp_a = in.amp_v = QString::number(amp);
  in.pw_a = in.pw_v = ".4";
  in.batt_capacity = cap;
  return in;
}
}  // namespace

TEST(Longevity, WorkedExamples) {
  EXPECT_NEAR(pulse_current(2.5, 0.0004, 1.0), 4.0529, 2e-4);  // "about"
  LongevityResult r = estimate_longevity(base(1, "VVI", 2.5, 1.26));
  EXPECT_NEAR(r.current_ua, 15.1528, 1e-4);
  EXPECT_NEAR(r.life_years, 9.4923, 1e-4);
  EXPECT_EQ(r.estimated, "9 Yrs 5 Mon");
  // No measured voltage: the remaining life is the estimate at the nominal voltage.
  EXPECT_EQ(r.remaining, "9 Yrs 5 Mon");
  EXPECT_EQ(r.voltage, "2.80 V");

  r = estimate_longevity(base(5, "DDD", 2.5, 1.55));
  EXPECT_NEAR(r.current_ua, 25.2056, 1e-4);
  EXPECT_NEAR(r.life_years, 7.0199, 1e-4);
  EXPECT_EQ(r.estimated, "7 Yrs 0 Mon");

  r = estimate_longevity(base(12, "DDDR", 3.5, 1.26));
  EXPECT_NEAR(r.current_ua, 28.4504, 1e-4);
  EXPECT_EQ(r.estimated, "5 Yrs 0 Mon");
}

// Each row's current and texts were worked out apart from this code, by the estimate's written
// steps in double precision: the pulse current of each channel by its amplitude band (low
// 0.2..2.5 V, mid 2.6..5.0 V and anything between or outside the bands, high 5.2..7.5 V), the
// family group and the two mode tables, the share of paced beats, the static term (2.1 f + 6 on
// the single group, 2.4 f + 6 in the high band, 2.1 f + 12 on the dual group), the rate-response
// additions of 13 and 25, -2.5 on 12, 24 and 28, +3, then life = C x 10^6 / (8760 I) years, whole
// years and Int(fraction x 365 / 30) months, and the remaining capacity by the voltage steps.
struct EstimateCase {
  int code;
  const char* mode;
  const char *rate, *percent, *amp_a, *pw_a, *amp_v, *pw_v, *amp_lv, *pw_lv, *biv_caption;
  bool biv_ticked;
  double capacity, volts;
  double current_ua;
  const char *estimated, *remaining, *voltage;
};

constexpr EstimateCase kEstimates[] = {
      {1, "VVI", " 60", "100%", " 2.5", " .4", "", "", "", "", "", false, 1.26, 0, 15.152793474991123, "9 Yrs 5 Mon", "9 Yrs 5 Mon", "2.80 V"},
      {1, "VVI", " 70", "100%", " 2.55", " .5", "", "", "", "", "", false, 1.26, 2.77, 17.38089645068576, "8 Yrs 3 Mon", "7 Yrs 0 Mon", " 2.77 V"},
      {3, "VVI", " 60", "100%", " 5.1", " 1", "", "", "", "", "", false, 1.75, 2.72, 29.846005680425726, "6 Yrs 8 Mon", "4 Yrs 4 Mon", " 2.72 V"},
      {9, "AAI", " 80", "100%", " 5.2", " .4", "", "", "", "", "", false, 1.55, 2.68, 29.063460289057453, "6 Yrs 1 Mon", "2 Yrs 8 Mon", " 2.68 V"},
      {4, "VVI", " 60", "50%", " 7.5", " .4", "", "", "", "", "", false, 1.26, 2.62, 20.520861935187327, "7 Yrs 0 Mon", "1 Yrs 9 Mon", " 2.62 V"},
      {2, "VVI", " 60", "100%", " .1", " .4", "", "", "", "", "", false, 1.26, 2.57, 11.262148656625552, "12 Yrs 9 Mon", "2 Yrs 6 Mon", " 2.57 V"},
      {11, "VVI", " 60", "100%", " 8", " .4", "", "", "", "", "", false, 1.26, 2.52, 24.071892530044195, "5 Yrs 11 Mon", "0 Yrs 10 Mon", " 2.52 V"},
      {27, "VVIR", " 100", "0%", " 3.5", " .4", "", "", "", "", "", false, 1.26, 2.47, 12.5, "11 Yrs 6 Mon", "1 Yrs 1 Mon", " 2.47 V"},
      {13, "VVIR", " 60", "100%", " 2.5", " .4", "", "", "", "", "", false, 1.26, 2.42, 19.65279347499112, "7 Yrs 3 Mon", "0 Yrs 4 Mon", " 2.42 V"},
      {25, "VVI", " 60", "90%", " 2.6", " .4", "", "", "", "", "", false, 1.26, 2.399, 16.39427856503793, "8 Yrs 9 Mon", "0 Yrs 0 Mon", " 2.399 V"},
      {29, "AAIR", " 60", "100%", " 2.5", " .4", "", "", "", "", "", false, 1.26, 2.79, 15.152793474991123, "9 Yrs 5 Mon", "9 Yrs 5 Mon", " 2.79 V"},
      {5, "DDD", " 60", "100%", " 2.5", " .4", " 2.5", " .4", "", "", "", false, 1.55, 0, 25.205586949982248, "7 Yrs 0 Mon", "7 Yrs 0 Mon", "2.80 V"},
      {5, "DDD", " 60", "100%", " 2.5", " .4", " 2.5", " .4", "", "", "", false, 1.55, 2.7, 25.205586949982248, "7 Yrs 0 Mon", "--", " 2.7 V"},
      {7, "VDD", " 60", "100%", " 3", " .5", " 2.5", " .4", "", "", "", false, 1.55, 0, 27.15279347499112, "6 Yrs 6 Mon", "6 Yrs 6 Mon", "2.80 V"},
      {8, "AAI", " 60", "100%", " 2.5", " .4", " 2.5", " .4", "", "", "", false, 1.55, 0, 17.1, "10 Yrs 4 Mon", "10 Yrs 4 Mon", "2.80 V"},
      {10, "DDD", " 60", "100%", " 2.5", " .4", " 3.5", " .4", "", "", "", false, 1.55, 0, 22.775202981894335, "7 Yrs 9 Mon", "7 Yrs 9 Mon", "2.80 V"},
      {6, "DDD", " 60", "100%", " 2.5", " .4", " 2.5", " .4", " 7", " .5", "ON", false, 1.55, 0, 35.173480144412096, "5 Yrs 0 Mon", "5 Yrs 0 Mon", "2.80 V"},
      {6, "DDD", " 60", "100%", " 2.5", " .4", " 2.5", " .4", " 7", " .5", "OFF", true, 1.55, 0, 25.205586949982248, "7 Yrs 0 Mon", "7 Yrs 0 Mon", "2.80 V"},
      {21, "DDD", " 60", "100%", " 2.5", " .4", " 2.5", " .4", " 5.5", " .4", "", true, 1.26, 2.76, 38.582851121590316, "3 Yrs 8 Mon", "3 Yrs 2 Mon", " 2.76 V"},
      {21, "DDD", " 60", "100%", " 2.5", " .4", " 2.5", " .4", " 5.5", " .4", "ON", false, 1.26, 2.76, 25.205586949982248, "5 Yrs 8 Mon", "4 Yrs 10 Mon", " 2.76 V"},
      {12, "DDDR", " 60", "100%", " 3.5", " .4", " 3.5", " .4", "", "", "", false, 1.26, 0, 28.45040596378867, "5 Yrs 0 Mon", "5 Yrs 0 Mon", "2.80 V"},
      {24, "VDDR", " 75", "100%", " 2.5", " .4", " 3.5", " .6", "", "", "", false, 1.26, 2.66, 33.92042780316329, "4 Yrs 2 Mon", "1 Yrs 11 Mon", " 2.66 V"},
      {28, "AAIR", " 60", "100%", " 2.5", " .4", " 2.5", " .4", "", "", "", false, 1.26, 2.61, 21.15279347499112, "6 Yrs 9 Mon", "1 Yrs 8 Mon", " 2.61 V"},
      {16, "VVIR", " 60", "100%", "", "", " 4", " .4", "", "", "", false, 1.26, 2.8, 26.085946265022095, "5 Yrs 6 Mon", "5 Yrs 6 Mon", " 2.8 V"},
      {19, "ODO", " 60", "100%", " 2.5", " .4", " 2.5", " .4", "", "", "", false, 1.26, 2.56, 17.1, "8 Yrs 5 Mon", "1 Yrs 8 Mon", " 2.56 V"},
      {28, "OFF", " 60", "100%", " 2.5", " .4", " 5.2", " .4", "", "", "", false, 1.26, 2.51, 27.24759521679309, "5 Yrs 3 Mon", "0 Yrs 9 Mon", " 2.51 V"},
      {0, "VVI", " 60", "100%", " 2.5", " .4", "", "", "", "", "", false, 0, 0, 15.152793474991123, "0 Yrs 0 Mon", "0 Yrs 0 Mon", "2.80 V"},
};

TEST(Longevity, EstimatesOfEveryBandGroupModeAndVoltageStep) {
  for (const EstimateCase& c : kEstimates) {
    SCOPED_TRACE(testing::Message() << "family " << c.code << " " << c.mode << " A " << c.amp_a << " V "
                                    << c.amp_v << " LV " << c.amp_lv << " at " << c.volts << " V");
    LongevityInputs in;
    in.model_code = c.code;
    in.mode = c.mode;
    in.rate = c.rate;
    in.paced_percent = c.percent;
    in.amp_a = c.amp_a;
    in.pw_a = c.pw_a;
    in.amp_v = c.amp_v;
    in.pw_v = c.pw_v;
    in.amp_lv = c.amp_lv;
    in.pw_lv = c.pw_lv;
    in.biv_caption = c.biv_caption;
    in.biv_ticked = c.biv_ticked;
    in.batt_capacity = c.capacity;
    in.batt_volts = c.volts;
    const LongevityResult r = estimate_longevity(in);
    EXPECT_NEAR(r.current_ua, c.current_ua, 1e-9);
    EXPECT_EQ(r.estimated, c.estimated);
    EXPECT_EQ(r.remaining, c.remaining);
    EXPECT_EQ(r.voltage, c.voltage);
  }
}

// The pulse current of one channel at the band edges, each worked out from its band's formula
// (f = 1 per second, t = 0.4 ms).
TEST(Longevity, PulseCurrentAtTheBandEdges) {
  struct Edge {
    double volts, current_ua;
  };
  const Edge edges[] = {
      {0.1, 0.16214865662555245}, {0.2, 0.32422347799928986}, {2.5, 4.052793474991123},
      {2.55, 4.134790743951586},  {2.6, 4.215865072264363},   {5.0, 8.107432831277622},
      {5.1, 8.269581487903173},   {5.2, 12.647595216793091},  {7.5, 18.24172387037465},
      {7.6, 12.323297903541985},  {8.0, 12.971892530044196},
  };
  for (const Edge& e : edges) EXPECT_NEAR(pulse_current(e.volts, 0.0004, 1.0), e.current_ua, 1e-12) << e.volts;
}

TEST(Longevity, MonthsCanReachTwelve) { EXPECT_EQ(life_text(4.0 + 361.0 / 365), "4 Yrs 12 Mon"); }

TEST(Longevity, CapacitiesAndLayouts) {
  struct Case {
    int code;
    double cap;
  };
  for (auto c : {Case{1, 1.26},
                 {3, 1.75},
                 {5, 1.55},
                 {6, 1.55},
                 {9, 1.55},
                 {10, 1.55},
                 {21, 1.26},
                 {27, 1.26}})
    EXPECT_DOUBLE_EQ(battery_capacity(battery_index(c.code)), c.cap) << c.code;
  EXPECT_EQ(battery_index(0), -1);

  LongevityLayout l = longevity_layout(5, "DVI", "", false);
  EXPECT_TRUE(l.dual);
  EXPECT_FALSE(l.a_fields || l.v_fields);
  l = longevity_layout(12, "DVI", "", false);
  EXPECT_TRUE(l.a_fields && l.v_fields);
  l = longevity_layout(8, "DDD", "", false);
  EXPECT_FALSE(l.a_fields || l.v_fields);
  l = longevity_layout(8, "VDD", "", false);
  EXPECT_TRUE(l.v_fields && !l.a_fields);
  l = longevity_layout(21, "AAI", "", true);
  EXPECT_TRUE(l.a_fields && !l.v_fields && l.lv_fields);
  l = longevity_layout(1, "VVI", "ON", true);
  EXPECT_FALSE(l.dual || l.lv_fields);
}

TEST(Longevity, LoadingSetsTheFamilysCapacityOrKeepsTheLastOne) {
  double cap = 0;
  LongevityInputs in = base(1, "VVI", 2.5, 0);
  EXPECT_EQ(load_longevity(cap, in).estimated, "9 Yrs 5 Mon");
  EXPECT_DOUBLE_EQ(cap, 1.26);
  in.model_code = 0;  // no family: the capacity set last counts
  EXPECT_EQ(load_longevity(cap, in).estimated, "9 Yrs 5 Mon");
  in.model_code = 3;
  load_longevity(cap, in);
  EXPECT_DOUBLE_EQ(cap, 1.75);
}

// An implant read without a battery voltage (a count no cell gives): the remaining life is
// unknown and no voltage stands beside it, in every family group; the life of a full battery
// still stands. A family chosen without an implant keeps the estimate at the nominal voltage.
TEST(Longevity, NoBatteryReadingLeavesTheRemainingLifeUnknown) {
  struct Case {
    int code;
    const char* mode;
    double capacity;
    const char* estimated;
  };
  const Case cases[] = {{1, "VVI", 1.26, "9 Yrs 5 Mon"},  {25, "VVIR", 1.26, ""},
                        {5, "DDD", 1.55, "7 Yrs 0 Mon"},  {12, "DDDR", 1.26, "5 Yrs 0 Mon"},
                        {21, "DDD", 1.26, ""},            {28, "DDD", 1.26, ""}};
  for (const Case& c : cases) {
    LongevityInputs in = base(c.code, c.mode, c.code == 12 ? 3.5 : 2.5, c.capacity);
    in.batt_unknown = true;
    const LongevityResult r = estimate_longevity(in);
    EXPECT_EQ(r.remaining, "--") << c.code;
    EXPECT_EQ(r.voltage, "---") << c.code;
    EXPECT_TRUE(r.estimated.contains("Yrs")) << c.code;
    if (*c.estimated) {
      EXPECT_EQ(r.estimated, c.estimated) << c.code;
    }
    in.batt_unknown = false;
    const LongevityResult planned = estimate_longevity(in);
    EXPECT_EQ(planned.voltage, "2.80 V") << c.code;
    EXPECT_EQ(planned.remaining, planned.estimated) << c.code;
  }
}
