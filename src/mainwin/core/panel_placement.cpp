#include "mainwin/core/panel_placement.h"

#include <algorithm>
#include <initializer_list>

#include "mainwin/core/screen_geometry.h"
#include "mainwin/core/twips.h"

namespace {

using C = Ctl;

// The frames of the panel grid, their units in pixels.
void place_frames(PanelModel& p, const LayoutValues& lay) {
  const double U = lay.col_unit, V = lay.row_unit, g = lay.lay_gap, vg = lay.lay_vgap;
  auto width = [&](std::initializer_list<Ctl> cs, double w) {
    for (Ctl c : cs) p[c].width = w;
  };
  auto left_after = [&](Ctl c, Ctl neighbour) { p[c].left = p.right(neighbour) + g; };

  // 1. Widths. Column A is U + g wide, columns B to E U / 2.
  width({C::Frame6, C::Frate}, U + g);
  width({C::Frame8, C::Fmrr, C::Fpolarity, C::frmRR, C::frmAT, C::frmNight, C::Fram, C::Frpw,
         C::Frsen, C::Frref, C::Frblk, C::frvm, C::Frvpw, C::PVARP, C::frmrtdrp, C::Frvsen,
         C::Frvref, C::FrmAM, C::v2a, C::FV2PW, C::falv, C::Fbv},
        U / 2);
  p[C::Frame9].width = 1;
  width({C::Frhys, C::Frupp, C::frmrtddt, C::Fravd, C::frmrtdrate, C::frmrtdlmt},
        p[C::Frate].width);
  p[C::fdyavi].width = 2 * p[C::Frate].width;
  width({C::fRRPARA, C::frmatachy, C::frmNitePara}, 2 * (U / 2) + 20);

  // 2. Lefts.
  left_after(C::Frame8, C::Frame6);
  left_after(C::Fmrr, C::Frame8);
  left_after(C::Fpolarity, C::Fmrr);
  left_after(C::frmRR, C::Fpolarity);
  left_after(C::frmAT, C::Fpolarity);
  left_after(C::frmNight, C::Fpolarity);
  // The toggle column takes the room up to the panel's edge, so that its longest caption
  // ("Antitachycardia Therapy") is not cut.
  if (const double edge = p[C::fpar].width - g; edge > p.right(C::frmRR))
    width({C::frmRR, C::frmAT, C::frmNight}, edge - p[C::frmRR].left);
  p[C::Frame9].left = 1;
  left_after(C::Fram, C::Frate);
  left_after(C::Frpw, C::Fram);
  left_after(C::Frsen, C::Frhys);
  left_after(C::Frref, C::Frsen);
  left_after(C::Frblk, C::Frref);
  left_after(C::frvm, C::Frupp);
  left_after(C::Frvpw, C::frvm);
  left_after(C::PVARP, C::Frvpw);
  p[C::frmrtdrp].left = p[C::Frsen].left;
  left_after(C::Frvsen, C::Fravd);
  left_after(C::Frvref, C::Frvsen);
  left_after(C::FrmAM, C::Frvref);
  p[C::v2a].left = p[C::fdyavi].left;
  left_after(C::FV2PW, C::v2a);
  left_after(C::falv, C::FV2PW);
  left_after(C::Fbv, C::Frvref);
  // The detail frames hang left of the toggle frames.
  p[C::fRRPARA].left = p[C::frmRR].left - p[C::fRRPARA].width;
  p[C::frmatachy].left = p[C::frmAT].left - p[C::frmatachy].width;
  p[C::frmNitePara].left = p[C::frmNight].left - p[C::frmNitePara].width;

  // 3. Right-hand column, first step.
  place_right_column_lefts(p);

  // 4. Heights.
  for (Ctl c : PanelModel::children(C::fpar))
    if (ctl_info(c).kind == CtlKind::Frame && c != C::frmFeatures) p[c].height = V;
  p[C::Fpolarity].height = 2 * V;
  p[C::fRRPARA].height = 2 * p[C::fdyavi].height;
  p[C::frmatachy].height = p[C::fRRPARA].height + 5;
  p[C::frmNitePara].height = p[C::fRRPARA].height + 15;

  // 5. Tops: rows 1 to 5, the rate-drop frames, then the toggles and the first detail frame.
  auto top_below = [&](std::initializer_list<Ctl> cs, Ctl above) {
    const double t = p.bottom(above) + vg;
    for (Ctl c : cs) p[c].top = t;
  };
  top_below({C::Frate, C::Fram, C::Frpw}, C::Frame6);
  top_below({C::Frhys, C::Frsen, C::Frref, C::Frblk}, C::Frate);
  top_below({C::Frupp, C::frvm, C::Frvpw, C::PVARP}, C::Frhys);
  top_below({C::Fravd, C::Frvsen, C::Frvref}, C::Frupp);
  p[C::FrmAM].top = p[C::Frvref].top;
  top_below({C::fdyavi, C::v2a, C::FV2PW, C::falv}, C::Fravd);
  top_below({C::Fbv}, C::Frvref);
  p[C::frmrtdrp].top = p[C::frvm].top;
  p[C::frmrtddt].top = p[C::frmrtdrp].top;
  p[C::frmrtdrate].top = p[C::Fravd].top;
  p[C::frmrtdlmt].top = p[C::Fravd].top;
  p[C::frmRR].top = p[C::Fpolarity].top;
  p[C::fRRPARA].top = p[C::frmRR].top;
  p[C::frmAT].top = p.bottom(C::frmRR);
  p[C::frmNight].top = p.bottom(C::frmAT) + 5;

  // 6, 7.
  adjust_AT_NIT(p);
  place_right_column_rest(p);
}

// The controls inside the frames, in twips of their frame.
void place_controls(PanelModel& p, const LayoutValues& lay) {
  const double g = lay.lay_gap, vg = lay.lay_vgap, W6 = lay.lay_w6, H6 = lay.lay_h6;
  auto size = [&](std::initializer_list<Ctl> cs, double w, double h) {
    for (Ctl c : cs) {
      p[c].width = w;
      p[c].height = h;
    }
  };
  auto left_after = [&](Ctl c, Ctl neighbour, double gap) {
    p[c].left = p.right(neighbour) + gap;
  };

  // One-row frames.
  size({C::sno, C::model, C::bats, C::lmo, C::lrbpm, C::lrms, C::lam, C::lp, C::lhy, C::lsii,
        C::Hsrch, C::lstt, C::lrpp, C::lbp, C::lurr, C::lur1, C::lvm, C::lvp, C::lpvarp,
        C::lstv, C::lrvp, C::lbiv, C::btAM, C::lv2pw, C::Lv2a, C::lalvi},
       W6, H6);
  size({C::lavi, C::lav2, C::ldyavi}, W6 / 1.3, H6);
  left_after(C::model, C::sno, 80);
  // The model name takes the frame's room right of the serial number: the longest names do not
  // fit a value button's width.
  p[C::model].width = std::max(W6, px_to_twips(p[C::Frame6].width) - p[C::model].left - 120);
  left_after(C::lrms, C::lrbpm, 60);
  left_after(C::lsii, C::lhy, 60);
  left_after(C::Hsrch, C::lhy, 60);
  left_after(C::lur1, C::lurr, 60);
  left_after(C::lav2, C::lavi, 0);
  left_after(C::ldyavi, C::lav2, 0);

  // Rate-drop frames and the toggles keep their design tops.
  size({C::btrtdrp, C::btrtdrate, C::btrtdprd, C::btrtdup, C::btrtdlo, C::btrtddt1, C::btrtddt2,
        C::butRR, C::butAT, C::butNight},
       W6, H6);
  left_after(C::btrtdprd, C::btrtdrate, 60);
  left_after(C::btrtdlo, C::btrtdup, 60);
  left_after(C::btrtddt2, C::btrtddt1, 60);

  // Polarity column.
  size({C::fpol_2, C::fpol_3, C::fpol_1, C::butLdMon}, W6, H6);
  p[C::fpol_3].top = p.bottom(C::fpol_2) + vg;
  p[C::fpol_1].top = p.bottom(C::fpol_3) + vg;
  p[C::chkAutoPol].top = p[C::butLdMon].top = p.bottom(C::fpol_1) + vg;

  // Dynamic AV delay table.
  p[C::Label2].width = p[C::Label9].width = W6 / 1.3;
  p[C::Label6].width = W6 / 1.3 + 65;
  size({C::dyrt1, C::dyrt2, C::avi_0, C::avi_1, C::avi_2}, W6 / 1.3, H6);
  p[C::Label2].height = H6 + 5;
  p[C::Label6].height = p[C::Label9].height = H6;
  p[C::Label6].top = p[C::Label2].top;
  p[C::Label9].top = p[C::Label6].top;
  p[C::dyrt1].top = p[C::Label2].top;
  p[C::dyrt2].top = p[C::Label9].top;
  left_after(C::dyrt1, C::Label2, 0);
  left_after(C::Label6, C::dyrt1, 120 * g);
  left_after(C::dyrt2, C::Label6, 120 * g);
  left_after(C::Label9, C::dyrt2, 6 * g);
  p[C::avi_0].left = p[C::dyrt1].left - 3 * g;
  p[C::avi_0].top = p.bottom(C::dyrt1);
  p[C::avi_1].left = p[C::Label6].left + g;
  p[C::avi_1].top = p.bottom(C::Label6);
  p[C::avi_2].left = p[C::dyrt2].left + 3 * g;
  p[C::avi_2].top = p.bottom(C::dyrt2);

  // Detail frames: a column of labels, a value button right of each.
  auto column = [&](std::initializer_list<std::pair<Ctl, Ctl>> rows, double extra_step) {
    const std::pair<Ctl, Ctl>* prev = nullptr;
    for (const auto& row : rows) {
      if (prev) p[row.first].top = p.bottom(prev->first) + vg + extra_step;
      p[row.second].width = W6 / 1.3;
      p[row.second].height = H6;
      p[row.second].left = p.right(row.first);
      p[row.second].top = p[row.first].top;
      prev = &row;
    }
  };
  for (Ctl c : {C::LRRupr, C::LRRuptm, C::LRRdntm, C::LRRslp, C::Latrigrt, C::Lentrycnt,
                C::Lexitcnt, C::LNiteRT, C::LniteTM, C::LdayTM}) {
    p[c].width = W6;
    p[c].height = H6;
  }
  for (Ctl c : {C::LRRupr, C::Latrigrt, C::Lexitcnt, C::LNiteRT}) p[c].height = H6 + 65;
  column({{C::LRRupr, C::RRupr}, {C::LRRuptm, C::RRuptm}, {C::LRRdntm, C::RRdntm},
          {C::LRRslp, C::RRslp}},
         0);
  left_after(C::chkarc, C::RRupr, 40);
  column({{C::Latrigrt, C::atrigrt}, {C::Lentrycnt, C::entrycnt}, {C::Lexitcnt, C::exitcnt}}, 85);
  left_after(C::enatachy, C::atrigrt, 40);

  // Night rate: night rate, then night and day time as hours ":" minutes. The rows keep their
  // drawn places while these leave room; a taller row pushes the rows below it down, buttons and
  // colon with their label, so that no two rows overlap.
  {
    struct Row {
      Ctl label;
      double top;
      Ctl buttons[2];
      double button_tops[2];
      int count;
    };
    const Row rows[] = {{C::LNiteRT, 360, {C::butNiteRT, C::butNiteRT}, {360, 360}, 1},
                        {C::LniteTM, 720, {C::butNitehrs, C::butNitemin}, {720, 735}, 2},
                        {C::LdayTM, 1080, {C::butDayhrs, C::butDaymin}, {1080, 1095}, 2}};
    double next = 0;
    for (const Row& r : rows) {
      const double top = std::max(r.top, next);
      p[r.label].top = top;
      for (int i = 0; i < r.count; ++i) p[r.buttons[i]].top = r.button_tops[i] + (top - r.top);
      next = p.bottom(r.label) + vg;
    }
  }
  p[C::chkSwdayrt].top = p.bottom(C::LdayTM) + vg;
  size({C::butNiteRT, C::butNitehrs, C::butNitemin, C::butDayhrs, C::butDaymin}, W6 / 2, H6);
  p[C::Lcolon1].height = p[C::Lcolon2].height = H6 - 30;
  left_after(C::butNiteRT, C::LNiteRT, 0);
  left_after(C::chkNite, C::butNiteRT, 10);
  left_after(C::butNitehrs, C::LniteTM, 0);
  left_after(C::butDayhrs, C::LdayTM, 0);
  p[C::Lcolon1].top = p[C::butNitehrs].top - 50;
  left_after(C::Lcolon1, C::butNitehrs, 0);
  p[C::Lcolon2].top = p[C::butDayhrs].top;
  left_after(C::Lcolon2, C::butDayhrs, 0);
  left_after(C::butNitemin, C::Lcolon1, 0);
  left_after(C::butDaymin, C::Lcolon2, 0);
}

void set_fonts(PanelModel& p, double F) {
  auto font = [&](std::initializer_list<Ctl> cs, double f) {
    for (Ctl c : cs) p[c].font_size = f;
  };
  for (Ctl c : PanelModel::children(C::fpar))
    if (ctl_info(c).kind == CtlKind::Frame) p[c].font_size = F;
  font({C::chkLvFst, C::chkLVOnly}, F);

  font({C::sno, C::lmo, C::lrbpm, C::lrms, C::lam, C::lp, C::lhy, C::lsii, C::Hsrch, C::lstt,
        C::lrpp, C::lbp, C::lurr, C::lur1, C::lvm, C::lvp, C::lpvarp, C::lstv, C::lrvp, C::lbiv,
        C::btAM, C::lv2pw, C::Lv2a, C::lalvi, C::lavi, C::lav2, C::ldyavi},
       F);
  font({C::model}, F - 3);
  font({C::bats}, F - 1);
  font({C::btrtdrp, C::btrtdrate, C::btrtdprd, C::btrtdup, C::btrtdlo, C::btrtddt1, C::btrtddt2},
       F);
  font({C::butRR, C::butAT, C::butNight}, F - 3);
  font({C::fpol_1, C::fpol_2, C::fpol_3}, F);
  font({C::butLdMon}, F - 4);
  font({C::chkAutoPol}, F - 5);
  font({C::Label2, C::Label6, C::Label9, C::dyrt1, C::dyrt2, C::avi_0, C::avi_1, C::avi_2}, F);
  font({C::LRRupr, C::LRRuptm, C::LRRdntm, C::LRRslp}, F - 2);
  font({C::RRupr, C::RRuptm, C::RRdntm, C::RRslp}, F);
  font({C::Latrigrt, C::Lentrycnt, C::Lexitcnt, C::atrigrt}, F - 2);
  font({C::entrycnt, C::exitcnt}, F);
  font({C::LNiteRT, C::LniteTM, C::LdayTM, C::butNiteRT, C::butNitehrs, C::butNitemin,
        C::butDayhrs, C::butDaymin},
       F - 2);
  // The colons between hours and minutes in the size of their buttons: an 18-point colon is
  // taller than the row it stands in.
  font({C::Lcolon1, C::Lcolon2}, F - 2);
  // Never below a legible size: the formula gives 3.8 pt for the smallest texts at 1024 x 768.
  for (Ctl c : PanelModel::all()) {
    const Ctl parent = ctl_info(c).parent;
    const bool in_panel = parent == C::fpar || (parent != c && ctl_info(parent).parent == C::fpar) ||
                          parent == C::Fav;
    if (in_panel && c != C::fpar) p[c].font_size = std::max(p[c].font_size, kMinPanelFont);
  }
}

void set_button_tops(PanelModel& p, double T) {
  for (Ctl c : {C::sno, C::model, C::bats, C::lmo, C::lrbpm, C::lrms, C::lam, C::lp, C::lhy,
                C::lsii, C::Hsrch, C::lstt, C::lrpp, C::lbp, C::lurr, C::lur1, C::lvm, C::lvp,
                C::lpvarp, C::lstv, C::lrvp, C::lbiv, C::btAM, C::lv2pw, C::Lv2a, C::lalvi,
                C::lavi, C::lav2, C::ldyavi})
    p[c].top = T;
}

}  // namespace

void screen_Comp_adjust(PanelModel& pm, LayoutValues& lay, const ScreenSize& screen) {
  place_frames(pm, lay);
  place_controls(pm, lay);
  lay.base_font_size = base_font_for(screen);
  set_fonts(pm, lay.base_font_size);
  lay.lay_btn_top = button_top_for(screen);
  set_button_tops(pm, lay.lay_btn_top);
}
