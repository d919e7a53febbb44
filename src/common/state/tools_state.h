#pragma once
// Results and settings of the implant tools that other subsystems read (the report prints the
// lead texts; the information panel reads the life estimate).

#include <QString>

struct ToolsState {
  // Last lead impedance per lead: "NA", ">>1500", "<<250" or a blank and the ohms.
  QString imp_a_txt;
  QString imp_v_txt;
  QString imp_lv_txt;
  // Plus families: raw channel byte, then ohms; kept between measurements.
  int imp_a_val = 0;
  int imp_v_val = 0;
  int imp_lv_val = 0;

  // The rate of temporary pacing (temp_rate_idx, temp_rate_code) and life_recalc are the
  // pickers' hand-over fields.
  bool temp_reply_seen = false;
  // A start of temporary pacing went out and neither an accepted end nor the interface's own stop
  // has followed: the implant may still pace at the temporary rate.
  bool temp_end_outstanding = false;

  double batt_capacity = 0;  // battery capacity (Ah); 0 until a family sets it
};
