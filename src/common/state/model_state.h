#pragma once
// Model variables, the working parameter set, the implant twins and the parameter image.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/state/codec_state.h"
#include "common/state/param_set.h"

// A working value the family screen changed itself (the mode, the sensor rate or another feature
// does not allow it) and that now differs from the implant: Program sends it like an edit, so
// it is named where the pending mark shows.
struct ScreenChange {
  int ParamSet::*field = nullptr;  // none for the hysteresis switch rate_hyst_on
  int value = 0;     // the value the screen set
  std::string text;  // "ARC off: not available in DDD"
};

// The hysteresis a mode without it switched off, as it was, to be given back when a mode with
// hysteresis is chosen again (single-chamber rate-responsive families).
struct HeldHysteresis {
  int rate_hyst_on = 0;
  int hyst_search_on = 0;
};

// What the panel's Cancel left while Program's set was on the wire: the working values it put
// back (the implant's as they were) and the hysteresis switch.
struct CancelledOnWire {
  ParamSet par;
  int rate_hyst_on = 0;
};

// A working set the encoder could not make an image of, and whose implant it was for.
struct RefusedSet {
  int model_code = 0;
  int serial_no = 0;
  ParamSet par;
  int rate_hyst_on = 0;
  int av_hyst_on = 0;
  bool operator==(const RefusedSet&) const = default;
};

inline constexpr int kNoImplantSerial = 65535;

struct ModelState : CodecState {
  int model_code = 0;      // family of the implant in hand (0 none)
  int model_id = 0;        // identification byte; addresses the interrogation
  int model_id_var = 0;    // copy that addresses every other implant request
  int model_menu_idx = 0;  // Models menu entry last chosen
  int checked_model_item = 0;  // Models menu entry that carries the tick
  int sn_hi = 255;
  int sn_lo = 255;
  int serial_no = kNoImplantSerial;  // 256 * sn_hi + sn_lo; 65535 means no implant
  // A family was chosen from the Models menu: while no implant is in hand (serial_no 65535) the
  // serial label shows "-----", not the start-up's " 65535".
  bool family_from_menu = false;

  ParamSet par;  // working values
  ParamSet pm;   // implant twins (pm_ + working name)

  int rate_hyst_on = 0;  // -1/0, no twin
  int av_hyst_on = 0;    // -1/0, no twin
  // rate_hyst_on as last read from or programmed into the implant (save_para). On the
  // single-chamber rate-responsive families it is the implant's own hysteresis switch (element
  // 21 bit 7): a change of it is pending, and Cancel puts it back.
  int pm_rate_hyst_on = 0;
  std::optional<HeldHysteresis> hyst_held_by_mode;
  // ARC as a mode without it switched it off, to be given back as hysteresis is: by the next mode
  // (and sensor rate) that has it (dual-chamber and single-chamber rate-responsive families).
  std::optional<int> arc_held_by_mode;

  // No implant is in hand (start-up, a family chosen from the Models menu): decided by the
  // serial number a read set, never by what a label shows.
  bool no_implant() const { return serial_no == kNoImplantSerial; }
  // The last rule check found a broken rule, or its box is still up: nothing is programmed until
  // a check passes, whatever closes the box.
  bool rules_refuse = false;
  // The pending choices the last rule check could not check against a value shown as "---" (a
  // rule pairs them with it): Program names them and asks before it sends.
  std::vector<std::string> rules_unchecked;
  // Program is withheld while the working set is the one the encoder refused.
  std::optional<RefusedSet> refused_set;
  // Program's set is on the wire (from its sending to the end of that attempt), and what a
  // Cancel meanwhile put back: once the implant has taken the set, the values the Cancel put
  // back are the set sent (models/param_twins.h).
  bool program_on_wire = false;
  std::optional<CancelledOnWire> cancelled_on_wire;
  int params_changed = 0;
  // The working set was replaced from outside the panel (decoded, a nominal set, the twins copied
  // either way): the next family screen ticks the feature boxes from the new values before it
  // reads any box, so no box keeps the state another implant or family left in it.
  bool params_reloaded = false;
  // Counts those replacements (params_reloaded only says whether one came since the last family
  // screen): a window set up from the values knows whether they were replaced since, also by
  // the same values read again.
  int values_replaced = 0;
  // The changes the family screens made themselves, in the order made; they end when the value
  // is programmed, cancelled, chosen otherwise or no longer differs from the implant's.
  std::vector<ScreenChange> screen_changes;

  // One element per frame byte of the last reply; 7..9 identification and serial,
  // 19..34 (19..43 on the plus families) the parameter bytes.
  std::array<int, 151> param_buf{};

  int batt_raw = 0;
  int batt_flags = 0;
  double batt_volts = 0;
};
