#pragma once
// Results and settings of the implant tools that other subsystems read (the report prints the
// lead texts; the information panel reads the life estimate).

#include <QString>
#include <vector>

// Temporary pacing that may still run on an implant (by identification byte and serial number):
// a start went out and neither an accepted end nor the interface's own stop has followed.
struct OwedTempPacing {
  int model_id = 0;
  int serial_no = 0;
  bool operator==(const OwedTempPacing&) const = default;
};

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
  // The implant in hand's entry of temp_pacing_owed (common/owed_temp_pacing.h).
  bool temp_end_outstanding = false;
  // Every implant met, in this session or one before (kept on disk), that may still pace.
  std::vector<OwedTempPacing> temp_pacing_owed;

  double batt_capacity = 0;  // battery capacity (Ah); 0 until a family sets it
};
