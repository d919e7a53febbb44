#include "mainwin/core/panel_model.h"

namespace {

constexpr CtlInfo kInfo[] = {
#define PM_CTL_INFO(id, name, index, kind, parent) {name, index, CtlKind::kind, Ctl::parent},
    PM_PANEL_CONTROLS(PM_CTL_INFO)
#undef PM_CTL_INFO
};
static_assert(std::size(kInfo) == kCtlCount);

// Design state of the controls whose drawn values the program relies on (places the layout
// keeps, sizes of the window's fixed areas) or whose captions no routine writes.
struct Design {
  Ctl ctl;
  const char* caption;  // nullptr: keep the kind's default (empty)
  double left, top, width, height;  // negative: keep the kind's default
  double font = -1;
};

constexpr double k_ = -1;  // keep the default

constexpr Design kDesign[] = {
    // The window's fixed areas (pixels).
    {Ctl::tbLvint, "Interrogate", k_, k_, k_, 22},
    {Ctl::tbLvprg, "Program", k_, k_, k_, 30},
    {Ctl::tbLvcancel, "Cancel", k_, k_, k_, 30},
    {Ctl::ecgSize, nullptr, k_, k_, 17, 41},
    {Ctl::frmMrk, nullptr, k_, k_, 209, 73},
    {Ctl::Frecg, nullptr, k_, k_, 289, 89},
    {Ctl::Frcount, "Interval", k_, k_, 209, 65},
    {Ctl::picHR, nullptr, k_, k_, 28, 26},
    {Ctl::lblHR, nullptr, k_, k_, 41, 25},
    // Frames (panel pixels); the placement pass sets every value but these.
    {Ctl::Frame6, "Serial No. and Model", 8, 0, k_, k_},
    {Ctl::Frame8, "Battery", k_, 0, k_, k_},
    {Ctl::bats, "......", 150, k_, k_, k_},
    {Ctl::Fmrr, "Mode", k_, 0, k_, k_},
    {Ctl::Fpolarity, "Polarity", k_, 0, k_, k_},
    {Ctl::Frame9, nullptr, k_, 64, k_, k_},
    {Ctl::Frate, "Rate", 8, k_, k_, k_},
    {Ctl::Frhys, "Hysteresis", 8, k_, k_, k_},
    {Ctl::Frupp, "Upper Rate", 8, k_, k_, k_},
    {Ctl::frmrtddt, "1st - 2nd Detection", 568, k_, k_, k_},
    {Ctl::Fravd, "AVI (Pace/Sen)", 8, k_, k_, k_},
    {Ctl::frmrtdrate, "RD Rate - Duration ", 552, k_, k_, k_},
    {Ctl::frmrtdlmt, "Upper - Lower Limit", 552, k_, k_, k_},
    {Ctl::fdyavi, "Dynamic AVI", 8, k_, k_, k_},
    {Ctl::frmFeatures, "Features", 8, 334, 250, 130},
    {Ctl::Fram, "Amplitude", k_, k_, k_, k_},
    {Ctl::frvm, "Amplitude", k_, k_, k_, k_},
    {Ctl::Frpw, "Pulse Width", k_, k_, k_, k_},
    {Ctl::Frvpw, "Pulse Width", k_, k_, k_, k_},
    {Ctl::Frsen, "Sensing", k_, k_, k_, k_},
    {Ctl::Frvsen, "Sensing", k_, k_, k_, k_},
    {Ctl::Frref, "Refrectory", k_, k_, k_, k_},
    {Ctl::Frvref, "Refrectory", k_, k_, k_, k_},
    {Ctl::Frblk, "V Blanking", k_, k_, k_, k_},
    {Ctl::PVARP, "PVARP", k_, k_, k_, k_},
    {Ctl::Fbv, "BiVent", k_, k_, k_, k_},
    {Ctl::v2a, "LV Amp", k_, k_, k_, k_},
    {Ctl::FV2PW, "LV PW", k_, k_, k_, k_},
    {Ctl::falv, "A-LV Delay", k_, k_, k_, k_},
    {Ctl::FrmAM, "AM", k_, k_, k_, k_},
    {Ctl::frmatachy, "A - Tachy Therapy", k_, k_, k_, k_},
    {Ctl::frmAT, "Antitachycardia Therapy", k_, k_, k_, k_},
    {Ctl::frmRR, "Rate Response", k_, k_, k_, k_},
    {Ctl::fRRPARA, "Rate Response", k_, k_, k_, k_},
    {Ctl::frmNight, "Night Para", k_, k_, k_, k_},
    {Ctl::frmNitePara, "Night Rate Parameters", k_, k_, k_, k_},
    {Ctl::frmrtdrp, "Rate Drop", k_, k_, k_, k_},
    // Inside the frames (twips).
    {Ctl::sno, "65535", k_, k_, k_, k_},
    {Ctl::btrtdrp, nullptr, 240, 300, k_, k_},
    {Ctl::btrtdrate, nullptr, 120, 345, k_, k_},
    {Ctl::btrtdprd, nullptr, k_, 345, k_, k_},
    {Ctl::btrtdup, nullptr, 195, 360, k_, k_},
    {Ctl::btrtdlo, nullptr, k_, 330, k_, k_},
    {Ctl::btrtddt1, nullptr, 195, 315, k_, k_},
    {Ctl::btrtddt2, nullptr, k_, 315, k_, k_},
    {Ctl::butRR, "Show", 120, 360, k_, k_},
    {Ctl::butAT, "Show", 360, 360, k_, k_},
    {Ctl::butNight, "Show", 120, 360, k_, k_},
    {Ctl::fpol_2, nullptr, 120, 240, k_, k_},
    {Ctl::chkAutoPol, "Auto Pol", 240, k_, 1215, 255},
    {Ctl::butLdMon, "Lead Monitor", k_, k_, k_, k_},
    {Ctl::Hsrch, "Search", k_, k_, k_, k_},
    {Ctl::Label2, "less", 120, 240, k_, k_},
    {Ctl::Label6, "Between", k_, k_, k_, k_},
    {Ctl::Label9, "Greater", k_, k_, k_, k_},
    {Ctl::LRRupr, "Sensor Rate", 120, 255, k_, k_},
    {Ctl::LRRuptm, "UpTime(S)", k_, k_, k_, k_},
    {Ctl::LRRdntm, "DnTime(m)", k_, k_, k_, k_},
    {Ctl::LRRslp, "Slope", k_, k_, k_, k_},
    {Ctl::chkarc, " ARC", k_, 240, 735, 315},
    {Ctl::Latrigrt, "AT Rate(bpm)", 120, 375, k_, k_},
    {Ctl::Lentrycnt, "AT Entry", k_, k_, k_, k_},
    {Ctl::Lexitcnt, "Exit Counts", k_, k_, k_, k_},
    {Ctl::enatachy, "Enable", k_, 360, 855, 315},
    {Ctl::LNiteRT, "Night Rate", 120, 360, k_, k_},
    {Ctl::LniteTM, "Night Time", 120, 720, k_, k_},
    {Ctl::LdayTM, "Day Time", 120, 1080, k_, k_},
    {Ctl::butNiteRT, nullptr, k_, 360, k_, k_},
    {Ctl::butNitehrs, nullptr, k_, 720, k_, k_},
    {Ctl::butNitemin, nullptr, k_, 735, k_, k_},
    {Ctl::butDayhrs, nullptr, k_, 1080, k_, k_},
    {Ctl::butDaymin, nullptr, k_, 1095, k_, k_},
    {Ctl::chkNite, "Enable", k_, 240, 855, 255},
    {Ctl::chkSwdayrt, "Auto Day rate", 120, k_, 1575, 255},
    {Ctl::Lcolon1, ":", k_, k_, 120, k_, 18},
    {Ctl::Lcolon2, ":", k_, k_, 120, k_, 18},
    {Ctl::chkRtDrp, "Rate Drop", 120, 240, k_, k_},
    {Ctl::chkBiv, "Bivent", 120, 540, k_, k_},
    {Ctl::chkAF, "AF", 120, 840, k_, k_},
    {Ctl::chkPVC, "PVC/PMT", 1800, 240, k_, k_},
    {Ctl::chkNCAP, "NCAP", 1800, 540, k_, k_},
    {Ctl::chkVSP, "VSP", 1800, 840, k_, k_},
    {Ctl::chkLvFst, "LV First", k_, k_, k_, k_},
    {Ctl::chkLVOnly, "LV Only", k_, k_, k_, k_},
};

void set_kind_default(PanelControl& c, const CtlInfo& info) {
  switch (ctl_unit(static_cast<Ctl>(&info - kInfo))) {
    case CtlUnit::Twips:
      c.left = 120;
      c.top = 240;
      c.width = 1200;
      c.height = info.kind == CtlKind::CheckBox ? 255 : 375;
      break;
    case CtlUnit::PanelPixels:
    case CtlUnit::WindowPixels:
      c.width = 100;
      c.height = 60;
      break;
  }
}

}  // namespace

