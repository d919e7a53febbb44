/*
 * Turns two fixed tables, the menu entries and the toolbar buttons, into one set of command states
 * looked up by name, and adds the models menu's entries to it. The constructor creates every
 * state; the free functions afterwards find states by name and change their flags and captions in
 * place. build_model_menu sets the first tick of the models menu, and move_model_tick carries it
 * on from there.
 */
#include "mainwin/core/command_states.h"

#include <stdexcept>

#include "models/model_family.h"

// The name is the key of an entry's state and has to be unique. The index is not: 41, 42 and 43
// occur under both "tbtool" and "Slog".
const std::vector<MenuItemInfo>& menu_entries() {
  static const std::vector<MenuItemInfo> kEntries = {
      {"file", "", -1, 96, "Files", false},
      {"Opn", "file", 12, 97, "Open", true},
      {"implant_data_menu", "file", 13, 98, "Implant Data", true},
      {"pinfo", "file", 14, 99, "Patient Info", true},
      {"tbtool", "", -1, 100, "Tools", false},
      {"TBint", "tbtool", 31, 101, "Interrogate", false},
      {"tbprog", "tbtool", 32, 102, "Program", false},
      {"ugp", "tbtool", 40, 103, "Urgent Programming", false},
      {"tbimpd", "tbtool", 33, 104, "Impedance", false},
      {"tbmark", "tbtool", 34, 105, "Marker", false},
      {"tbstat", "tbtool", 35, 106, "Statistics", false},
      {"tbtemp", "tbtool", 36, 107, "Temporary(Fast Rate)", true},
      {"tbthresh", "tbtool", 37, 108, "Threshold", false},
      {"act", "tbtool", 41, 109, "Activity", true},
      {"rst", "tbtool", 42, 110, "Reset", true},
      {"ecgrec", "tbtool", 43, 112, "ECG Recording", false},
      {"MRI", "tbtool", -1, 0, "MRI Safe", true},
      {"iv", "tbtool", 39, 113, "Interface Version", true},
      {"stDTTM", "tbtool", 44, 114, "Set Date/time", true},
      {"AFCNT", "tbtool", -1, 0, "AF COUNTS", true},
      {"Slog", "", -1, 118, "Log Browser", false},
      {"openlog", "Slog", 41, 119, "Open Command Log", true},
      {"prtlog", "Slog", 42, 120, "Print Command Log", true},
      {"eclog", "Slog", 43, 121, "Open ECG Log", true},
      {"thrlog", "Slog", -1, 122, "Open Threshold Log", true},
      {"life", "", 9, 123, "Life", false},
      {"ab", "", 7, 124, "About", true},
      {"TBECG", "", -1, 115, "ECG", false},
      {"ecgon", "TBECG", -1, 116, "ECG ON", true},
      {"ecgoff", "TBECG", -1, 117, "ECG OFF", true},
      {"models", "", -1, 0, "Models", true},
  };
  return kEntries;
}

const std::vector<ToolbarButton>& toolbar_buttons() {
  static const std::vector<ToolbarButton> kButtons = {
      {1, "", "", true},
      {2, "Interrogate", "Interrogate", false},
      {3, "Program", "Program", false},
      {4, "", "", true},
      {5, "Marker", "Marker", false},
      {6, "Statistics", "Statistics", false},
      {7, "Impedance", "Impedance", false},
      {8, "Temporary", "Temporary", false},
      {9, "Threshold", "Threshold", false},
      {10, "Models", "Models", false},
      {11, "", "", true},
      {12, "Urgent", "Urgent", false},
      {13, "", "", true},
      {14, "Life Calculation", "Life Calculation", false},
      {15, "ECG Recording", "Record ECG", false},
      {16, "", "", true},
      {17, "Patient Info", "Patient Info", false},
      {18, "Open Patient Info", "Open Patient Info", false},
      {19, "Tools", "Tools", false},
      {20, "Log Browser", "Log Browser", false},
  };
  return kButtons;
}

CommandStates::CommandStates() {
  for (const MenuItemInfo& e : menu_entries()) {
    CommandItem s;
    s.caption = QString::fromUtf8(e.caption);
    s.visible = e.shown;
    add(QString::fromLatin1(e.name), s);
  }
  // Separators get a state as well, so each index from 1 to 20 can be looked up without an
  // exception.
  for (const ToolbarButton& b : toolbar_buttons()) {
    CommandItem s;
    s.caption = QString::fromUtf8(b.text);
    s.tooltip = QString::fromUtf8(b.tooltip);
    add(toolbar(b.index), s);
  }
  // Has to follow the menu loop: it looks up "ecgon" and "ecgoff", which throws until they are
  // added.
  tick_ecg_menu(*this, true);
  // Entry 0 exists in the form; the others come with build_model_menu.
  CommandItem first;
  first.caption = QStringLiteral("DOVRA");
  add(model_entry(0), first);
  for (int i = 1; i < kModelMenuEntries; ++i) {
    CommandItem s;
    s.visible = false;
    s.enabled = false;
    add(model_entry(i), s);
  }
}

// A name added twice would replace its state in the hash but stand twice in `order_`, so callers
// pass each name once.
void CommandStates::add(const QString& name, CommandItem s) {
  states_.insert(name, s);
  order_.append(name);
}

