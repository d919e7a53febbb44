#pragma once
// The working context of one family screen run and the small steps every screen repeats.

#include <QString>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "common/program_state.h"
#include "mainwin/core/panel_model.h"
#include "pickers/value_lists.h"
#include "screens/screen_host.h"

namespace screens {

// A number as a value button shows it: leading blank for a non-negative value, no zero before
// the point (" 70", " .07", " 1.4").
QString N(double x);
// The battery label's number: the same text without the leading blank ("2.51").
QString T(double x);
QString qs(std::string_view text);

// Pulse width by index on the families whose list starts at 0.07 ms (12, 24, 16, 19, 21, 28):
// " .07", "0.1" .. "0.8", then i / 10 as a number (" .9", " 1", " 1.5").
QString pw_text_007(int i);

// The caption shown when a working value names no entry of its list.
inline const QString kNoValue = QStringLiteral("---");

// True when v is one of the values in set.
bool in(int v, std::initializer_list<int> set);
// Output amplitude in volts by index in the fixed amplitude table (the plus families); nullopt
// outside the table.
std::optional<double> amp_volts(int idx);

struct Screen {
  ProgramState& st;
  PanelModel& pm;
  ScreenHost& host;

  void show(std::initializer_list<Ctl> cs, bool on = true);
  void hide(std::initializer_list<Ctl> cs) { show(cs, false); }
  void enable(std::initializer_list<Ctl> cs, bool on = true);
  void disable(std::initializer_list<Ctl> cs) { enable(cs, false); }
  void caption(Ctl c, const QString& text) { pm[c].caption = text; }
  // Gives a check box its value; a change runs the box's click handler at once.
  void check(Ctl box, int value);
  bool checked(Ctl box) const { return pm[box].value != 0; }

  QString text(int n) const;
  // An information box with the one button "OK"; the screen waits for it.
  void info(const QString& message) const;

  void life(LifeText which, const QString& text) { host.set_longevity_text(which, text); }
  void menu_visible(MenuEntry e, bool on) { host.set_menu_visible(e, on); }
  void menu_checked(MenuEntry e, bool on) { host.set_menu_checked(e, on); }

  // Picker list texts for this family (nullopt outside the list).
  std::optional<QString> caption_of(pickers::List list, double idx) const;
  std::optional<QString> tag_of(pickers::List list, double idx) const;
  std::optional<QString> tooltip_of(pickers::List list, double idx) const;
  // The tag read as a number and written as number text.
  std::optional<QString> tag_number(pickers::List list, double idx) const;

  // Battery label `battery_label` (caption and colour in the program state, caption also on the panel);
  // no colour: none at all, not the last one shown.
  void battery(const QString& caption, std::optional<BatteryColour> colour);
};

// Caption of the upper-rate list entry whose tag holds the 6-bit rate code; the last match wins
// (the dual-chamber families' upper rate and dynamic AV delay rates).
std::optional<QString> urate_caption(const Screen& s, int code);

// Groups the screens of several families share.

// The hysteresis group as rate hysteresis (4 i bpm) and as AV hysteresis (10 i ms).
void rate_hyst_form(Screen& s);
void av_hyst_form(Screen& s);
// Which hysteresis the group shows where the mode makes it neither: the rate one, or the AV one
// when only that is on.
bool holds_only_av_hysteresis(const ParamSet& p);
// Where the mode makes the group neither, its title and button say the hysteresis the implant
// holds, whatever they showed before; the search box stays as it was ticked.
void held_hyst_captions(Screen& s);
// Anti-tachy box and captions.
void anti_tachy_group(Screen& s);
// Frame titles of the one-chamber screens: amplitude, sensitivity, pulse width, refractory.
void single_frame_titles(Screen& s);
// The night group hidden, its flags and its button off.
void night_off(Screen& s);
// Pulse-width frames and captions of the two chambers, on the 0.07 ms list.
void dual_pw_captions_007(Screen& s);
// Rate-drop rate, duration and detection captions (the limits differ by family).
void rate_drop_counts(Screen& s);

}  // namespace screens
