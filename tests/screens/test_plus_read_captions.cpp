// The plus families (16, 19, 21, 28): what the panel shows after a read depends only on the image
// read. An image may hold any mode index (set outside, or a mode the family's picker does not
// offer); whatever the panel showed before (a fresh panel, or the same implant in another mode
// before the read) the read must caption it alike.

#include <QStringList>

#include "models/param_twins.h"
#include "screen_fixture.h"

namespace {

using C = Ctl;

// The hysteresis values an image holds, each read in every mode.
struct ImageHysteresis {
  int rate_idx, av_idx;
};
constexpr ImageHysteresis kHeld[] = {{0, 0}, {3, 0}, {0, 2}, {5, 4}};

// A read of `code` holding `held` in mode `mode` into `st`, the panel as it was before.
void read_image(ProgramState& st, TestHost& host, int code, int mode, ImageHysteresis held) {
  start_read_clean(st);
  ASSERT_TRUE(apply_family_nominal(st, code));
  st.sn_hi = 0x12;
  st.sn_lo = 0x34;
  st.serial_no = 0x1234;
  st.par.mode_idx = mode;
  st.par.hyst_idx = held.rate_idx;
  st.par.av_hyst_idx = held.av_idx;
  save_para(st);
  st.params_changed = 0;
  host.update();
}

bool shown(const PanelModel& pm, Ctl c) {
  for (Ctl p = c;; p = ctl_info(p).parent) {
    if (!pm[p].visible) return false;
    if (p == C::parameter_panel || ctl_info(p).parent == p) return true;
  }
}

// Where the panel `got` shows other captions than `want` (or shows other controls): what the
// clinician would read differently.
std::string differences(const PanelModel& got, const PanelModel& want) {
  QStringList out;
  for (Ctl c : PanelModel::all()) {
    const bool g = shown(got, c), w = shown(want, c);
    if (g != w)
      out << PanelModel::key(c) + (g ? QStringLiteral(" shown") : QStringLiteral(" not shown"));
    else if (g && got[c].caption != want[c].caption)
      out << PanelModel::key(c) + QStringLiteral(" '") + got[c].caption + QStringLiteral("' where '") + want[c].caption +
                 QStringLiteral("'");
  }
  return out.join(QStringLiteral("; ")).toStdString();
}

struct Reading {
  ProgramState st;
  PanelModel pm;
  TestHost host{st, pm};
};

}  // namespace

TEST_F(ScreenTest, PlusReadCaptionsDependOnlyOnTheImage) {
  std::vector<std::string> wrong;
  for (int code : {16, 19, 21, 28}) {
    for (const ImageHysteresis held : kHeld) {
      for (int mode = 0; mode <= 25; ++mode) {
        Reading fresh;
        read_image(fresh.st, fresh.host, code, mode, held);
        // The same implant shown before in another mode, then read (-1: read in this mode, VVI
        // chosen, then Cancel: the implant's own values back, as a read gives them).
        for (int before = -1; before <= 25; ++before) {
          Reading again;
          if (before >= 0) {
            read_image(again.st, again.host, code, before, held);
            read_image(again.st, again.host, code, mode, held);
          } else {
            read_image(again.st, again.host, code, mode, held);
            again.st.par.mode_idx = 0;
            again.st.params_changed = 1;
            again.host.update();
            restore_from_twins(again.st);
            again.st.params_changed = 0;
            again.host.update();
          }
          std::string diff = differences(again.pm, fresh.pm);
          if (again.st.rate_hyst_on != fresh.st.rate_hyst_on || again.st.av_hyst_on != fresh.st.av_hyst_on)
            diff += " hysteresis switches " + std::to_string(again.st.rate_hyst_on) + "/" +
                    std::to_string(again.st.av_hyst_on) + " where " + std::to_string(fresh.st.rate_hyst_on) + "/" +
                    std::to_string(fresh.st.av_hyst_on);
          if (!diff.empty())
            wrong.push_back("family " + std::to_string(code) + ", hysteresis " + std::to_string(held.rate_idx) + "/" +
                            std::to_string(held.av_idx) + ", mode " + std::to_string(mode) + (before >= 0 ? " read after mode " + std::to_string(before) : std::string(" after VVI and Cancel")) + ": " + diff);
        }
      }
    }
  }
  std::string shown_wrong;
  for (std::size_t i = 0; i < wrong.size() && i < 40; ++i) shown_wrong += wrong[i] + "\n";
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " reads differ from a fresh read of the same image, the first:\n"
                             << shown_wrong;
}

// A single-chamber plus implant read in a mode of two chambers (DDI, set outside): the hysteresis
// button, shown, says the hysteresis the implant holds, as the report's panel does.
TEST_F(ScreenTest, PlusSingleTwoChamberModeShowsTheHeldHysteresis) {
  struct Case {
    int code, mode;
    ImageHysteresis held;
    const char* frame;
    const char* button;
  };
  const Case cases[] = {
      {16, 11, {0, 0}, "Hysteresis", "OFF"},   {16, 11, {3, 0}, "Hysteresis", " 12 bpm"},
      {16, 11, {0, 2}, "AV Hysteresis", " 20 ms"}, {19, 8, {5, 4}, "Hysteresis", " 20 bpm"},
      {19, 17, {0, 0}, "Hysteresis", "OFF"},
  };
  for (const Case& c : cases) {
    Reading r;
    read_image(r.st, r.host, c.code, c.mode, c.held);
    const std::string at = std::to_string(c.code) + " mode " + std::to_string(c.mode);
    EXPECT_TRUE(shown(r.pm, C::hysteresis_button)) << at;
    EXPECT_EQ(r.pm[C::hysteresis_frame].caption.toStdString(), c.frame) << at;
    EXPECT_EQ(r.pm[C::hysteresis_button].caption.toStdString(), c.button) << at;
    EXPECT_EQ(r.st.rate_hyst_on, 0) << at;
    EXPECT_EQ(r.st.av_hyst_on, 0) << at;
  }
}
