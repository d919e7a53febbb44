// Command states: but_stat, the menu captions and the Models menu tick.

#include <gtest/gtest.h>

#include "common/lang_strings.h"
#include "mainwin/core/command_states.h"
#include "mainwin/core/main_lifecycle.h"

namespace {

using C = Ctl;

struct Snapshot {
  std::vector<std::pair<QString, CommandItem>> cmds;
};

// Compares field by field. A field added to CommandItem must be added here as well, or the tests
// below will not notice a stray change to it.
bool same(const CommandItem& a, const CommandItem& b) {
  return a.caption == b.caption && a.enabled == b.enabled && a.visible == b.visible &&
         a.checked == b.checked && a.pressed == b.pressed;
}

TEST(ButStat, GeneralAndInterrogateSwitchTheirOwnCommandsOnly) {
  // Commands expected to follow the first switch, g. A name in neither list must come through
  // but_stat unchanged, so a newly switched command has to be added to one of them.
  const QStringList general = {"Tb1(3)", "Tb1(4)", "Tb1(5)",  "Tb1(6)",   "Tb1(7)",
                               "Tb1(8)", "Tb1(9)", "Tb1(11)", "tbprog",   "tbimpd",
                               "tbmark", "tbstat", "tbtemp",  "tbthresh", "act"};
  const QStringList interrogate = {"Tb1(2)", "TBint"};
  for (bool g : {false, true}) {
    for (bool i : {false, true}) {
      PanelModel pm;
      CommandStates cs;
      // Mixed states before, so a switch that touches too much shows.
      cs[u"ugp"].enabled = false;
      cs[u"rst"].enabled = true;
      // A copy taken after the mixed states are set, so untouched commands are compared with those
      // states and not with the defaults.
      const CommandStates before = cs;
      but_stat(pm, cs, g, i);
      EXPECT_EQ(pm[C::parameter_panel].enabled, i);
      EXPECT_EQ(pm[C::interrogate_button].enabled, i);
      EXPECT_EQ(pm[C::program_button].enabled, g);
      // Holds in all four combinations, so Cancel stays usable even with both switches off.
      EXPECT_TRUE(pm[C::cancel_button].enabled);
      for (const QString& n : cs.names()) {
        SCOPED_TRACE(n.toStdString());
        if (general.contains(n))
          EXPECT_EQ(cs[n].enabled, g);
        else if (interrogate.contains(n))
          EXPECT_EQ(cs[n].enabled, i);
        else
          EXPECT_TRUE(same(cs[n], before[n]));
      }
    }
  }
}

TEST(ShowMenu, CaptionsFromTheStringTable) {
  LinkState st;
  CommandStates cs;
  // The captions come through a lookup function, so the test supplies the string table with a
  // default LinkState. The texts expected below are the ones that state selects.
  show_menu_captions(cs, [&st](int n) { return load_lang_string(st, n); });
  EXPECT_EQ(cs[u"tbtemp"].caption, "Temporary(Fast Rate)");
  EXPECT_EQ(cs[u"iv"].caption, "Interface Version");
  EXPECT_EQ(cs[u"thrlog"].caption, "Open Threshold Log");
  EXPECT_EQ(cs[u"MRI"].caption, "MRI Safe");
  EXPECT_EQ(cs[u"AFCNT"].caption, "AF COUNTS");
  EXPECT_FALSE(cs[u"file"].visible);
  EXPECT_FALSE(cs[u"TBint"].visible);
  EXPECT_TRUE(cs[u"tbtemp"].visible);
}

TEST(EcgMenu, HiddenWithItsCaptionsAndOnlyTheTickMoves) {
  LinkState st;
  CommandStates cs;
  show_menu_captions(cs, [&st](int n) { return load_lang_string(st, n); });
  EXPECT_EQ(cs[u"TBECG"].caption, "ECG");
  EXPECT_EQ(cs[u"ecgon"].caption, "ECG ON");
  EXPECT_EQ(cs[u"ecgoff"].caption, "ECG OFF");
  EXPECT_FALSE(cs[u"TBECG"].visible);
  EXPECT_TRUE(cs[u"ecgon"].checked);
  EXPECT_FALSE(cs[u"ecgoff"].checked);
  // Taken once before the loop, so a side effect of any click shows up in every later round as
  // well.
  const CommandStates before = cs;
  // Repeated clicks on one entry keep the tick there; nothing else changes.
  for (bool on : {false, false, true, true, false}) {
    tick_ecg_menu(cs, on);
    EXPECT_EQ(cs[u"ecgon"].checked, on);
    EXPECT_EQ(cs[u"ecgoff"].checked, !on);
    for (const QString& n : cs.names()) {
      if (n == u"ecgon" || n == u"ecgoff") continue;
      SCOPED_TRACE(n.toStdString());
      EXPECT_TRUE(same(cs[n], before[n]));
    }
  }
}

TEST(CommandStates, UnknownNameIsAFault) {
  CommandStates cs;
  // Looking up an unknown name throws and does not create an entry, so a mistyped command name
  // cannot pass unnoticed.
  EXPECT_THROW(cs[u"nosuch"], std::out_of_range);
}

TEST(ModelsMenu, BuiltWithThreeOfferedEntriesAndElevenTicked) {
  CommandStates cs;
  // The return value is the index of the ticked entry, which the caller must keep for
  // chk_model_menu.
  EXPECT_EQ(build_model_menu(cs), 11);
  for (int i = 0; i <= 20; ++i) {
    SCOPED_TRACE(i);
    const CommandItem& e = cs[CommandStates::model_entry(i)];
    const bool offered = i == 11 || i == 13 || i == 20;
    EXPECT_EQ(e.enabled, offered);
    // Entry 0 is the odd one out: visible but disabled, so it is shown and cannot be chosen.
    EXPECT_EQ(e.visible, offered || i == 0);
    EXPECT_EQ(e.checked, i == 11);
  }
  EXPECT_EQ(cs[CommandStates::model_entry(0)].caption, "DOVRA");
  EXPECT_EQ(cs[CommandStates::model_entry(7)].caption, "Tesvora CRT ");
  EXPECT_EQ(cs[CommandStates::model_entry(20)].caption, "Marvik DR AM/AF");
}

TEST(ModelsMenu, TickFollowsTheFamilyInHand) {
  struct Case {
    int family, entry;
  };
  // The cases share one state and one menu, so each call must also clear the tick left by the case
  // before. Families 1, 0, 11 and 14 all give entry 0, which checks that a tick staying in place
  // is not lost.
  const Case cases[] = {{5, 4}, {25, 11}, {1, 0}, {0, 0}, {11, 0}, {14, 0}, {16, 19}, {28, 14}};
  ProgramState st;
  MainView view;
  // Seeds the remembered index with the entry that the build ticked, 11, so that state and menu
  // agree before the first call.
  st.checked_model_item = build_model_menu(view.cmds);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    st.model_code = c.family;
    chk_model_menu(st, view);
    EXPECT_EQ(st.checked_model_item, c.entry);
    EXPECT_TRUE(st.model_menu_set);
    int ticked = 0;
    // Each ticked entry adds 1. A sum of 1 together with the check on c.entry proves that no other
    // entry is ticked.
    for (int i = 0; i <= 20; ++i) ticked += view.cmds[CommandStates::model_entry(i)].checked;
    EXPECT_EQ(ticked, 1);
    EXPECT_TRUE(view.cmds[CommandStates::model_entry(c.entry)].checked);
  }
}

TEST(About, TextJoinedWithoutBlanks) {
  LinkState st;
  // The parts are joined with no separator, so "Software", "Version" and the number run together.
  EXPECT_EQ(about_text([&st](int n) { return load_lang_string(st, n); }),
            "Pacemaker SoftwareVersion4.4.70C");
}

}  // namespace
