/*
 * Turns the indexes and flags of the working set into what the panel shows, for the family screens
 * to call. A value goes from the parameter set through a picker list chosen by model code, or
 * through simple arithmetic, to a caption in the panel model; longevity texts and check box
 * changes go on to the host. The group functions at the end are built from the Screen steps before
 * them. All of them work on the caller's state by reference, and ticking a box can run a whole
 * display update before the step returns, so state must be consistent before a box is changed.
 */
#include "screens/screen_context.h"

#include <cmath>

#include "common/lang_strings.h"
#include "common/message_box.h"
#include "common/numbers.h"
#include "mainwin/core/fixed_tables.h"

namespace screens {

using C = Ctl;
using pickers::List;

QString N(double x) { return QString::fromStdString(num::str(x)); }

QString T(double x) { return QString::fromStdString(num::cstr(x)); }

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Indexes outside 0 to 8 take the plain i / 10 route without a range check, so 12 gives " 1.2".
QString pw_text_007(int i) {
  if (i == 0) return N(0.07);
  if (i >= 1 && i <= 8) return QStringLiteral("0.") + QString::number(i);
  return N(i / 10.0);
}

bool in(int v, std::initializer_list<int> set) {
  for (int x : set)
    if (x == v) return true;
  return false;
}

std::optional<double> amp_volts(int idx) {
  // The test runs on the signed index, since a negative one cast to size_t would become a huge
  // position.
  if (idx < 0 || idx >= static_cast<int>(amp_tbl.size())) return std::nullopt;
  return amp_tbl[static_cast<std::size_t>(idx)];
}

void Screen::show(std::initializer_list<Ctl> cs, bool on) {
  for (Ctl c : cs) pm[c].visible = on;
}

void Screen::enable(std::initializer_list<Ctl> cs, bool on) {
  for (Ctl c : cs) pm[c].enabled = on;
}

void Screen::check(Ctl box, int value) {
  // An unchanged value must not reach the handler: it may run this screen again, which sets the
  // same box again, and this return is what ends that recursion.
  if (pm[box].value == value) return;
  // Stored before the handler runs, so that a nested screen run already finds the new value.
  pm[box].value = value;
  host.check_box_changed(box);
}

QString Screen::text(int n) const { return load_lang_string(st, n); }

void Screen::info(const QString& message) const {
  MessageRequest r;
  r.text = message.toStdString();
  r.button1 = "OK";
  r.button2 = "";
  r.icon = "info";
  message_box().ask(r);
}

std::optional<QString> Screen::caption_of(pickers::List list, double idx) const {
  auto t = pickers::caption_text(list, st.model_code, idx);
  if (!t) return std::nullopt;
  return qs(*t);
}

std::optional<QString> Screen::tag_of(pickers::List list, double idx) const {
  auto t = pickers::tag_text(list, st.model_code, idx);
  if (!t) return std::nullopt;
  return qs(*t);
}

std::optional<QString> Screen::tooltip_of(pickers::List list, double idx) const {
  auto t = pickers::tooltip_text(list, st.model_code, idx);
  if (!t) return std::nullopt;
  return qs(*t);
}

std::optional<QString> Screen::tag_number(pickers::List list, double idx) const {
  // Reads the numeric tag rather than its text, so the result carries the leading blank of N.
  auto v = pickers::tag_value(list, st.model_code, idx);
  if (!v) return std::nullopt;
  return N(*v);
}

void Screen::battery(const QString& caption, std::optional<BatteryColour> colour) {
  st.bats_caption = caption.toStdString();
  pm[Ctl::battery_label].caption = caption;
  st.bats_colour = colour.value_or(BatteryColour::None);
}

namespace {

// Index 0 means no hysteresis, and the search box is then cleared and locked whatever search_on
// says. Both numbers are copies made at the call, so an update run by the box's handler cannot
// change which branch follows.
void hyst_form(Screen& s, const QString& frame, int search_on, int idx, const QString& value) {
  s.caption(C::hysteresis_frame, frame);
  s.check(C::hysteresis_search_box, search_on);
  if (idx != 0) {
    s.caption(C::hysteresis_button, value);
    s.enable({C::hysteresis_search_box});
  } else {
    s.caption(C::hysteresis_button, s.text(132));
    s.check(C::hysteresis_search_box, 0);
    s.disable({C::hysteresis_search_box});
  }
}

}  // namespace

void rate_hyst_form(Screen& s) {
  const auto& p = s.st.par;
  // Index 5 gives " 20 bpm"; with index 0 the text is built but not used.
  hyst_form(s, s.text(9), p.hyst_search_on, p.hyst_idx, N(4 * p.hyst_idx) + QStringLiteral(" bpm"));
}

void av_hyst_form(Screen& s) {
  const auto& p = s.st.par;
  hyst_form(s, QStringLiteral("AV ") + s.text(9), p.av_hyst_search_on, p.av_hyst_idx,
            N(10 * p.av_hyst_idx) + QStringLiteral(" ms"));
}

// With both kinds set this is false, so the rate hysteresis is the one shown.
bool holds_only_av_hysteresis(const ParamSet& p) { return p.hyst_idx == 0 && p.av_hyst_idx != 0; }

// Writes captions only and never touches the search box, so no click handler runs from here.
void held_hyst_captions(Screen& s) {
  const auto& p = s.st.par;
  if (holds_only_av_hysteresis(p)) {
    s.caption(C::hysteresis_frame, QStringLiteral("AV ") + s.text(9));
    s.caption(C::hysteresis_button, N(10 * p.av_hyst_idx) + QStringLiteral(" ms"));
  } else {
    s.caption(C::hysteresis_frame, s.text(9));
    s.caption(C::hysteresis_button, p.hyst_idx != 0 ? N(4 * p.hyst_idx) + QStringLiteral(" bpm") : s.text(132));
  }
}

void anti_tachy_group(Screen& s) {
  const auto& p = s.st.par;
  s.check(C::antitachy_box, p.at_on);
  if (p.at_on == 0) {
    for (Ctl c : {C::at_rate_button, C::at_entry_button, C::at_exit_button}) s.caption(c, QStringLiteral("--"));
    s.disable({C::at_rate_button, C::at_entry_button, C::at_exit_button});
  } else {
    s.enable({C::at_rate_button, C::at_entry_button, C::at_exit_button});
    // Rate index 10 gives 80 + 20 = " 100"; the two counts below double with each step, so index 0
    // is 4 and index 2 is 16.
    s.caption(C::at_rate_button, N(80 + 2 * p.at_rate_idx));
    s.caption(C::at_entry_button, N(4 * std::pow(2.0, p.at_entry_idx)));
    s.caption(C::at_exit_button, N(4 * std::pow(2.0, p.at_exit_idx)));
  }
}

void single_frame_titles(Screen& s) {
  s.caption(C::amplitude_frame, s.text(6));
  s.caption(C::sensing_frame, s.text(8));
  s.caption(C::pulse_width_frame, s.text(7));
  s.caption(C::refractory_frame, s.text(10));
}

void night_off(Screen& s) {
  auto& p = s.st.par;
  s.hide({C::night_rate_frame, C::night_show_frame});
  // Both flags are cleared before the box, whose handler may run a display update that reads them.
  p.night_on = 0;
  p.auto_day_on = 0;
  s.check(C::night_show_box, 0);
}

void dual_pw_captions_007(Screen& s) {
  const auto& p = s.st.par;
  s.caption(C::pulse_width_frame, QStringLiteral("A ") + s.text(7));
  s.caption(C::ventricular_pulse_width_frame, QStringLiteral("V ") + s.text(7));
  const QString pa = pw_text_007(p.pw_a_idx), pv = pw_text_007(p.pw_v_idx);
  s.caption(C::pulse_width_button, pa + QStringLiteral(" ms"));
  // The longevity text gets the bare number, without the unit the button shows.
  s.life(LifeText::pw, pa);
  s.caption(C::ventricular_pulse_width_button, pv + QStringLiteral(" ms"));
  s.life(LifeText::vpw, pv);
}

void rate_drop_counts(Screen& s) {
  const auto& p = s.st.par;
  auto rate = s.tag_of(List::frdrt_RD, p.rdrop_rate_idx);
  s.caption(C::rate_drop_rate_button, rate ? *rate + QStringLiteral(" BPM") : kNoValue);
  // Only the first eight count buttons carry a duration in their tag.
  auto dur = s.tag_of(List::Frmbeats_rdbeats, p.rdrop_dur_idx);
  // An entry with a blank tag is shown like one outside the list. The number is read only after
  // that test, which relies on a nonblank tag being numeric.
  s.caption(C::rate_drop_duration_button,
            dur && !dur->trimmed().isEmpty()
                ? *s.tag_number(List::Frmbeats_rdbeats, p.rdrop_dur_idx) + QStringLiteral(" Beats")
                : kNoValue);
  // Detection counts index the same list as the duration but take the tooltip, so they can also
  // name entries whose tag is blank.
  auto d1 = s.tooltip_of(List::Frmbeats_rdbeats, p.rdrop_det1_idx);
  s.caption(C::rate_drop_detection1_button, d1 ? *d1 + QStringLiteral(" Beats") : kNoValue);
  auto d2 = s.tooltip_of(List::Frmbeats_rdbeats, p.rdrop_det2_idx);
  s.caption(C::rate_drop_detection2_button, d2 ? *d2 + QStringLiteral(" Beats") : kNoValue);
}

}  // namespace screens
