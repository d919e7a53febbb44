// The parameter preview of the report window: which cells each family and mode shows, and
// which slot each cell reads.

#include "reports/report_preview.h"
#include "report_test_support.h"

namespace {

// Slot k holds " s<k> " so a cell shows which slot it read (trimmed or not).
ReportParaTable slots_for(int family) {
  ReportParaTable t;
  for (int k = 0; k < 61; ++k) t[std::size_t(k)] = QString(" s%1 ").arg(k);
  // Slot 46 gives up its tag for the family number. older() and plus() take a filled slot 46 as
  // the sign that the caller brought a table of its own.
  t[46] = QString::number(family);
  return t;
}

struct Filled {
  ReportPreview pv;
  LeadBoxes leads;
};

// Family and mode are written over whatever the inputs held, so a test sets only the other buttons
// and texts. Table and inputs are copies, which leaves the caller's own unchanged for a second
// call.
Filled older(int family, const QString& mode, ReportParaTable t = {}, PreviewInputs in = {}) {
  // A table with an empty slot 46 is replaced whole. A test that changes a single slot must start
  // from slots_for(), or its change is lost.
  if (t[46].isEmpty()) t = slots_for(family);
  in.model_code = family;
  in.mode_button = mode;
  Filled r;
  fill_report(r.pv, r.leads, t, in);
  return r;
}

// The counterpart of older() for fill_plus_report, which maps slots to cells differently: v(32)
// shows slot 49 here on family 16, but slot 45 through fill_report on family 12.
Filled plus(int family, const QString& mode, ReportParaTable t = {}, PreviewInputs in = {}) {
  if (t[46].isEmpty()) t = slots_for(family);
  in.model_code = family;
  in.mode_button = mode;
  Filled r;
  fill_plus_report(r.pv, r.leads, t, in);
  return r;
}

}  // namespace

TEST(ReportPreviewOlder, TwoChamberModeRows) {
  {
    // The blanks round the mode must not stop it being taken as VVI: the ventricle's slots 9 and
    // 12 still reach v(11) and v(14).
    Filled r = older(5, " VVI ");
    EXPECT_EQ(r.pv.v(21).caption, "s1");
    EXPECT_EQ(r.pv.v(28).caption, "s2");
    EXPECT_FALSE(r.pv.v(20).visible);
    EXPECT_EQ(r.pv.v(19).caption, "-----");
    EXPECT_EQ(r.pv.v(11).caption, "s9");
    EXPECT_EQ(r.pv.v(14).caption, "s12");
    EXPECT_EQ(r.pv.v(10).caption, "-----");
    EXPECT_TRUE(r.pv.shown("lblRA"));
  }
  {
    Filled r = older(6, "DDD");
    for (int n : {19, 20, 21}) EXPECT_EQ(r.pv.v(n).caption, "s1") << n;
    EXPECT_EQ(r.pv.v(28).caption, "-----");
    EXPECT_EQ(r.pv.v(18).caption, "s16");
    EXPECT_EQ(r.pv.v(33).caption, "s18");
  }
  {
    ReportParaTable t = slots_for(7);
    // OFF in slot 14 puts three dashes in v(10), where VVI above puts five. The blanks round the
    // word must not matter.
    t[14] = " OFF ";
    Filled r = older(7, "DDD", t);
    EXPECT_EQ(r.pv.v(10).caption, "---");
  }
  {
    Filled r = older(8, "OFF");
    for (int n = 4; n <= 21; ++n)
      if (n != 9) { EXPECT_EQ(r.pv.v(n).caption, "-----") << n; }  // 9: hysteresis, every mode
    EXPECT_EQ(r.pv.v(9).caption, "s17");
    EXPECT_TRUE(r.pv.v(11).visible);
  }
}

