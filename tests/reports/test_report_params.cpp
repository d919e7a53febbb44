// The parameter texts the report copies from the main window, for the older and the plus
// families.

#include <QHash>

#include "reports/report_params.h"
#include "report_test_support.h"

namespace {

struct FakeMain {
  QHash<QString, QString> caps;
  QHash<QString, int> values;
  MainWindowTexts texts() const {
    MainWindowTexts t;
    t.caption = [this](const QString& k) { return caps.value(k); };
    t.value = [this](const QString& k) { return values.value(k); };
    t.model = "Model X";
    t.sno = "K512";
    t.bats = "OK";
    return t;
  }
};

// Every caption is its own key with blanks around, so a slot shows where it came from.
FakeMain keyed_main() {
  FakeMain m;
  for (const char* k : {"fpol(1)", "fpol(2)", "fpol(3)", "lrbpm", "lam", "lp", "lstt", "lrpp",
                        "lurr", "lvm", "lvp", "lstv", "lrvp", "lpvarp", "lur1", "lavi", "lbp",
                        "lhy", "lav2", "ldyavi", "dyrt1", "dyrt2", "avi(0)", "avi(1)", "avi(2)",
                        "lbiv", "lv2pw", "lalvi", "Lv2a", "btlvPol", "btrtdrp", "btrtdrate",
                        "btrtdprd", "btrtdup", "btrtdlo", "btrtddt1", "btrtddt2", "btAM",
                        "RRupr", "RRslp", "RRuptm", "RRdntm", "atrigrt", "entrycnt", "exitcnt",
                        "butNiteRT", "butNitehrs", "butNitemin", "butDayhrs", "butDaymin"})
    m.caps[k] = QString(" %1 ").arg(k);
  m.caps["lmo"] = "DDDR";
  return m;
}

}  // namespace

TEST(ReportParams, OlderFamilySlotsAndCells) {
  FakeMain m = keyed_main();
  m.values["chkarc"] = 1;
  ParamSet par;
  par.autopol_on = 1;
  ReportParaTable tbl;
  tbl[47] = "earlier";
  const ReportHeaderCells cells = Old_Model(m.texts(), par, 12, tbl);
  EXPECT_EQ(cells.model_line, "Model X #K512 Pacemaker");
  EXPECT_EQ(cells.battery, "OK");
  EXPECT_EQ(cells.mode, "DDDR");
  EXPECT_EQ(cells.pacerno, "");
  const std::pair<int, const char*> expect[] = {
      {0, " fpol(2) "}, {1, " fpol(3) "}, {2, " fpol(1) "}, {3, " lrbpm "}, {18, " lav2 "},
      {19, " ldyavi "}, {22, " avi(0) "}, {24, " avi(2) "}, {25, " lbiv "}, {29, " btrtdrate "},
      {35, " btAM "},   {36, "Enabled"},  {37, " RRupr bpm"}, {38, " RRslp "},
      {39, " RRuptm S"}, {40, " RRdntm min"}, {41, "Disabled"}, {42, " atrigrt bpm"},
      {43, " entrycnt "}, {44, " exitcnt "}, {45, "ON"}, {46, "12"}, {47, "earlier"}};
  for (const auto& [slot, text] : expect) EXPECT_EQ(tbl[std::size_t(slot)], text) << slot;
}

TEST(ReportParams, OlderFamiliesWriteOnlyTheirSlots) {
  FakeMain m = keyed_main();
  m.caps["lmo"] = "VVI";
  ParamSet par;
  ReportParaTable tbl;
  for (auto& s : tbl) s = "old";
  Old_Model(m.texts(), par, 27, tbl);
  EXPECT_EQ(tbl[36], "Disabled");
  EXPECT_EQ(tbl[39], " RRuptm S");
  EXPECT_EQ(tbl[41], "old");
  EXPECT_EQ(tbl[45], "old");
  Old_Model(m.texts(), par, 1, tbl);
  EXPECT_EQ(tbl[46], "1");
  tbl[36] = "old";
  Old_Model(m.texts(), par, 3, tbl);
  EXPECT_EQ(tbl[36], "old");
  // An empty serial label.
  m.caps.clear();
  FakeMain e = m;
  MainWindowTexts t = e.texts();
  t.sno = "";
  EXPECT_EQ(Old_Model(t, par, 1, tbl).model_line, "Model X # Pacemaker");
}

TEST(ReportParams, PlusFamilySlotsAndAutomaticMeasurement) {
  FakeMain m = keyed_main();
  m.values["chkNite"] = 1;
  m.values["chkBiv"] = 1;
  m.values["chkVSP"] = 1;
  m.values["chkAF"] = 1;
  ParamSet par;
  par.ldmon_only_on = 1;
  ReportParaTable tbl;
  const ReportHeaderCells cells = new_model(m.texts(), par, 28, tbl);
  EXPECT_EQ(cells.model_line, "Model X");
  EXPECT_EQ(cells.pacerno, "K512");
  const std::pair<int, const char*> expect[] = {
      {19, "ON"}, {20, " butNiteRT "}, {24, " butDaymin "}, {25, "OFF"}, {26, "ON"},
      {27, " lv2pw "}, {30, " btlvPol "}, {31, "OFF"}, {32, " btrtdrate "}, {37, " btrtddt2 "},
      {39, "OFF"}, {40, " RRupr bpm"}, {42, " RRuptm  S"}, {43, " RRdntm min"}, {44, "OFF"},
      {45, " atrigrt bpm"}, {46, "28"}, {47, " entrycnt "}, {48, " exitcnt "}, {49, "OFF"},
      {50, "ON"}, {51, "OFF"}, {52, "OFF"}, {53, "ON"}, {54, "ON"}};
  for (const auto& [slot, text] : expect) EXPECT_EQ(tbl[std::size_t(slot)], text) << slot;

  struct Am { int a, v; const char* text; };
  for (const Am& c : {Am{1, 1, "A ON  V ON"}, Am{0, 1, " V ON"}, Am{1, 0, "A ON "},
                      Am{0, 0, ""}, Am{2, 1, " V ON"}}) {
    par.am_a_on = c.a;
    par.am_v_on = c.v;
    new_model(m.texts(), par, 16, tbl);
    EXPECT_EQ(tbl[38], c.text) << c.a << c.v;
  }
}
