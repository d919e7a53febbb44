#pragma once
// Every named control of the main window that the layout, the display update and the change
// marking address: the window areas, the parameter panel's frames and what sits in them.
// One line per control: identifier, name as the form calls it, array index (-1 for none),
// kind and the control it sits in. Array elements share their name ("fpol", "avi").

#include <cstddef>

enum class CtlKind { Window, Panel, Frame, FlatButton, Label, CheckBox, Picture, Grid };

// clang-format off
#define PM_PANEL_CONTROLS(X) \
  /* windows and the main window's areas (window pixels) */ \
  X(auto1,        "auto1",        -1, Window,     auto1) \
  X(Fav,          "Fav",          -1, Window,     Fav) \
  X(fpar,         "fpar",         -1, Panel,      auto1) \
  X(Picture1,     "Picture1",     -1, Picture,    auto1) \
  X(ecgSize,      "ecgSize",      -1, FlatButton, auto1) \
  X(list1,        "list1",        -1, Grid,       auto1) \
  X(tbLvint,      "tbLvint",      -1, FlatButton, auto1) \
  X(tbLvprg,      "tbLvprg",      -1, FlatButton, auto1) \
  X(tbLvcancel,   "tbLvcancel",   -1, FlatButton, auto1) \
  X(fraPacerInfo, "fraPacerInfo", -1, Frame,      auto1) \
  X(lblPacerInfo, "lblPacerInfo", -1, Label,      fraPacerInfo) \
  X(Frecg,        "Frecg",        -1, Frame,      auto1) \
  X(frmMrk,       "frmMrk",       -1, Frame,      auto1) \
  X(Frcount,      "Frcount",      -1, Frame,      auto1) \
  X(picHR,        "picHR",        -1, Picture,    auto1) \
  X(lblHR,        "lblHR",        -1, Label,      auto1) \
  /* frames of the parameter panel (panel pixels) */ \
  X(Frame6,       "Frame6",       -1, Frame, fpar) \
  X(Frame8,       "Frame8",       -1, Frame, fpar) \
  X(Fmrr,         "Fmrr",         -1, Frame, fpar) \
  X(Fpolarity,    "Fpolarity",    -1, Frame, fpar) \
  X(frmRR,        "frmRR",        -1, Frame, fpar) \
  X(frmAT,        "frmAT",        -1, Frame, fpar) \
  X(frmNight,     "frmNight",     -1, Frame, fpar) \
  X(Frame9,       "Frame9",       -1, Frame, fpar) \
  X(Frate,        "Frate",        -1, Frame, fpar) \
  X(Fram,         "Fram",         -1, Frame, fpar) \
  X(Frpw,         "Frpw",         -1, Frame, fpar) \
  X(Frhys,        "Frhys",        -1, Frame, fpar) \
  X(Frsen,        "Frsen",        -1, Frame, fpar) \
  X(Frref,        "Frref",        -1, Frame, fpar) \
  X(Frblk,        "Frblk",        -1, Frame, fpar) \
  X(Frupp,        "Frupp",        -1, Frame, fpar) \
  X(frvm,         "frvm",         -1, Frame, fpar) \
  X(Frvpw,        "Frvpw",        -1, Frame, fpar) \
  X(PVARP,        "PVARP",        -1, Frame, fpar) \
  X(frmrtdrp,     "frmrtdrp",     -1, Frame, fpar) \
  X(frmrtddt,     "frmrtddt",     -1, Frame, fpar) \
  X(Fravd,        "Fravd",        -1, Frame, fpar) \
  X(Frvsen,       "Frvsen",       -1, Frame, fpar) \
  X(Frvref,       "Frvref",       -1, Frame, fpar) \
  X(FrmAM,        "FrmAM",        -1, Frame, fpar) \
  X(frmrtdrate,   "frmrtdrate",   -1, Frame, fpar) \
  X(frmrtdlmt,    "frmrtdlmt",    -1, Frame, fpar) \
  X(fdyavi,       "fdyavi",       -1, Frame, fpar) \
  X(v2a,          "v2a",          -1, Frame, fpar) \
  X(FV2PW,        "FV2PW",        -1, Frame, fpar) \
  X(falv,         "falv",         -1, Frame, fpar) \
  X(Fbv,          "Fbv",          -1, Frame, fpar) \
  X(fRRPARA,      "fRRPARA",      -1, Frame, fpar) \
  X(frmatachy,    "frmatachy",    -1, Frame, fpar) \
  X(frmNitePara,  "frmNitePara",  -1, Frame, fpar) \
  X(frmFeatures,  "frmFeatures",  -1, Frame, fpar) \
  /* inside the frames (twips of the frame) */ \
  X(sno,          "sno",          -1, Label,      Frame6) \
  X(model,        "model",        -1, Label,      Frame6) \
  X(bats,         "bats",         -1, Label,      Frame8) \
  X(lmo,          "lmo",          -1, FlatButton, Fmrr) \
  X(fpol_2,       "fpol",          2, FlatButton, Fpolarity) \
  X(fpol_3,       "fpol",          3, FlatButton, Fpolarity) \
  X(fpol_1,       "fpol",          1, FlatButton, Fpolarity) \
  X(butLdMon,     "butLdMon",     -1, FlatButton, Fpolarity) \
  X(chkAutoPol,   "chkAutoPol",   -1, CheckBox,   Fpolarity) \
  X(butRR,        "butRR",        -1, CheckBox,   frmRR) \
  X(butAT,        "butAT",        -1, CheckBox,   frmAT) \
  X(butNight,     "butNight",     -1, CheckBox,   frmNight) \
  X(lrbpm,        "lrbpm",        -1, FlatButton, Frate) \
  X(lrms,         "lrms",         -1, FlatButton, Frate) \
  X(lam,          "lam",          -1, FlatButton, Fram) \
  X(lp,           "lp",           -1, FlatButton, Frpw) \
  X(lhy,          "lhy",          -1, FlatButton, Frhys) \
  X(lsii,         "lsii",         -1, FlatButton, Frhys) \
  X(Hsrch,        "Hsrch",        -1, CheckBox,   Frhys) \
  X(lstt,         "lstt",         -1, FlatButton, Frsen) \
  X(lrpp,         "lrpp",         -1, FlatButton, Frref) \
  X(lbp,          "lbp",          -1, FlatButton, Frblk) \
  X(lurr,         "lurr",         -1, FlatButton, Frupp) \
  X(lur1,         "lur1",         -1, FlatButton, Frupp) \
  X(lvm,          "lvm",          -1, FlatButton, frvm) \
  X(lvp,          "lvp",          -1, FlatButton, Frvpw) \
  X(lpvarp,       "lpvarp",       -1, FlatButton, PVARP) \
  X(btrtdrp,      "btrtdrp",      -1, FlatButton, frmrtdrp) \
  X(btrtddt1,     "btrtddt1",     -1, FlatButton, frmrtddt) \
  X(btrtddt2,     "btrtddt2",     -1, FlatButton, frmrtddt) \
  X(lavi,         "lavi",         -1, FlatButton, Fravd) \
  X(lav2,         "lav2",         -1, FlatButton, Fravd) \
  X(ldyavi,       "ldyavi",       -1, FlatButton, Fravd) \
  X(lstv,         "lstv",         -1, FlatButton, Frvsen) \
  X(lrvp,         "lrvp",         -1, FlatButton, Frvref) \
  X(btAM,         "btAM",         -1, FlatButton, FrmAM) \
  X(btrtdrate,    "btrtdrate",    -1, FlatButton, frmrtdrate) \
  X(btrtdprd,     "btrtdprd",     -1, FlatButton, frmrtdrate) \
  X(btrtdup,      "btrtdup",      -1, FlatButton, frmrtdlmt) \
  X(btrtdlo,      "btrtdlo",      -1, FlatButton, frmrtdlmt) \
  X(Label2,       "Label2",       -1, Label,      fdyavi) \
  X(dyrt1,        "dyrt1",        -1, FlatButton, fdyavi) \
  X(Label6,       "Label6",       -1, Label,      fdyavi) \
  X(dyrt2,        "dyrt2",        -1, FlatButton, fdyavi) \
  X(Label9,       "Label9",       -1, Label,      fdyavi) \
  X(avi_0,        "avi",           0, FlatButton, fdyavi) \
  X(avi_1,        "avi",           1, FlatButton, fdyavi) \
  X(avi_2,        "avi",           2, FlatButton, fdyavi) \
  X(Lv2a,         "Lv2a",         -1, FlatButton, v2a) \
  X(btlvPol,      "btlvPol",      -1, FlatButton, v2a) \
  X(lv2pw,        "lv2pw",        -1, FlatButton, FV2PW) \
  X(lalvi,        "lalvi",        -1, FlatButton, falv) \
  X(lbiv,         "lbiv",         -1, FlatButton, Fbv) \
  X(LRRupr,       "LRRupr",       -1, Label,      fRRPARA) \
  X(LRRuptm,      "LRRuptm",      -1, Label,      fRRPARA) \
  X(LRRdntm,      "LRRdntm",      -1, Label,      fRRPARA) \
  X(LRRslp,       "LRRslp",       -1, Label,      fRRPARA) \
  X(RRupr,        "RRupr",        -1, FlatButton, fRRPARA) \
  X(RRuptm,       "RRuptm",       -1, FlatButton, fRRPARA) \
  X(RRdntm,       "RRdntm",       -1, FlatButton, fRRPARA) \
  X(RRslp,        "RRslp",        -1, FlatButton, fRRPARA) \
  X(chkarc,       "chkarc",       -1, CheckBox,   fRRPARA) \
  X(Latrigrt,     "Latrigrt",     -1, Label,      frmatachy) \
  X(Lentrycnt,    "Lentrycnt",    -1, Label,      frmatachy) \
  X(Lexitcnt,     "Lexitcnt",     -1, Label,      frmatachy) \
  X(atrigrt,      "atrigrt",      -1, FlatButton, frmatachy) \
  X(entrycnt,     "entrycnt",     -1, FlatButton, frmatachy) \
  X(exitcnt,      "exitcnt",      -1, FlatButton, frmatachy) \
  X(enatachy,     "enatachy",     -1, CheckBox,   frmatachy) \
  X(LNiteRT,      "LNiteRT",      -1, Label,      frmNitePara) \
  X(LniteTM,      "LniteTM",      -1, Label,      frmNitePara) \
  X(LdayTM,       "LdayTM",       -1, Label,      frmNitePara) \
  X(butNiteRT,    "butNiteRT",    -1, FlatButton, frmNitePara) \
  X(chkNite,      "chkNite",      -1, CheckBox,   frmNitePara) \
  X(butNitehrs,   "butNitehrs",   -1, FlatButton, frmNitePara) \
  X(Lcolon1,      "Lcolon1",      -1, Label,      frmNitePara) \
  X(butNitemin,   "butNitemin",   -1, FlatButton, frmNitePara) \
  X(butDayhrs,    "butDayhrs",    -1, FlatButton, frmNitePara) \
  X(Lcolon2,      "Lcolon2",      -1, Label,      frmNitePara) \
  X(butDaymin,    "butDaymin",    -1, FlatButton, frmNitePara) \
  X(chkSwdayrt,   "chkSwdayrt",   -1, CheckBox,   frmNitePara) \
  X(chkRtDrp,     "chkRtDrp",     -1, CheckBox,   frmFeatures) \
  X(chkBiv,       "chkBiv",       -1, CheckBox,   frmFeatures) \
  X(chkAF,        "chkAF",        -1, CheckBox,   frmFeatures) \
  X(chkPVC,       "chkPVC",       -1, CheckBox,   frmFeatures) \
  X(chkNCAP,      "chkNCAP",      -1, CheckBox,   frmFeatures) \
  X(chkVSP,       "chkVSP",       -1, CheckBox,   frmFeatures) \
  /* the two check boxes of the AV delay picker that the change marking paints */ \
  X(chkLvFst,     "chkLvFst",     -1, CheckBox,   Fav) \
  X(chkLVOnly,    "chkLVOnly",    -1, CheckBox,   Fav)
// clang-format on

enum class Ctl : int {
#define PM_CTL_ENUM(id, name, index, kind, parent) id,
  PM_PANEL_CONTROLS(PM_CTL_ENUM)
#undef PM_CTL_ENUM
};

inline constexpr std::size_t kCtlCount = 0
#define PM_CTL_COUNT(id, name, index, kind, parent) +1
    PM_PANEL_CONTROLS(PM_CTL_COUNT)
#undef PM_CTL_COUNT
    ;

// What the form knows of a control: its name, array index, kind and the control it sits in.
// A window is its own parent.
struct CtlInfo {
  const char* name;
  int index;
  CtlKind kind;
  Ctl parent;
};

const CtlInfo& ctl_info(Ctl c);

// Units of a control's position and size: the window's pixels (with its shifted origin), the
// parameter panel's pixels, or twips of the frame or window it sits in.
enum class CtlUnit { WindowPixels, PanelPixels, Twips };
CtlUnit ctl_unit(Ctl c);
