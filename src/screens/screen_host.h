#pragma once
// What a family screen touches outside the panel model: Tools menu entries, the longevity texts
// the longevity window reads, the layout values, and the click handlers of the check boxes.

#include <QString>

#include "mainwin/core/layout_values.h"
#include "mainwin/core/panel_controls.h"

// Tools menu entries a screen shows, hides or ticks: "Activity" act(41), "Reset" rst(42),
// "MRI Safe" and "AF COUNTS".
enum class MenuEntry { act, rst, MRI, AFCNT };

// The longevity texts: life_rate_txt, life_pw_txt, life_vpw_txt, life_lvpw_txt, life_amp_txt,
// life_vamp_txt, life_lvamp_txt.
enum class LifeText { rate, pw, vpw, lvpw, amp, vamp, lvamp };

class ScreenHost {
 public:
  virtual ~ScreenHost() = default;

  virtual void set_menu_visible(MenuEntry entry, bool visible) = 0;
  virtual void set_menu_checked(MenuEntry entry, bool checked) = 0;

  virtual void set_longevity_text(LifeText which, const QString& text) = 0;

  // lay_w6, lay_h6, lay_gap and base_font_size of the current panel layout.
  virtual const LayoutValues& layout() const = 0;

  // A screen has just given a check box (of the panel, or the AV delay picker's lv_only_box and
  // lv_first_box) a new value: the box's click handler runs now, as for a user's click. It may run
  // a whole display update, this screen included, before returning.
  virtual void check_box_changed(Ctl box) = 0;
};