// Looks up with find because QHash's own operator[] would quietly create a default state for a
// misspelt name. States are added only in the constructor, so a later lookup does not move a state
// whose reference a caller still holds, as build_model_menu does with entry 0.
CommandItem& CommandStates::operator[](QStringView name) {
  auto it = states_.find(name.toString());
  if (it == states_.end()) throw std::out_of_range("no command " + name.toString().toStdString());
  return *it;
}

const CommandItem& CommandStates::operator[](QStringView name) const {
  auto it = states_.constFind(name.toString());
  if (it == states_.cend()) throw std::out_of_range("no command " + name.toString().toStdString());
  return *it;
}

bool CommandStates::contains(QStringView name) const { return states_.contains(name.toString()); }

void but_stat(PanelModel& pm, CommandStates& cs, bool enable, bool enable_interrogate) {
  pm[Ctl::parameter_panel].enabled = enable_interrogate;
  // Covers buttons 3 to 9 and 11. Models (10) is left as it is, and so are Urgent (12) and its
  // menu entry "ugp", whatever the two switches say.
  for (int i = 3; i <= 11; ++i) {
    if (i != 10) cs[CommandStates::toolbar(i)].enabled = enable;
  }
  pm[Ctl::program_button].enabled = enable;
  for (const char* n : {"tbprog", "tbimpd", "tbmark", "tbstat", "tbtemp", "tbthresh", "act"}) {
    cs[QString::fromLatin1(n)].enabled = enable;
  }
  // Interrogate follows its own switch on the panel, in the menu and on the toolbar: with `enable`
  // false and `enable_interrogate` true it can be started while Program stays disabled.
  pm[Ctl::interrogate_button].enabled = enable_interrogate;
  cs[u"TBint"].enabled = enable_interrogate;
  cs[CommandStates::toolbar(2)].enabled = enable_interrogate;
}

// Judges the name alone and reads no state. A menu does not pass its answer to its entries, so
// "file" and "tbtool" are listed beside the entries they hold; "pinfo", which is not listed, gives
// false although "file" gives true.
bool offered_without_implant(QStringView name) {
  static const QStringList kOffered = {
      QStringLiteral("file"),    QStringLiteral("Opn"),     QStringLiteral("tbtool"),
      QStringLiteral("TBint"),   QStringLiteral("ugp"),     QStringLiteral("iv"),
      QStringLiteral("Slog"),    QStringLiteral("openlog"), QStringLiteral("prtlog"),
      QStringLiteral("eclog"),   QStringLiteral("thrlog"),  QStringLiteral("ab"),
      QStringLiteral("TBECG"),   QStringLiteral("ecgon"),   QStringLiteral("ecgoff"),
      QStringLiteral("models"),
      // ECG recording, which says why it records nothing of an implant not read.
      QStringLiteral("ecgrec"),
      // Interrogate, Models, Urgent, ECG recording, Open Patient Info, Tools, Log Browser.
      CommandStates::toolbar(2), CommandStates::toolbar(10), CommandStates::toolbar(12),
      CommandStates::toolbar(15), CommandStates::toolbar(18), CommandStates::toolbar(19),
      CommandStates::toolbar(20)};
  return kOffered.contains(name) || name.startsWith(u"mod0(");
}

void show_menu_captions(CommandStates& cs, const TextLookup& text) {
  for (const MenuItemInfo& e : menu_entries()) {
    // Entries with string number 0, such as "MRI" and "AFCNT", keep the caption the constructor
    // gave them.
    if (e.text > 0) cs[QString::fromLatin1(e.name)].caption = text(e.text);
  }
}

int build_model_menu(CommandStates& cs) {
  CommandItem& first = cs[CommandStates::model_entry(0)];
  first.caption = QStringLiteral("DOVRA");
  first.enabled = false;
  first.visible = true;
  for (int i = 1; i < kModelMenuEntries; ++i) {
    CommandItem& e = cs[CommandStates::model_entry(i)];
    e.caption = QString::fromUtf8(model_menu_caption(i).data(),
                                  static_cast<qsizetype>(model_menu_caption(i).size()));
    const bool offered = i == 11 || i == 13 || i == 20;
    e.enabled = offered;
    e.visible = offered;
  }
  // Clearing all the ticks first leaves exactly one set, also when the menu is built again after
  // the tick has moved.
  for (int i = 0; i < kModelMenuEntries; ++i) cs[CommandStates::model_entry(i)].checked = false;
  cs[CommandStates::model_entry(kStartupMenuIdx)].checked = true;
  return kStartupMenuIdx;
}

// An unknown code and a family with a negative `menu_idx` both give 0, which is a real entry:
// passed on to move_model_tick, it ticks entry 0.
int model_menu_entry_of(int model_code) {
  const ModelFamily* f = find_family(model_code);
  return f && f->menu_idx >= 0 ? f->menu_idx : 0;
}

// Clears before it sets, so equal arguments such as 11 and 11 keep the tick. Only `from` is
// cleared, so it must be the entry ticked now or two ticks remain; -1 as `from` clears nothing and
// still ticks `to`.
void move_model_tick(CommandStates& cs, int from, int to) {
  if (from >= 0 && from < kModelMenuEntries) cs[CommandStates::model_entry(from)].checked = false;
  if (to >= 0 && to < kModelMenuEntries) cs[CommandStates::model_entry(to)].checked = true;
}

void tick_ecg_menu(CommandStates& cs, bool on) {
  cs[u"ecgon"].checked = on;
  cs[u"ecgoff"].checked = !on;
}