TEST(ReportPreviewOlder, TachyFamilyRowsAndRateResponse) {
  {
    Filled r = older(12, "DVIR");
    for (int n : {7, 8, 15}) EXPECT_EQ(r.pv.v(n).caption, "----") << n;
    EXPECT_FALSE(r.pv.c(26).visible);
    EXPECT_TRUE(r.pv.c(25).visible);
    // Slot 45 is copied with its blanks, while v(34) and v(38) below are trimmed, so the blanks in
    // the expected text are part of the check.
    EXPECT_EQ(r.pv.v(32).caption, " s45 ");
    EXPECT_EQ(r.pv.c(20).caption, "ARC");
    EXPECT_EQ(r.pv.c(24).caption, "Down Time");
    EXPECT_EQ(r.pv.v(34).caption, "s36");
    EXPECT_EQ(r.pv.v(38).caption, "s40");
  }
  {
    Filled r = older(12, "ODO");
    EXPECT_EQ(r.pv.v(13).caption, "s11");
    EXPECT_EQ(r.pv.v(28).caption, "s2");
    EXPECT_FALSE(r.pv.c(25).visible);
  }
  {
    Filled r = older(24, "DDD");
    EXPECT_TRUE(r.pv.c(29).visible);
    // Family 24 has further rows that keep family 12's step, cell n reading slot n + 2: v(34)
    // shows slot 36 there, v(39) slot 41 here.
    EXPECT_EQ(r.pv.v(39).caption, "s41");
    EXPECT_EQ(r.pv.v(42).caption, "s44");
    EXPECT_NE(r.pv.c(20).caption, "ARC");
  }
  {
    Filled r = older(24, "AATR");
    EXPECT_EQ(r.pv.v(10).caption, "-----");  // the whole text is not "AAT"
    EXPECT_TRUE(r.pv.v(32).visible);
    EXPECT_EQ(r.pv.c(21).caption, "R Rate");
  }
}

TEST(ReportPreviewOlder, DynamicAvAndBiventricularRows) {
  PreviewInputs in;
  in.dynamic_av_delay_button = "ON";
  Filled r = older(5, "DDD", {}, in);
  EXPECT_EQ(r.pv.c(19).caption, "Dynamic AVD");
  // With the dynamic rows on, v(33) reads slot 19 instead of the slot 18 it shows on family 6.
  EXPECT_EQ(r.pv.v(33).caption, "s19");
  EXPECT_EQ(r.pv.v(38).caption, "s24");
  in = {};
  in.bivent_button = "ON";
  r = older(6, "DDD", {}, in);
  EXPECT_EQ(r.pv.c(22).caption, "LV AMP");
  EXPECT_EQ(r.pv.v(34).caption, "ON");
  // No slot of the tagged table holds this text, so it does not come from the table.
  EXPECT_EQ(r.pv.v(36).caption, "5.0 V");
  EXPECT_EQ(r.pv.v(37).caption, "s27");
  // bivent_button is still ON from the call above, so both switches are on together here.
  in.dynamic_av_delay_button = "ON";
  r = older(6, "DDD", {}, in);  // no dynamic rows on family 6
  EXPECT_EQ(r.pv.v(33).caption, "s18");
}

TEST(ReportPreviewOlder, OneChamberFamilies) {
  {
    Filled r = older(25, "AATR");
    EXPECT_EQ(r.pv.v(10).caption, "s8");
    EXPECT_EQ(r.pv.v(19).caption, "s1");
    EXPECT_FALSE(r.pv.v(28).visible);
    EXPECT_EQ(r.pv.c(20).caption, "ARC");
    EXPECT_TRUE(r.pv.shown("lblAMVal"));
    EXPECT_EQ(r.pv.text("lblAMVal"), "s35");
    // This one-chamber family leaves lblRA hidden, unlike the one-chamber families of
    // fill_plus_report, which show it and change its text.
    EXPECT_FALSE(r.pv.shown("lblRA"));
  }
  {
    Filled r = older(9, "VVI");
    EXPECT_EQ(r.pv.c(8).caption, "AM");
    EXPECT_EQ(r.pv.v(12).caption, "s28");
    EXPECT_FALSE(r.pv.c(10).visible);
    PreviewInputs in;
    // Here rate drop is switched by a button input; fill_plus_report takes it from slot 31.
    in.rate_drop_button = "ON";
    r = older(9, "VVI", {}, in);
    EXPECT_EQ(r.pv.c(13).caption, "2nd Detection");
    // These two cells read crosswise: v(16) takes slot 34 and v(18) slot 33.
    EXPECT_EQ(r.pv.v(16).caption, "s34");
    EXPECT_EQ(r.pv.v(18).caption, "s33");
    EXPECT_TRUE(r.pv.v(18).visible);
  }
}

TEST(ReportPreviewOlder, LeadBoxes) {
  PreviewInputs in;
  in.imp_a_txt = "500";
  in.imp_v_txt = "600";
  in.thr_amp_a_text = "1.0V";
  in.thr_amp_v_text = "0.8V";
  Filled r = older(1, "VVI", {}, in);
  EXPECT_EQ(r.leads.ventricular_impedance, "600");
  // An atrial threshold of 1.0V was passed in, but family 1 must leave the box empty. Family 12
  // fills it from the same inputs.
  EXPECT_EQ(r.leads.ra_stimulation_threshold, "");
  EXPECT_EQ(r.leads.rv_stimulation_threshold, "0.8V");
  r = older(12, "DDD", {}, in);
  EXPECT_EQ(r.leads.ra_stimulation_threshold, "1.0V");
}

