#pragma once
// The headless model of the main window's parameter panel: one entry per named control.
// Family screens, change marking and rules write it; the Qt panel only renders it.

#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

#include "mainwin/core/panel_controls.h"

// Text colour of a parameter control: black equals the implant, blue is pending or offered,
// red breaks a rule. Green is the battery label's normal state only.
enum class PanelColour { Black, Blue, Red, Green };

struct PanelControl {
  QString caption;
  bool visible = true;
  bool enabled = true;
  PanelColour colour = PanelColour::Black;
  QString tag;
  QString tooltip;
  int value = 0;  // check box: 0 unchecked, 1 checked
  double font_size = 8.25;
  bool font_bold = false;
  bool word_wrap = false;  // label: wraps its caption and sizes itself to it
  // Position and size in the control's unit (ctl_unit): window pixels, panel pixels or twips.
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  // The three states of a flat button.
  bool selected = false;
  bool highlighted = false;
  bool implant_mark = false;
  // The active-button highlight of a flat button (always set together).
  bool option_button = false;
  bool but_sel = false;
};

class PanelModel {
 public:
  // Every control at its design state: captions, places and sizes as the form was drawn.
  PanelModel();

  PanelControl& operator[](Ctl c) { return ctl_[static_cast<std::size_t>(c)]; }
  const PanelControl& operator[](Ctl c) const { return ctl_[static_cast<std::size_t>(c)]; }

  double right(Ctl c) const { return (*this)[c].left + (*this)[c].width; }
  double bottom(Ctl c) const { return (*this)[c].top + (*this)[c].height; }

  // The key a control is addressed by: its name, with the array index in brackets ("polarity_button(1)").
  static QString key(Ctl c);
  static std::optional<Ctl> find(QStringView key);
  // The controls that sit directly in `parent`, in list order.
  static std::vector<Ctl> children(Ctl parent);
  static std::vector<Ctl> all();

  // Horizontal origin of the main window's coordinates: positions read on the window are this
  // much larger than the physical client position (0 until the geometry pass shifts it).
  double window_origin_x = 0;
  // Width of the window's client area, pixels (0 until the geometry pass measured it): the
  // right-hand column is kept inside it.
  double client_width = 0;
  // Width of column 0 of the command-log grid, in twips.
  double list1_col0_width = 0;

 private:
  std::array<PanelControl, kCtlCount> ctl_;
};
