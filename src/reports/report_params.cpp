#include "reports/report_params.h"
#include "common/families.h"

namespace {

const char* const kCommonSlots[19] = {"fpol(2)", "fpol(3)", "fpol(1)", "lrbpm", "lam",
                                      "lp",      "lstt",    "lrpp",    "lurr",  "lvm",
                                      "lvp",     "lstv",    "lrvp",    "lpvarp", "lur1",
                                      "lavi",    "lbp",     "lhy",     "lav2"};

// Older families, slots 19..35.
const char* const kOldSlots[17] = {"ldyavi", "dyrt1",    "dyrt2",   "avi(0)",  "avi(1)",
                                   "avi(2)", "lbiv",     "lv2pw",   "lalvi",   "btrtdrp",
                                   "btrtdrate", "btrtdprd", "btrtdup", "btrtdlo", "btrtddt1",
                                   "btrtddt2", "btAM"};

QString on_off(bool on) { return on ? QStringLiteral("ON") : QStringLiteral("OFF"); }
QString enabled(bool on) { return on ? QStringLiteral("Enabled") : QStringLiteral("Disabled"); }

struct Reader {
  const MainWindowTexts& mw;
  QString cap(const char* key) const {
    return mw.caption ? mw.caption(QString::fromLatin1(key)) : QString();
  }
  bool ticked(const char* key) const {
    return mw.value && mw.value(QString::fromLatin1(key)) == 1;
  }
};

}  // namespace

ReportHeaderCells Old_Model(const MainWindowTexts& mw, const ParamSet& par, int model_code,
                            ReportParaTable& tbl) {
  const Reader r{mw};
  ReportHeaderCells cells;
  cells.model_line = mw.model + QStringLiteral(" #") + mw.sno + QStringLiteral(" Pacemaker");
  cells.battery = mw.bats;
  cells.mode = r.cap("lmo");
  tbl[46] = QString::number(model_code);
  for (int i = 0; i < 19; ++i) tbl[std::size_t(i)] = r.cap(kCommonSlots[i]);
  for (int i = 0; i < 17; ++i) tbl[std::size_t(19 + i)] = r.cap(kOldSlots[i]);
  const bool tachy = is_dual_rr_family(model_code);
  const bool rr_only = is_single_rr_family(model_code);
  if (tachy || rr_only) {
    tbl[36] = enabled(r.ticked("chkarc"));
    tbl[37] = r.cap("RRupr") + QStringLiteral("bpm");
    tbl[38] = r.cap("RRslp");
    tbl[39] = r.cap("RRuptm") + QStringLiteral("S");
    tbl[40] = r.cap("RRdntm") + QStringLiteral("min");
  }
  if (tachy) {
    tbl[41] = enabled(r.ticked("enatachy"));
    tbl[42] = r.cap("atrigrt") + QStringLiteral("bpm");
    tbl[43] = r.cap("entrycnt");
    tbl[44] = r.cap("exitcnt");
    tbl[45] = on_off(par.autopol_on == 1);
  }
  return cells;
}

ReportHeaderCells new_model(const MainWindowTexts& mw, const ParamSet& par, int model_code,
                            ReportParaTable& tbl) {
  const Reader r{mw};
  ReportHeaderCells cells;
  cells.pacerno = mw.sno;
  cells.model_line = mw.model;
  cells.battery = mw.bats;
  cells.mode = r.cap("lmo");
  tbl[46] = QString::number(model_code);
  for (int i = 0; i < 19; ++i) tbl[std::size_t(i)] = r.cap(kCommonSlots[i]);
  tbl[19] = on_off(r.ticked("chkNite"));
  tbl[20] = r.cap("butNiteRT");
  tbl[21] = r.cap("butNitehrs");
  tbl[22] = r.cap("butNitemin");
  tbl[23] = r.cap("butDayhrs");
  tbl[24] = r.cap("butDaymin");
  tbl[25] = on_off(r.ticked("chkSwdayrt"));
  tbl[26] = on_off(r.ticked("chkBiv"));
  tbl[27] = r.cap("lv2pw");
  tbl[28] = r.cap("lalvi");
  tbl[29] = r.cap("Lv2a");
  tbl[30] = r.cap("btlvPol");
  tbl[31] = on_off(r.ticked("chkRtDrp"));
  tbl[32] = r.cap("btrtdrate");
  tbl[33] = r.cap("btrtdprd");
  tbl[34] = r.cap("btrtdup");
  tbl[35] = r.cap("btrtdlo");
  tbl[36] = r.cap("btrtddt1");
  tbl[37] = r.cap("btrtddt2");
  QString am;
  if (par.am_a_on == 1) am = QStringLiteral("A ON ");
  if (par.am_v_on == 1) am += QStringLiteral(" V ON");
  tbl[38] = am;
  tbl[39] = on_off(r.ticked("chkarc"));
  tbl[40] = r.cap("RRupr") + QStringLiteral("bpm");
  tbl[41] = r.cap("RRslp");
  tbl[42] = r.cap("RRuptm") + QStringLiteral(" S");
  tbl[43] = r.cap("RRdntm") + QStringLiteral("min");
  tbl[44] = on_off(r.ticked("enatachy"));
  tbl[45] = r.cap("atrigrt") + QStringLiteral("bpm");
  tbl[47] = r.cap("entrycnt");
  tbl[48] = r.cap("exitcnt");
  tbl[49] = on_off(par.autopol_on == 1);
  tbl[50] = on_off(r.ticked("chkVSP"));
  tbl[51] = on_off(r.ticked("chkPVC"));
  tbl[52] = on_off(r.ticked("chkNCAP"));
  tbl[53] = on_off(r.ticked("chkAF"));
  tbl[54] = on_off(par.ldmon_only_on == 1);
  return cells;
}
