#include "screens/screen_changes.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "common/families.h"
#include "pickers/value_lists.h"
#include "mainwin/core/change_marking.h"

namespace screens {
namespace {

using F = int ParamSet::*;

// The values the screens (and the check boxes they set) change, as the panel names them.
struct Watched {
  F field;
  const char* label;
};
constexpr Watched kWatched[] = {
    {&ParamSet::hyst_idx, "Hysteresis"},
    {&ParamSet::hyst_search_on, "Hysteresis Search"},
    {&ParamSet::av_hyst_idx, "AV Hysteresis"},
    {&ParamSet::av_hyst_search_on, "AV Hysteresis Search"},
    {&ParamSet::dyn_avi_on, "Dynamic AVI"},
    {&ParamSet::biv_on, "Bivent"},
    {&ParamSet::lv_only_on, "LV Only"},
    {&ParamSet::lv_first_on, "LV First"},
    {&ParamSet::rdrop_on, "Rate Drop"},
    {&ParamSet::at_on, "A - Tachy Therapy"},
    {&ParamSet::vsp_on, "VSP"},
    {&ParamSet::af_on, "AF"},
    {&ParamSet::ncap_on, "NCAP"},
    {&ParamSet::pvc_on, "PVC"},
    {&ParamSet::night_on, "Night Rate"},
    {&ParamSet::auto_day_on, "Auto Day rate"},
    {&ParamSet::autopol_on, "Auto Pol"},
    {&ParamSet::ldmon_only_on, "Lead Monitor"},
    {&ParamSet::am_on, "AM"},
    {&ParamSet::am_a_on, "A Auto Measure"},
    {&ParamSet::am_v_on, "V Auto Measure"},
    {&ParamSet::arc_on, "ARC"},
    {&ParamSet::pavi_idx, "Paced AV Delay"},
    {&ParamSet::pol_a, "A Polarity"},
};

bool has_night_group(int code) { return is_plus_dual_family(code) || is_plus_rr_family(code); }

// ARC goes with the sensor rate only where the screen lets it follow the sensor rate: the
// rate-responsive modes, less the asynchronous DOOR, VOOR and AOOR outside the plus families
// (which never allow it), and only while the sensor upper rate is below 120 bpm.
bool arc_off_for_sensor_rate(const ProgramState& s, const QString& mode) {
  if (!mode.endsWith(u'R')) return false;
  const bool asynchronous = mode == u"DOOR" || mode == u"VOOR" || mode == u"AOOR";
  if (asynchronous && !is_plus_family(s.model_code)) return false;
  const int sensor_bpm = (is_single_rr_family(s.model_code) ? 32 : 80) + 2 * s.par.rr_urate_idx;
  return sensor_bpm < 120;
}

// Why the screen changed a value, first match; otherwise the mode does not allow it.
struct Cause {
  F field;
  bool (*holds)(const ProgramState&, const QString& mode);
  const char* why;
};
bool old_single_without_am(const ProgramState& s, const QString&) {
  return (family_group(s.model_code) == FamilyGroup::Single) && !is_single_am_family(s.model_code);
}

const Cause kCauses[] = {
    {&ParamSet::am_on, old_single_without_am, "not available on this model"},
    {&ParamSet::rdrop_on, old_single_without_am, "not available on this model"},
    {&ParamSet::am_on,
     [](const ProgramState& s, const QString&) { return is_single_am_family(s.model_code) && s.par.amp_a_idx > 28; },
     "not available above 4.5 V"},
    {&ParamSet::arc_on, arc_off_for_sensor_rate, "not available below a sensor rate of 120"},
    {&ParamSet::rdrop_on, [](const ProgramState& s, const QString&) { return s.par.biv_on == -1; },
     "not available with Bivent"},
    // Only where the family has a night rate: family 16 keeps the bit as read, and it stops nothing.
    {&ParamSet::rdrop_on,
     [](const ProgramState& s, const QString&) { return has_night_group(s.model_code) && s.par.night_on == 1; },
     "not available with Night Rate"},
    {&ParamSet::biv_on, [](const ProgramState& s, const QString&) { return !is_crt_family(s.model_code); },
     "not available on this model"},
    {&ParamSet::biv_on, [](const ProgramState& s, const QString&) { return s.par.rdrop_on == 1; },
     "not available with Rate Drop"},
    {&ParamSet::lv_only_on, [](const ProgramState& s, const QString&) { return s.par.biv_on != -1; },
     "not available without Bivent"},
    {&ParamSet::lv_first_on, [](const ProgramState& s, const QString&) { return s.par.biv_on != -1; },
     "not available without Bivent"},
    {&ParamSet::night_on, [](const ProgramState& s, const QString&) { return !has_night_group(s.model_code); },
     "not available on this model"},
    {&ParamSet::auto_day_on, [](const ProgramState& s, const QString&) { return !has_night_group(s.model_code); },
     "not available on this model"},
    {&ParamSet::auto_day_on, [](const ProgramState& s, const QString&) { return s.par.night_on != 1; },
     "not available without Night Rate"},
    {&ParamSet::vsp_on, [](const ProgramState& s, const QString&) { return s.par.vsp_on == 1 && s.par.am_a_on == 1; },
     "needed with A Auto Measure"},
    // In VDD the paced delay is the first sensing one, and a read finds the dynamic AV delay on
    // only where a step differs from it.
    {&ParamSet::dyn_avi_on,
     [](const ProgramState& s, const QString& mode) {
       return mode == u"VDD" && is_dual_family(s.model_code) && s.par.dyn_avi1_idx == s.par.savi_idx &&
              s.par.dyn_avi2_idx == s.par.savi_idx;
     },
     "in VDD it needs sensing AV delays that differ"},
    {&ParamSet::pavi_idx,
     [](const ProgramState& s, const QString& mode) { return mode == u"VDD" && s.par.pavi_idx == s.par.savi_idx; },
     "taken from the first sensing AV delay in VDD"},
    {&ParamSet::pol_a, [](const ProgramState&, const QString&) { return true; },
     "set with the V polarity on this model"},
};

// The first cause that holds; none when the mode is why.
const Cause* cause_of(const ProgramState& st, F field, const QString& mode) {
  for (const Cause& c : kCauses)
    if (c.field == field && c.holds(st, mode)) return &c;
  return nullptr;
}

QString why(const ProgramState& st, F field, const QString& mode) {
  const Cause* c = cause_of(st, field, mode);
  return c ? QString::fromLatin1(c->why) : QStringLiteral("not available in ") + mode;
}

const char* label_of(F field) {
  for (const Watched& w : kWatched)
    if (w.field == field) return w.label;
  return "";
}

std::string note_text(const char* label, int value, const QString& cause) {
  const QString text = QString::fromLatin1(label) +
                       (value != 0 ? QStringLiteral(" on: ") : QStringLiteral(" off: ")) + cause;
  return text.toStdString();
}

std::string note_text(F field, int value, const QString& cause, int model_code) {
  if (field == &ParamSet::pavi_idx) {
    // A delay, not a switch: named with the delay it becomes, as its button shows it.
    const auto ms = pickers::tooltip_value(pickers::List::Fav_sav, model_code, value);
    const QString delay = ms ? QString::number(*ms) + QStringLiteral(" ms") : QStringLiteral("---");
    return (QString::fromLatin1(label_of(field)) + u' ' + delay + QStringLiteral(": ") + cause).toStdString();
  }
  if (field == &ParamSet::pol_a)  // as its button shows it: 0 is bipolar
    return (QString::fromLatin1(label_of(field)) + (value == 0 ? QStringLiteral(" Bi: ") : QStringLiteral(" Uni: ")) +
            cause).toStdString();
  return note_text(label_of(field), value, cause);
}

// The hysteresis switch of the single-chamber rate-responsive families is no working-set field:
// its note has no field. A mode without hysteresis holds it off (given back by the next mode
// that has it), so it stands only in such a mode.
void note_hysteresis_switch(ProgramState& st, const QString& mode) {
  auto& notes = st.screen_changes;
  const auto at = std::find_if(notes.begin(), notes.end(), [](const ScreenChange& c) { return c.field == nullptr; });
  if (!is_single_rr_family(st.model_code) || !st.hyst_held_by_mode || st.rate_hyst_on == st.pm_rate_hyst_on) {
    if (at != notes.end()) notes.erase(at);
    return;
  }
  ScreenChange note{nullptr, st.rate_hyst_on,
                    note_text("Hysteresis", st.rate_hyst_on, QStringLiteral("not available in ") + mode)};
  if (at != notes.end())
    *at = std::move(note);  // where it was first named
  else
    notes.push_back(std::move(note));
}

}  // namespace

void note_screen_changes(ProgramState& st, const ParamSet& before, const QString& mode) {
  note_hysteresis_switch(st, mode);
  const ParamSet twins = as_twins(st.par);
  auto pending = [&](F f) { return twins.*f != st.pm.*f; };
  auto& notes = st.screen_changes;
  auto gone = [&](const ScreenChange& c) {
    return c.field != nullptr && (st.par.*(c.field) != c.value || !pending(c.field));
  };
  notes.erase(std::remove_if(notes.begin(), notes.end(), gone), notes.end());
  for (const Watched& w : kWatched) {
    const int now = st.par.*(w.field);
    if (now == before.*(w.field)) continue;
    notes.erase(std::remove_if(notes.begin(), notes.end(), [&](const ScreenChange& c) { return c.field == w.field; }),
                notes.end());
    if (!pending(w.field)) continue;
    const QString cause = why(st, w.field, mode);
    notes.push_back({w.field, now, note_text(w.field, now, cause, st.model_code)});
  }
  if (!notes.empty()) st.params_changed = 1;
}

void rename_screen_changes(ProgramState& st, const WithImplantValue& again, const QString& mode) {
  for (ScreenChange& c : st.screen_changes) {
    if (c.field == nullptr) continue;  // named when made, by the mode that holds it
    // Only this value back at the implant's: what else the screens changed (Night Rate that
    // stopped Rate Drop, and went off since) is judged as it stands now, not as it was read.
    const ProgramState tried = again(c.field);
    if (tried.par.*(c.field) == c.value) {
      c.text = note_text(c.field, c.value, why(tried, c.field, mode), st.model_code);
      continue;
    }
    // Changed together with another value (the paced delay that followed the first sensing one
    // in VDD, and the dynamic AV delay that went off with it): a cause that holds as the values
    // stand now still names it.
    if (const Cause* now = cause_of(st, c.field, mode)) {
      c.text = note_text(c.field, c.value, QString::fromLatin1(now->why), st.model_code);
      continue;
    }
    // The cause it was set for is what follows the label's ": ".
    QString cause = QString::fromStdString(c.text);
    cause = cause.mid(cause.indexOf(QStringLiteral(": ")) + 2);
    if (!cause.startsWith(QStringLiteral("was "))) cause.prepend(QStringLiteral("was "));
    c.text = note_text(c.field, c.value, cause, st.model_code);
  }
}

namespace {

// The implant's value of `field` in working encoding: the -1/0 flags hold 1/0 in their twins.
int implant_value(const ProgramState& st, F field) {
  const int twin = st.pm.*field;
  const bool flag = field == &ParamSet::arc_on || field == &ParamSet::dyn_avi_on;
  return flag ? (twin == 1 ? -1 : 0) : twin;
}

// The switches of the night-rate and feature groups, which a mode or a group switched off only
// hides: they go back as read. (The other values the screens switch by mode, ARC, hysteresis,
// Bivent, AM, the dynamic and paced AV delays, polarity, Rate Drop, stay named changes.)
constexpr F kKeptAsRead[] = {&ParamSet::night_on, &ParamSet::auto_day_on, &ParamSet::vsp_on,   &ParamSet::af_on,
                             &ParamSet::ncap_on,  &ParamSet::pvc_on,      &ParamSet::ldmon_only_on};

bool noted(const std::vector<ScreenChange>& notes, F field) {
  return std::any_of(notes.begin(), notes.end(), [field](const ScreenChange& c) { return c.field == field; });
}

}  // namespace

bool switched_a_kept_value(const ParamSet& now, const ParamSet& before, const std::vector<ScreenChange>& notes) {
  for (const F f : kKeptAsRead)
    if (now.*f != before.*f || noted(notes, f)) return true;
  return false;
}

void keep_as_read(ProgramState& st, const KeptRun& run, const ParamSet& held, const ProgramState& from_implant,
                  const QString& read_mode, const WithImplantValue& with_implant_value) {
  const ParamSet& before = run.before;
  const QString& mode = run.mode;
  // The implant's values as the screen leaves them, with what is kept as read so far put back:
  // a switch that depends on another (Auto Day on Night Rate) is judged beside the other as
  // kept, as it is in the working set.
  ProgramState implant_kept = from_implant;
  for (const F f : kKeptAsRead) {
    // Chosen by the clinician, or left alone by the screen: nothing to put back. A value an
    // earlier screen run switched (named, not chosen) counts as the implant's: a mode that only
    // hides it gives it back as read, rather than holding it off again for another reason.
    const bool named = noted(run.notes_before, f);
    const int was = named ? held.*f : before.*f;
    const int after = named ? with_implant_value(f).par.*f : st.par.*f;
    if (was != held.*f || after == was) continue;
    // Changed because of what the clinician chose (the implant's values leave it alone, or
    // forbid it for another reason than the values now do): a change, named as such. A value
    // that no mode of the two uses stays as read.
    if (from_implant.par.*f == held.*f || cause_of(implant_kept, f, read_mode) != cause_of(st, f, mode)) continue;
    // VSP goes with atrial Auto Measure: switched on for it, it is sent.
    if (f == &ParamSet::vsp_on && held.am_a_on == 1 && held.vsp_on == 0) continue;
    st.par.*f = held.*f;
    implant_kept.par.*f = held.*f;
  }
}

ParamSet with_noted_at_implant(const ProgramState& st) {
  ParamSet p = st.par;
  for (const ScreenChange& c : st.screen_changes)
    if (c.field != nullptr) p.*(c.field) = implant_value(st, c.field);
  return p;
}

ParamSet with_one_at_implant(const ProgramState& st, int ParamSet::*field) {
  ParamSet p = st.par;
  p.*field = implant_value(st, field);
  return p;
}

}  // namespace screens
