#include "mainwin/core/panel_captions.h"

#include <initializer_list>

#include "common/families.h"
#include "common/numbers.h"

namespace {

using C = Ctl;

void show(PanelModel& pm, std::initializer_list<Ctl> cs, bool on) {
  for (Ctl c : cs) pm[c].visible = on;
}

void enable(PanelModel& pm, std::initializer_list<Ctl> cs, bool on) {
  for (Ctl c : cs) pm[c].enabled = on;
}

struct CaptionText {
  Ctl ctl;
  int text;
};

constexpr CaptionText kCaptions[] = {
    {C::tbLvint, 101},    {C::tbLvprg, 102},    {C::tbLvcancel, 128}, {C::Frame8, 2},
    {C::Fmrr, 4},         {C::Frate, 5},        {C::Fram, 6},         {C::Frpw, 7},
    {C::Frhys, 9},        {C::Frsen, 8},        {C::Frref, 10},       {C::Frblk, 12},
    {C::Frupp, 13},       {C::frvm, 6},         {C::Frvpw, 7},        {C::PVARP, 14},
    {C::Fravd, 15},       {C::Frvsen, 8},       {C::Frvref, 10},      {C::Fbv, 21},
    {C::fdyavi, 16},      {C::Fpolarity, 11},   {C::fRRPARA, 19},     {C::frmatachy, 17},
    {C::frmFeatures, 20}, {C::v2a, 24},         {C::FV2PW, 22},       {C::falv, 23},
    {C::frmrtdrp, 25},    {C::frmrtdrate, 28},  {C::frmrtdlmt, 27},   {C::frmrtddt, 26},
    {C::frmNitePara, 18}, {C::Frcount, 58},
};

}  // namespace

QString sno_text(int model_code, int serial_no) {
  return QString::fromLatin1(family_serial_letter(model_code)) + QString::fromStdString(num::str(serial_no));
}

void reset_panel_common(PanelModel& pm, const LayoutValues& lay, const TextLookup& text) {
  enable(pm, {C::lrms, C::lur1}, true);
  enable(pm, {C::lav2}, false);
  show(pm,
       {C::butLdMon, C::btlvPol, C::Hsrch, C::chkAutoPol, C::frmFeatures, C::frmAT, C::Fbv,
        C::FV2PW, C::v2a, C::falv, C::FrmAM, C::frmrtdrp, C::frmrtdrate, C::frmrtdlmt,
        C::frmrtddt, C::frmRR, C::frmNight},
       false);
  show(pm,
       {C::Frate, C::Fram, C::frvm, C::Frpw, C::Frvpw, C::Frhys, C::fdyavi, C::Frsen, C::Frvsen,
        C::Frref, C::Frvref, C::Fravd, C::Frupp, C::Frblk, C::PVARP, C::Fpolarity, C::lrbpm,
        C::lrms, C::lam, C::lvm, C::lp, C::lvp, C::lhy, C::lsii, C::lstt, C::lstv, C::lrpp,
        C::lrvp, C::lavi, C::lav2, C::lurr, C::lur1, C::ldyavi, C::lbp, C::lpvarp, C::fpol_1,
        C::fpol_2, C::fpol_3},
       true);
  pm[C::Lv2a].width = lay.lay_w6;
  pm[C::Fravd].caption = QStringLiteral("AVI (Pace/Sen)");
  pm[C::btrtdrp].caption = text(132);
}

void reset_panel_after_marking(PanelModel& pm, const TextLookup& text) {
  enable(pm, {C::lhy, C::lp, C::lrpp, C::fpol_1, C::fpol_3}, true);
  pm[C::Frhys].caption = text(9);
}

void hide_dual_chamber_group(PanelModel& pm) {
  show(pm,
       {C::lvm, C::lvp, C::lstv, C::lrvp, C::lurr, C::lur1, C::fpol_2, C::frvm, C::Frvpw,
        C::Frvsen, C::Frvref, C::Fravd, C::Frblk, C::PVARP, C::fdyavi},
       false);
}

void move_to_frblk(PanelModel& pm, Ctl frame) {
  pm[frame].left = pm[C::Frblk].left;
  pm[frame].top = pm[C::Frblk].top;
}

void move_to_pvarp_frvref(PanelModel& pm, Ctl frame) {
  pm[frame].left = pm[C::PVARP].left;
  pm[frame].top = pm[C::Frvref].top;
}

void Show_frmCap(PanelModel& pm, const TextLookup& text) {
  for (const CaptionText& c : kCaptions) pm[c.ctl].caption = text(c.text);
  pm[C::Frame6].caption = text(1) + QStringLiteral("  and  ") + text(3);
  pm[C::FrmAM].caption = QStringLiteral("Auto Measure");
}

std::optional<QString> panel_hint(Ctl c) {
  switch (c) {
    case Ctl::Fmrr: return QStringLiteral("Mode");
    case Ctl::Frate: return QStringLiteral("Rate");
    case Ctl::Fram: return QStringLiteral("Amplitude");
    case Ctl::Frpw: return QStringLiteral("Pulse Width");
    case Ctl::Frref: return QStringLiteral("Refrectory");
    case Ctl::Frsen: return QStringLiteral("Sensing");
    case Ctl::fpar: return QStringLiteral("Ready");
    default: return std::nullopt;
  }
}
