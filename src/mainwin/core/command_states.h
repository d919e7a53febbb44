#pragma once
// The state of the main window's commands outside the parameter panel: the toolbar buttons,
// the menu entries and the Models menu, each by name ("Tb1(5)", "tbmark", "mod0(11)").
// The Qt window renders it; the commands and the display update write it.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "mainwin/core/panel_captions.h"
#include "mainwin/core/panel_model.h"

struct CommandItem {
  QString caption;
  QString tooltip;
  bool enabled = true;
  bool visible = true;
  bool checked = false;  // menu tick
  bool pressed = false;  // toolbar button held down (Statistics, Temporary)
};

// One menu entry: its name, the menu it sits in ("" for the menu bar), its index, the string
// number of its caption (0: the literal caption stays) and whether it is shown.
struct MenuItemInfo {
  const char* name;
  const char* menu;
  int index;
  int text;
  const char* caption;
  bool shown;
};

// Every menu and menu entry in the order of the menu bar, the models menu's entries excluded.
const std::vector<MenuItemInfo>& menu_entries();

// One toolbar button: index 1..20, tooltip, button text; separators have no action.
struct ToolbarButton {
  int index;
  const char* tooltip;
  const char* text;
  bool separator;
};
const std::vector<ToolbarButton>& toolbar_buttons();

class CommandStates {
 public:
  CommandStates();

  // The state by name; an unknown name is a programming fault (std::out_of_range).
  CommandItem& operator[](QStringView name);
  const CommandItem& operator[](QStringView name) const;
  bool contains(QStringView name) const;

  static QString toolbar(int index) { return QStringLiteral("Tb1(%1)").arg(index); }
  static QString model_entry(int index) { return QStringLiteral("mod0(%1)").arg(index); }

  QStringList names() const { return order_; }

 private:
  void add(const QString& name, CommandItem s);
  QHash<QString, CommandItem> states_;
  QStringList order_;
};

// The command-state switch every command calls: `enable` for the general commands (Program,
// the toolbar's implant commands and their Tools entries), `enable_interrogate` for
// Interrogate and the parameter panel.
void but_stat(PanelModel& pm, CommandStates& cs, bool enable, bool enable_interrogate);

// Whether the command `name` (a menu entry or toolbar button) stays offered while no implant is
// in hand: reading one (Interrogate, Urgent), the logs, the Models menu, documents opened from a
// file, the interface's version, the ECG display and recording. Everything that acts on, reports or prints the
// implant in hand's values is not.
bool offered_without_implant(QStringView name);

// Captions of the menu entries that carry a string number.
void show_menu_captions(CommandStates& cs, const TextLookup& text);

// The Models menu: entries 1..20 captioned, 11, 13 and 20 offered, entry 11 ticked.
// Returns the ticked entry.
int build_model_menu(CommandStates& cs);
// The Models menu entry of a family; 0 for a family without one.
int model_menu_entry_of(int model_code);
// Moves the tick from entry `from` to entry `to` (either may be outside 0..20: then ignored).
void move_model_tick(CommandStates& cs, int from, int to);

// The hidden ECG menu: its two entries only move the tick between each other (ON at start).
void tick_ecg_menu(CommandStates& cs, bool on);
