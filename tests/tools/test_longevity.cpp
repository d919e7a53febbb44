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

TEST(Longevity, BandsVoltageStepsAndFamilyCorrections) {
  // 2.55 V lies between bands and uses the mid formula, as 2.6 V does.
  EXPECT_NEAR(pulse_current(2.55, 0.0004, 1) / 2.55, pulse_current(2.6, 0.0004, 1) / 2.6, 1e-12);
  EXPECT_NEAR(pulse_current(8.0, 0.0004, 1) / 8.0, pulse_current(5.0, 0.0004, 1) / 5.0, 1e-12);
  EXPECT_GT(pulse_current(5.2, 0.0004, 1) / 5.2, pulse_current(5.0, 0.0004, 1) / 5.0);

  LongevityInputs in = base(1, "VVI", 2.5, 1.26);
  in.batt_volts = 2.79;
  LongevityResult r = estimate_longevity(in);
  EXPECT_EQ(r.remaining, r.estimated);
  EXPECT_EQ(r.voltage, " 2.79 V");
  in.batt_volts = 2.399;
  EXPECT_EQ(estimate_longevity(in).remaining, "0 Yrs 0 Mon");
  in.batt_volts = 2.7;
  EXPECT_LT(estimate_longevity(in).life_years * 0.65 - 0.01, estimate_longevity(in).life_years);

  in = base(7, "DDD", 2.5, 1.55);
  in.batt_volts = 2.7;
  EXPECT_EQ(estimate_longevity(in).remaining, "--");

  // P = 0 leaves the static term.
  in = base(1, "VVI", 2.5, 1.26);
  in.paced_percent = "0%";
  EXPECT_NEAR(estimate_longevity(in).current_ua, 2.1 + 6.0 + 3.0, 1e-9);

  // 13 and 25 add 4.5 in a rate-responsive mode, 1.5 otherwise; 27 adds nothing.
  const double c27 = estimate_longevity(base(27, "VVIR", 2.5, 1.26)).current_ua;
  EXPECT_NEAR(estimate_longevity(base(13, "VVIR", 2.5, 1.26)).current_ua - c27, 4.5, 1e-9);
  EXPECT_NEAR(estimate_longevity(base(25, "VVI", 2.5, 1.26)).current_ua - c27, 1.5, 1e-9);

  // 12, 24 and 28 end 0.5 below an otherwise identical dual family.
  EXPECT_NEAR(estimate_longevity(base(19, "DDD", 2.5, 1.26)).current_ua -
                  estimate_longevity(base(28, "DDD", 2.5, 1.26)).current_ua,
              2.5, 1e-9);
  // Families 8 and 10 in AAI: only the static term.
  EXPECT_NEAR(estimate_longevity(base(8, "AAI", 2.5, 1.55)).current_ua, 2.1 + 12.0 + 3.0, 1e-9);
  // No capacity ever set.
  EXPECT_EQ(estimate_longevity(base(0, "VVI", 2.5, 0)).estimated, "0 Yrs 0 Mon");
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