TEST(ReportPreviewPlus, ModesAndFeatureRows) {
  {
    Filled r = plus(16, "VVIR");
    // The ventricle's slots 9 and 12 stand in the first column's v(5) and v(8) here; fill_report
    // puts them in v(11) and v(14) on family 5.
    EXPECT_EQ(r.pv.v(5).caption, "s9");
    EXPECT_EQ(r.pv.v(8).caption, "s12");
    EXPECT_EQ(r.pv.v(10).caption, "-----");
    EXPECT_TRUE(r.pv.c(25).visible);
    EXPECT_EQ(r.pv.v(32).caption, " s49 ");
    EXPECT_EQ(r.pv.v(34).caption, "s39");
    EXPECT_TRUE(r.pv.shown("lblRA"));
  }
  {
    ReportParaTable t = slots_for(28);
    t[31] = "ON";
    Filled r = plus(28, "DDDR", t);
    EXPECT_EQ(r.pv.c(20).caption, "RD Rate");
    EXPECT_EQ(r.pv.c(22).caption, "Slope");
    EXPECT_EQ(r.pv.c(24).caption, "RD LO");
    EXPECT_EQ(r.pv.v(36).caption, "s41");
    EXPECT_EQ(r.pv.v(38).caption, "s35");
    EXPECT_EQ(r.pv.c(3).caption, "A Amplitude");
  }
  {
    ReportParaTable t = slots_for(21);
    t[19] = "ON";
    t[26] = "ON";
    t[50] = "ON";
    t[51] = "OFF";
    t[38] = " V ON";
    // The mode is OFF, yet the feature rows must still appear, because they follow their own slots
    // and not the mode.
    Filled r = plus(21, "OFF", t);
    EXPECT_FALSE(r.pv.c(25).visible);
    // The slot's trailing blank becomes the gap before the unit: " s20 " and "bpm" give " s20
    // bpm". The two times below are joined by a bare colon in the same way.
    EXPECT_EQ(r.pv.text("lblNitRTVal"), " s20 bpm");
    EXPECT_EQ(r.pv.text("lblNitTMVal"), " s21 : s22 ");
    EXPECT_TRUE(r.pv.shown("lblLVAM"));
    EXPECT_EQ(r.pv.text("lblLVAMVal"), " s29 ");
    EXPECT_TRUE(r.pv.shown("lblVSPVal"));
    EXPECT_FALSE(r.pv.shown("lblPVC"));
    // A hidden cell still receives its text, so text() alone does not tell whether a cell is
    // shown.
    EXPECT_EQ(r.pv.text("lblPVCVal"), "OFF");
    EXPECT_TRUE(r.pv.shown("lblAM"));
    EXPECT_EQ(r.pv.text("lblAMVal"), " V ON");
    t[38] = "";
    r = plus(21, "OFF", t);
    EXPECT_FALSE(r.pv.shown("lblAM"));
  }
}

