// The panel under exploration held to a read of the implant: values are compared wherever the
// panel shows them, a Show/Hide box only for being there. Panels written out by hand, as the
// window reports them (check boxes as text=on/off).
#include <gtest/gtest.h>

#include "panel_compare.h"

namespace {

using explorer::PanelCaptions;
using explorer::ReadPanel;

// A read of a dual-chamber implant in DDD, its anti-tachy therapy off, the group folded out.
ReadPanel therapy_off_read() {
  ReadPanel r;
  r.unfolded = {{"mode_button", "DDD"},
                {"rate_button", " 60 BPM"},
                {"antitachy_show_box", "Hide=on"},
                {"antitachy_box", "Enable=off"},
                {"at_rate_button", "--"},
                {"at_entry_button", "--"},
                {"at_exit_button", "--"}};
  r.fold_boxes = {"antitachy_show_box"};
  for (const char* c : {"antitachy_box", "at_rate_button", "at_entry_button", "at_exit_button"})
    r.folded_by[c] = "antitachy_show_box";
  return r;
}

// The same implant's panel with its group folded in.
PanelCaptions folded_in() { return {{"mode_button", "DDD"}, {"rate_button", " 60 BPM"}, {"antitachy_show_box", "Show=off"}}; }

// Folded out by the clinician: the read's own panel.
PanelCaptions folded_out() { return therapy_off_read().unfolded; }

PanelCaptions with(PanelCaptions p, const QString& name, const QString& caption) {
  p[name] = caption;
  return p;
}

PanelCaptions without(PanelCaptions p, const QString& name) {
  p.erase(name);
  return p;
}

struct CompareCase {
  const char* name;
  PanelCaptions shown;
  QStringList differences;
};

TEST(ExplorerPanelCompare, ValuesAreComparedWhereShownAndFoldBoxesForBeingThere) {
  const CompareCase cases[] = {
      {"folded out by the clinician, the values as read", folded_out(), {}},
      {"folded in, the values not shown", folded_in(), {}},
      {"a trigger rate no read gave", with(folded_out(), "at_rate_button", "120"),
       {"at_rate_button '120' where a read shows '--'"}},
      {"the therapy shown on", with(folded_out(), "antitachy_box", "Enable=on"),
       {"antitachy_box 'Enable=on' where a read shows 'Enable=off'"}},
      {"a count missing from a group folded out", without(folded_out(), "at_exit_button"),
       {"at_exit_button '(not shown)' where a read shows '--'"}},
      {"a value outside the groups", with(folded_in(), "rate_button", " 70 BPM"),
       {"rate_button ' 70 BPM' where a read shows ' 60 BPM'"}},
      {"the Show/Hide box gone, its group with it", {{"mode_button", "DDD"}, {"rate_button", " 60 BPM"}},
       {"antitachy_show_box (not shown) where a read shows it"}},
      {"a control no read has", with(folded_in(), "night_rate_button", " 50 BPM"),
       {"night_rate_button ' 50 BPM' shown, not by a read"}},
  };
  for (const CompareCase& c : cases)
    EXPECT_EQ(explorer::panel_differences(c.shown, therapy_off_read()), c.differences) << c.name;
}

TEST(ExplorerPanelCompare, AGroupTheReadHasNotIsShownNotByARead) {
  // A read in VVI: no anti-tachy group at all. A panel that still shows it, folded out with the
  // therapy off, shows values no read gave.
  ReadPanel vvi;
  vvi.unfolded = {{"mode_button", "VVI"}, {"rate_button", " 60 BPM"}};
  PanelCaptions shown = with(with(folded_out(), "mode_button", "VVI"), "at_rate_button", "--");
  EXPECT_EQ(explorer::panel_differences(shown, vvi),
            QStringList({"antitachy_box 'Enable=off' shown, not by a read", "antitachy_show_box 'Hide=on' shown, not by a read",
                         "at_entry_button '--' shown, not by a read", "at_exit_button '--' shown, not by a read",
                         "at_rate_button '--' shown, not by a read"}));
  // Folded in, the box alone is still more than the read has.
  EXPECT_EQ(explorer::panel_differences(with(folded_in(), "mode_button", "VVI"), vvi),
            QStringList({"antitachy_show_box 'Show=off' shown, not by a read"}));
}

TEST(ExplorerPanelCompare, FoldCaptionsAreTheShowHideBoxes) {
  const struct {
    const char* caption;
    bool fold, out;
  } cases[] = {{"Show=off", true, false}, {"Hide=on", true, true},      {"Enable=on", false, true},
               {"Search=off", false, false}, {"Showing", false, false}, {"--", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(explorer::is_fold_caption(c.caption), c.fold) << c.caption;
    EXPECT_EQ(explorer::is_folded_out(c.caption), c.out) << c.caption;
  }
}

}  // namespace

namespace {

QJsonArray panel_of(std::initializer_list<const char*> colours) {
  QJsonArray out;
  int n = 0;
  for (const char* c : colours) out.append(QJsonArray{QStringLiteral("control%1").arg(n++), QStringLiteral(" 60 BPM"), c, true});
  return out;
}

TEST(ExplorerPanelCompare, EditsWaitAsTheWindowMarksThem) {
  const QString plain = QStringLiteral("Marvik-DR Dual Chamber Rate Responsive Pacemaker");
  const QString marked = plain + QStringLiteral("  * (ARC off: not available in DDD)");
  const struct {
    const char* name;
    QJsonArray panel;
    QString title;
    bool waiting;
  } cases[] = {
      {"all black", panel_of({"black", "black"}), plain, false},
      {"all black, a change to a hidden value marked", panel_of({"black", "black"}), marked, false},
      {"an edit in blue", panel_of({"black", "blue"}), plain, true},
      {"an edit under a broken rule's red", panel_of({"red", "red", "black"}), marked, true},
      {"a read set that breaks a rule", panel_of({"red", "black"}), plain, false},
      {"a battery in green", panel_of({"green", "black"}), marked, false},
  };
  for (const auto& c : cases) EXPECT_EQ(explorer::shows_edits_waiting(c.panel, c.title), c.waiting) << c.name;
}

struct BlackCase {
  const char* name;
  QJsonArray panel;  // name, caption, colour, enabled
  QStringList diff;
};

// With edits waiting only what is shown black and enabled is the implant's; a caption worked out
// from a pending value is not compared.
TEST(ExplorerPanelCompare, WithEditsWaitingTheBlackValuesAreTheImplants) {
  ReadPanel r = therapy_off_read();
  r.unfolded["hysteresis_interval_button"] = " 86 ms";
  const BlackCase cases[] = {
      {"the rate pending", {QJsonArray{"mode_button", "DDD", "black", true}, QJsonArray{"rate_button", " 70 BPM", "blue", true}},
       {}},
      {"a value black that the implant does not hold",
       {QJsonArray{"mode_button", "VDD", "black", true}, QJsonArray{"rate_button", " 70 BPM", "blue", true}},
       {"mode_button 'VDD' (black) where a read shows 'DDD'"}},
      {"greyed, not shown as held", {QJsonArray{"mode_button", "VDD", "black", false}}, {}},
      {"a Show/Hide box the other way", {QJsonArray{"antitachy_show_box", "Show=off", "black", true}}, {}},
      {"a control the read does not show", {QJsonArray{"lv_amplitude_button", "5 V", "black", true}}, {}},
      {"the hysteresis interval follows the pending rate",
       {QJsonArray{"rate_button", " 70 BPM", "blue", true}, QJsonArray{"hysteresis_interval_button", " 53 ms", "black", true}},
       {}},
      // The therapy's switch pending on: the trigger rate the implant keeps while it is off, shown
      // as held (a read shows it out of force).
      {"a group's switch pending on, its values as held",
       {QJsonArray{"antitachy_box", "Enable=on", "blue", true}, QJsonArray{"at_rate_button", " 150", "black", true}},
       {}},
  };
  for (const BlackCase& c : cases) EXPECT_EQ(explorer::black_differences(c.panel, r), c.diff) << c.name;
}

// A value the read itself shows waiting (family 8's A polarity set with the V polarity over a bit
// the implant holds apart): its caption is what Program sends. Shown black it is a change shown
// as held; another caption black may be the implant's own value (both polarities chosen alike).
TEST(ExplorerPanelCompare, AValueTheReadWaitsOnIsNotTheImplants) {
  ReadPanel r;
  r.unfolded = {{"polarity_button(2)", "A Bi"}, {"polarity_button(3)", "V Bi"}};
  r.waiting = {"polarity_button(2)"};
  const BlackCase cases[] = {
      {"as the read shows it", {QJsonArray{"polarity_button(2)", "A Bi", "blue", true}}, {}},
      {"both chosen unipolar: the A polarity as held",
       {QJsonArray{"polarity_button(2)", "A Uni", "black", true}, QJsonArray{"polarity_button(3)", "V Uni", "blue", true}},
       {}},
      {"the read's change shown as held",
       {QJsonArray{"polarity_button(2)", "A Bi", "black", true}, QJsonArray{"rate_button", " 70 BPM", "blue", true}},
       {"polarity_button(2) 'A Bi' (black) where a read shows it as a change waiting"}},
  };
  for (const BlackCase& c : cases) EXPECT_EQ(explorer::black_differences(c.panel, r), c.diff) << c.name;
}

}  // namespace