const CtlInfo& ctl_info(Ctl c) { return kInfo[static_cast<std::size_t>(c)]; }

CtlUnit ctl_unit(Ctl c) {
  Ctl parent = ctl_info(c).parent;
  if (parent == Ctl::auto1 || parent == c) return CtlUnit::WindowPixels;
  if (parent == Ctl::fpar) return CtlUnit::PanelPixels;
  return CtlUnit::Twips;
}

PanelModel::PanelModel() {
  for (std::size_t i = 0; i < kCtlCount; ++i) set_kind_default(ctl_[i], kInfo[i]);
  for (const Design& d : kDesign) {
    PanelControl& c = (*this)[d.ctl];
    if (d.caption) c.caption = QString::fromUtf8(d.caption);
    if (d.left >= 0) c.left = d.left;
    if (d.top >= 0) c.top = d.top;
    if (d.width >= 0) c.width = d.width;
    if (d.height >= 0) c.height = d.height;
    if (d.font >= 0) {
      c.font_size = d.font;
      c.font_bold = true;
    }
  }
  (*this)[Ctl::Frame9].visible = false;  // holds the model name, never shown
  (*this)[Ctl::frmMrk].visible = false;
}

QString PanelModel::key(Ctl c) {
  const CtlInfo& info = ctl_info(c);
  QString k = QString::fromLatin1(info.name);
  if (info.index >= 0) k += QStringLiteral("(%1)").arg(info.index);
  return k;
}

std::optional<Ctl> PanelModel::find(QStringView key) {
  for (Ctl c : all())
    if (PanelModel::key(c) == key) return c;
  return std::nullopt;
}

std::vector<Ctl> PanelModel::children(Ctl parent) {
  std::vector<Ctl> out;
  for (Ctl c : all())
    if (c != parent && ctl_info(c).parent == parent) out.push_back(c);
  return out;
}

std::vector<Ctl> PanelModel::all() {
  std::vector<Ctl> out;
  out.reserve(kCtlCount);
  for (std::size_t i = 0; i < kCtlCount; ++i) out.push_back(static_cast<Ctl>(i));
  return out;
}
