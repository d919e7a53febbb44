#pragma once
// The battery-life estimate: mean battery current from the programmed output, then the estimated
// life of a full battery and the remaining life at the measured voltage.

#include <QString>

namespace tools {

struct LongevityInputs {
  QString paced_percent = "100%";                         // battery_list text
  QString rate, pw_a, amp_a, pw_v, amp_v, pw_lv, amp_lv;  // button captions (plain numbers)
  QString mode;                                           // caption of mode_button
  QString biv_caption;                                    // caption of bivent_button ("ON" when on)
  bool biv_ticked = false;                                // bivent_box
  int model_code = 0;
  double batt_volts = 0;
  double batt_capacity = 0;
  // No battery voltage was read (an implant that gave none, or no implant in hand): the
  // remaining life is unknown, and no voltage stands beside it. Unset with 0 V, the remaining
  // life is the estimate at 2.80 V.
  bool batt_unknown = false;
};

struct LongevityResult {
  double current_ua = 0;  // mean battery current
  double life_years = 0;  // estimated life of a full battery
  QString estimated;      // Label1(15)
  QString remaining;      // Label1(17)
  QString voltage;        // battery_caption_label
};

// Pulse current (µA) of one channel from amplitude (V), pulse width (s) and pulse rate (1/s).
double pulse_current(double u, double t, double f);

// "Y Yrs M Mon" for a life in years.
QString life_text(double years);

LongevityResult estimate_longevity(const LongevityInputs& in);

// Capacity (Ah) by battery index; negative for an index that sets none.
double battery_capacity(int battery_index);
// The family's battery index; -1 when the family sets none.
int battery_index(int model_code);

// What loading the longevity window computes: the family's battery capacity into batt_capacity
// (kept when the family sets none), then the estimate with the inputs' captions. The information
// panel's life line is its `remaining`.
LongevityResult load_longevity(double& batt_capacity, LongevityInputs in);

// Which fields the longevity window shows.
struct LongevityLayout {
  bool dual = false;  // captions "A PW" / "A AMP"
  bool a_fields = true;
  bool v_fields = false;
  bool lv_fields = false;
};
LongevityLayout longevity_layout(int model_code, const QString& mode, const QString& biv_caption,
                                 bool biv_ticked);

}  // namespace tools