// A single-chamber implant's values stand in the preview's first column, headed by the chamber
// its mode paces; the second column is not shown. The two-chamber families keep both headings.
TEST(ReportPreviewPlus, ChamberHeadingsByMode) {
  const QString ra = "Right Atrium (RA)", rv = "Right Ventricle (RV)";
  const struct {
    int family;
    const char* mode;
    QString first;   // the first column's heading
    QString second;  // the second column's heading, empty when it is not shown
    // The amplitude shows which chamber was read: s4 is the atrium's, s9 the ventricle's. Modes
    // that pace nothing, such as OVO, expect dashes. So does VVI on family 21, whose first column
    // belongs to the atrium.
    const char* amplitude;  // the first column's amplitude
  } cases[] = {
      {16, "VVI", rv, "", "s9"},   {16, "VOO", rv, "", "s9"},   {16, "VVT", rv, "", "s9"},
      {16, "OVO", rv, "", "-----"}, {16, "AAI", ra, "", "s4"},  {16, "AOO", ra, "", "s4"},
      {16, "AAT", ra, "", "s4"},   {16, "OAO", ra, "", "-----"}, {16, "OFF", rv, "", "-----"},
      {19, "VVI", rv, "", "s9"},   {19, "VOO", rv, "", "s9"},   {19, "VVT", rv, "", "s9"},
      {19, "OVO", rv, "", "-----"}, {19, "AAI", ra, "", "s4"},  {19, "AOO", ra, "", "s4"},
      {19, "AAT", ra, "", "s4"},   {19, "OAO", ra, "", "-----"}, {19, "VVIR", rv, "", "s9"},
      {19, "VOOR", rv, "", "s9"},  {19, "VVTR", rv, "", "s9"},  {19, "AAIR", ra, "", "s4"},
      {19, "AOOR", ra, "", "s4"},  {19, "AATR", ra, "", "s4"},  {19, "OFF", rv, "", "-----"},
      {21, "VVI", ra, rv, "-----"}, {21, "AAI", ra, rv, "s4"},  {21, "DDD", ra, rv, "s4"},
      {28, "VVIR", ra, rv, "-----"}, {28, "AATR", ra, rv, "s4"}, {28, "DDDR", ra, rv, "s4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.family) + " " + c.mode);
    Filled r = plus(c.family, c.mode);
    EXPECT_TRUE(r.pv.shown("lblRA"));
    // lblRA heads the first column whichever chamber that is: on family 16 in VVI it must read
    // "Right Ventricle (RV)".
    EXPECT_EQ(r.pv.text("lblRA"), c.first);
    EXPECT_EQ(r.pv.shown("lblRV"), !c.second.isEmpty());
    if (!c.second.isEmpty()) {
      EXPECT_EQ(r.pv.text("lblRV"), c.second);
    }
    // Nothing stands under a heading that is not shown.
    EXPECT_EQ(r.pv.v(21).visible, !c.second.isEmpty());
    EXPECT_EQ(r.pv.v(28).visible, !c.second.isEmpty());
    EXPECT_EQ(r.pv.v(5).caption, c.amplitude);
  }
}

// The rate drop's detection counts have cells of their own, shown whenever rate drop is on, so
// that they stand beside the night rate rows instead of in their cells.
TEST(ReportPreviewPlus, RateDropDetectionCountsBesideNightRate) {
  struct Case {
    const char* rate_drop;
    const char* night;
  };
  // All four combinations are run because neither feature may show, hide or overwrite the other's
  // cells.
  for (const Case c : {Case{"ON", "ON"}, Case{"ON", "OFF"}, Case{"OFF", "ON"}, Case{"OFF", "OFF"}}) {
    ReportParaTable t = slots_for(28);
    t[31] = c.rate_drop;
    t[19] = c.night;
    t[36] = " 12 Beats ";
    t[37] = " 3 Beats ";
    const Filled r = plus(28, "DDD", t);
    // The QString makes == compare the text; two plain char pointers would compare addresses.
    const bool rd = QString(c.rate_drop) == "ON", night = QString(c.night) == "ON";
    SCOPED_TRACE(std::string(c.rate_drop) + "/" + c.night);
    for (const char* cell : {"lblRD1st", "lblRD1stVal", "lblRD2nd", "lblRD2ndVal"})
      EXPECT_EQ(r.pv.shown(cell), rd) << cell;
    // These texts are checked with rate drop off as well: the cells are filled, and the counts
    // trimmed, even while hidden.
    EXPECT_EQ(r.pv.text("lblRD1st"), "RD 1st");
    EXPECT_EQ(r.pv.text("lblRD2nd"), "RD 2nd");
    EXPECT_EQ(r.pv.text("lblRD1stVal"), "12 Beats");
    EXPECT_EQ(r.pv.text("lblRD2ndVal"), "3 Beats");
    EXPECT_EQ(r.pv.shown("lblNITRT"), night);
    if (night) {
      EXPECT_EQ(r.pv.text("lblNitRTVal"), " s20 bpm");
    }
    // The PDF prints them as pairs of their own.
    int pairs = 0;
    // pairs() must list both pairs whether or not they are shown, so the count is 2 in each of the
    // four cases.
    for (const auto& [cap, value] : r.pv.pairs())
      pairs += (cap == "lblRD1st" && value == "lblRD1stVal") + (cap == "lblRD2nd" && value == "lblRD2ndVal");
    EXPECT_EQ(pairs, 2);
  }
}

// A unit follows a value, never the dashes or dots of a value that is not there.
TEST(ReportPreview, NoUnitAfterAPlaceholder) {
  const std::pair<const char*, const char*> cases[] = {
      {"130", "130bpm"}, {" 72 ", " 72 bpm"}, {"--", "--"}, {"---", "---"},
      {"......", "......"}, {" -- ", " -- "}, {"", ""}};
  // The unit is appended with no gap of its own: "130" gives "130bpm", while " 72 " supplies the
  // blank itself. Dashes are recognised inside blanks too, so " -- " comes back unchanged.
  for (const auto& [caption, want] : cases)
    EXPECT_EQ(caption_with_unit(caption, "bpm"), want) << caption;
  ReportParaTable t = slots_for(21);
  t[19] = "ON";
  // The same rule through a whole fill: the night rate cell that showed " s20 bpm" on this family
  // must now hold the dashes alone.
  t[20] = "--";
  EXPECT_EQ(plus(21, "DDD", t).pv.text("lblNitRTVal"), "--");
}
