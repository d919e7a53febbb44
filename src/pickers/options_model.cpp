/*
 * Drives one dialog with two tick boxes whose meaning depends on sel_options. Opening records the
 * implant's identity and rebuilds the view from the working values; each activation rebuilds it
 * again and lays any held ticks on top. The display update compares the state with the snapshot
 * taken at the last rebuild, to keep the view, rebuild it or report the implant gone. OK writes
 * the plain flags directly, but works out the measurement settings on a copy that is stored only
 * once its message box, if one is needed, is confirmed.
 */
#include "pickers/options_model.h"

#include <algorithm>

#include "common/families.h"
#include "common/in_list.h"
#include "common/message_box.h"

namespace pickers {
namespace {

using sets::in;

enum class Group { ventricular, atrial, dual_atrial, dual_no_atrial, other };

// A mode in none of the lists falls to `other`: no box is shown, and OK then clears both
// measurement flags.
Group group_of(int mode) {
  if (in(mode, {0, 2, 19, 21})) return Group::ventricular;
  if (in(mode, {4, 6, 22, 24})) return Group::atrial;
  if (in(mode, {8, 11, 14, 17})) return Group::dual_atrial;
  if (in(mode, {9, 13, 15, 18})) return Group::dual_no_atrial;
  return Group::other;
}

struct Bounds {
  int lo, hi, safe;
};

// Amplitude positions of the measurable range: 2.0 .. 4.4 V, warning below 3.5 V.
Bounds bounds_of(int family) {
  if (is_dual_rr_am_family(family)) return {12, 27, 21};
  return {8, 18, 15};
}

// Foretells what `clamp` will do on OK. With bounds 8 to 18, index 20 announces 4.4V and 7
// announces 2.0V; 8 and 18 themselves give null, so no text.
const char* announce(int idx, const Bounds& b) {
  if (idx > b.hi) return "Amplitude will be 4.4V ";
  if (idx < b.lo) return "Amplitude will be 2.0V ";
  return nullptr;
}

void clamp(int& idx, const Bounds& b) {
  if (idx > b.hi) idx = b.hi;
  else if (idx < b.lo) idx = b.lo;
}

}  // namespace

const OptionsView& OptionsModel::open() {
  held_chk1_ = -1;
  held_chk2_ = -1;
  opened_for_ = {st_.model_code, st_.model_id, st_.serial_no};
  return activate();
}

OptionsModel::Follow OptionsModel::follow() {
  if (!(ImplantIdentity{st_.model_code, st_.model_id, st_.serial_no} == opened_for_)) return Follow::gone;
  // Both tests are needed: the counter notices a replacement by equal values, the snapshot notices
  // values that differ.
  if (derived_at_ == st_.values_replaced && derived_from_.still_in(st_)) return Follow::same;
  held_chk1_ = -1;
  held_chk2_ = -1;
  read_flags();
  return Follow::changed;
}

const OptionsView& OptionsModel::activate() {
  // Coming back to the dialog shows the working values again, so a tick never confirmed with
  // OK is not mistaken for a pending setting. Ticks the clinician did confirm, whose box was
  // then closed without its OK, stay for the next OK.
  read_flags();
  // -1 means nothing is held; a held 0 is a confirmed untick and overrides the working value too.
  if (held_chk1_ != -1) view_.chk1 = held_chk1_;
  if (held_chk2_ != -1) view_.chk2 = held_chk2_;
  return view_;
}

void OptionsModel::read_flags() {
  const ParamSet& w = st_.par;
  const int c = st_.model_code;
  view_ = OptionsView{};
  derived_from_ = ImplantInHand::of(st_);
  derived_at_ = st_.values_replaced;
  if (st_.sel_options != 1) {
    view_.title = host_.text(81);
    view_.chk1_caption = host_.text(82);
    view_.chk2_caption = "Auto Pol SW";
    view_.chk1 = w.ldmon_only_on == 1;
    view_.chk2 = w.autopol_on == 1;
    return;
  }

  view_.title = "Auto Measure (AM)";
  const bool single_channel = is_plus_single_family(c);
  view_.chk1_caption = single_channel ? " AM ON" : "A AM ON";
  view_.chk2_caption = single_channel ? " AM ON" : "V AM ON";
  view_.chk1_visible = false;
  view_.chk2_visible = false;
  const Bounds b = bounds_of(c);
  const std::string cr = "\r";
  std::string& t = view_.am_text;

  auto show_v = [&] {
    view_.chk2_visible = true;
    view_.chk2 = w.am_v_on == 1;
  };
  auto show_a = [&] {
    view_.chk1_visible = true;
    view_.chk1 = w.am_a_on == 1;
  };

  switch (group_of(w.mode_idx)) {
    case Group::ventricular: {
      const std::string prefix = has_am_options_dialog(c) && is_two_chamber_family(c) ? "V " : "";
      if (const char* s = announce(w.amp_v_idx, b)) t = prefix + s + cr;
      show_v();
      break;
    }
    case Group::atrial:
      // A single-channel family keeps its one channel in the V fields even in an atrial mode, so
      // the second box and `amp_v_idx` serve it here and in `ok`.
      if (single_channel) {
        if (const char* s = announce(w.amp_v_idx, b)) t = std::string(" ") + s + cr;
        show_v();
      } else if (!is_dual_rr_am_family(c)) {
        if (const char* s = announce(w.amp_a_idx, b)) t = std::string("A ") + s;
        show_a();
      }
      break;
    case Group::dual_atrial:
    case Group::dual_no_atrial:
      if (group_of(w.mode_idx) == Group::dual_atrial && !is_dual_rr_am_family(c)) {
        if (const char* s = announce(w.amp_a_idx, b)) t = std::string("A ") + s + cr;
        show_a();
      }
      if (const char* s = announce(w.amp_v_idx, b)) t += std::string("V ") + s;
      show_v();
      break;
    case Group::other: break;
  }
  view_.label_visible = true;
}

bool OptionsModel::ok(int chk1, int chk2) {
  const int c = st_.model_code;
  held_chk1_ = -1;
  held_chk2_ = -1;
  if (st_.sel_options != 1) {
    st_.par.ldmon_only_on = chk1 == 1 ? 1 : 0;
    st_.par.autopol_on = chk2 == 1 ? 1 : 0;
    host_.update_screen();
    return true;
  }
  // Worked on a copy: the box that tells what OK did is part of it, and closed without its OK
  // button it leaves flags and amplitudes as they were; answered after the implant in hand or its
  // values changed under it (a wand key), it stores nothing of the implant the ticks were for.
  const ImplantInHand from = ImplantInHand::of(st_);
  ParamSet w = st_.par;

  const Bounds b = bounds_of(c);
  // `view_` must still describe the current mode here, as its visibility decides which ticks
  // count.
  if (!view_.chk1_visible) chk1 = 0;
  if (!view_.chk2_visible) chk2 = 0;
  std::string t;
  w.am_a_on = 0;
  w.am_v_on = 0;
  const std::string safe = host_.text(140);
  const std::string crlf = "\r\n";
  const bool single_channel = is_plus_single_family(c);

  // A ticked channel has its amplitude pulled into range; an unticked one keeps it and only warns
  // below `safe`. With bounds {8, 18, 15}, index 20 becomes 18 when ticked, while an unticked 14
  // warns and 15 does not.
  auto ventricle = [&](const std::string& low_text, bool append) {
    if (chk2 == 1) {
      w.am_v_on = 1;
      clamp(w.amp_v_idx, b);
    } else if (w.amp_v_idx < b.safe) {
      t = append ? t + low_text : low_text;
    }
  };
  auto atrium = [&] {
    if (chk1 == 1) {
      w.am_a_on = 1;
      clamp(w.amp_a_idx, b);
    } else if (w.amp_a_idx < b.safe) {
      t = safe + "(A)";
    }
  };

  switch (group_of(w.mode_idx)) {
    case Group::ventricular: ventricle(single_channel ? safe : safe + "(V)", false); break;
    case Group::atrial:
      if (single_channel) ventricle(safe, false);
      else atrium();
      break;
    case Group::dual_atrial:
      // The atrium goes first because it assigns `t`, which would wipe a ventricular warning; the
      // ventricle then appends.
      atrium();
      ventricle(safe + "(V)" + crlf, true);
      // Atrial measurement requires `vsp_on`, so it is switched on along with the flag, and the
      // added text makes the box appear.
      if (w.am_a_on == 1 && w.vsp_on == 0) {
        t += host_.text(138) + crlf;
        w.vsp_on = 1;
      }
      break;
    case Group::dual_no_atrial: ventricle(safe + "(V)", true); break;
    case Group::other: break;
  }
  // With no text there is no box and the copy is stored at once. Otherwise `still_in` runs after
  // the answer, so it sees changes made while the box was open.
  if (!t.empty() && (message_box().ask({t, "OK", "", "info", ""}) != 1 || !from.still_in(st_))) {
    held_chk1_ = view_.chk1_visible && chk1 == 1 ? 1 : 0;
    held_chk2_ = view_.chk2_visible && chk2 == 1 ? 1 : 0;
    return false;
  }
  st_.par = w;
  host_.update_screen();
  return true;
}

}  // namespace pickers
