#include "screens/family_screen.h"

#include <utility>

#include "common/families.h"
#include "common/message_box.h"
#include "common/state/hysteresis_search.h"
#include "models/model_family.h"
#include "models/param_twins.h"
#include "screens/screen_changes.h"
#include "screens/unread_captions.h"

void tick_feature_boxes(const ProgramState& st, PanelModel& pm) {
  const ParamSet& p = st.par;
  auto tick = [&pm](Ctl box, int value) { pm[box].value = value; };
  tick(Ctl::rate_drop_box, p.rdrop_on);
  tick(Ctl::bivent_box, is_plus_crt_family(st.model_code) && p.biv_on == -1 ? 1 : 0);
  tick(Ctl::af_box, p.af_on);
  tick(Ctl::pvc_box, p.pvc_on);
  tick(Ctl::ncap_box, p.ncap_on);
  tick(Ctl::vsp_box, p.vsp_on);
  tick(Ctl::night_box, p.night_on);
  tick(Ctl::auto_day_rate_box, p.auto_day_on);
  tick(Ctl::antitachy_box, p.at_on);
  tick(Ctl::arc_box, p.arc_on == -1 ? 1 : 0);
  tick(Ctl::auto_polarity_box, p.autopol_on);
  tick(Ctl::hysteresis_search_box, p.hyst_search_on != 0 || p.av_hyst_search_on != 0 ? 1 : 0);
  tick(Ctl::lv_only_box, p.lv_only_on);
  tick(Ctl::lv_first_box, p.lv_first_on);
}

namespace {

bool family_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  // The family table names the screen; family 1 has none.
  const ModelFamily* f = find_family(st.model_code);
  if (f == nullptr || f->screen.empty()) return false;
  switch (family_group(st.model_code)) {
    case FamilyGroup::Dual: marvik_screen(st, pm, host); return true;
    case FamilyGroup::DualRR: MarvikDR_screen(st, pm, host); return true;
    case FamilyGroup::Plus:
      if (is_plus_dual_family(st.model_code))
        MarvikDR_N_screen(st, pm, host);
      else
        SSIR_N_screen(st, pm, host);
      return true;
    case FamilyGroup::SingleRR: QorvR_screen(st, pm, host); return true;
    case FamilyGroup::Single:
    case FamilyGroup::SingleM: qorvN5274_screen(st, pm, host); return true;
    case FamilyGroup::None: return false;
  }
  return false;
}

// A screen run over copies, to learn what the screen does with given values: no notice is
// shown, no menu or longevity text touched; a box the screen ticks stores its flag as its click
// would, without the nested update (the copy's screen goes on with the flag set).
class TrialHost : public ScreenHost, public MessageBoxService {
 public:
  TrialHost(ProgramState& st, PanelModel& pm, const ScreenHost& real)
      : st_(st), pm_(pm), real_(real), boxes_before_(&message_box()) {
    set_message_box(this);
  }
  ~TrialHost() override { set_message_box(boxes_before_); }
  TrialHost(const TrialHost&) = delete;
  TrialHost& operator=(const TrialHost&) = delete;

  int ask(const MessageRequest&) override { return 0; }
  void set_menu_visible(MenuEntry, bool) override {}
  void set_menu_checked(MenuEntry, bool) override {}
  void set_longevity_text(LifeText, const QString&) override {}
  const LayoutValues& layout() const override { return real_.layout(); }
  void check_box_changed(Ctl box) override {
    ParamSet& p = st_.par;
    const int v = pm_[box].value == 1 ? 1 : 0;
    switch (box) {
      case Ctl::rate_drop_box: p.rdrop_on = v; break;
      case Ctl::night_box: p.night_on = v; break;
      case Ctl::auto_day_rate_box: p.auto_day_on = v; break;
      case Ctl::antitachy_box: p.at_on = v; break;
      case Ctl::af_box: p.af_on = v; break;
      case Ctl::auto_polarity_box: p.autopol_on = v; break;
      case Ctl::pvc_box: p.pvc_on = v; break;
      case Ctl::ncap_box: p.ncap_on = v; break;
      case Ctl::vsp_box: p.vsp_on = v; break;
      case Ctl::lv_only_box: p.lv_only_on = v; break;
      case Ctl::lv_first_box: p.lv_first_on = v; break;
      case Ctl::arc_box: p.arc_on = v == 1 ? -1 : 0; break;
      case Ctl::bivent_box:
        p.biv_on = v == 1 ? -1 : 0;
        if (v == 0) p.lv_only_on = p.lv_first_on = 0;
        break;
      case Ctl::hysteresis_search_box: set_hysteresis_search(p, st_.rate_hyst_on, st_.av_hyst_on, v); break;
      default: break;
    }
  }

 private:
  ProgramState& st_;
  PanelModel& pm_;
  const ScreenHost& real_;
  MessageBoxService* boxes_before_;
};

// What the screen makes of `trial`'s values, over copies; `mode` the mode caption it wrote.
ParamSet screen_run_over(ProgramState& trial, PanelModel trial_pm, const ScreenHost& host, QString* mode = nullptr) {
  tick_feature_boxes(trial, trial_pm);
  TrialHost quiet(trial, trial_pm, host);
  family_screen(trial, trial_pm, quiet);
  if (mode) *mode = trial_pm[Ctl::mode_button].caption.trimmed();
  return trial.par;
}

// What the screen makes of the working set with one noted value started from the implant's: a
// value it sets again is still forced by what is in hand now.
screens::WithImplantValue screen_with_implant_value(const ProgramState& st, const PanelModel& pm,
                                                    const ScreenHost& host) {
  return [&st, &pm, &host](int ParamSet::*field) {
    ProgramState trial = st;
    trial.par = screens::with_one_at_implant(st, field);
    screen_run_over(trial, pm, host);
    return trial;
  };
}

// What the screen would have switched of the implant's own values stays as read. Its box stays
// as the screen left it, greyed or out of sight: ticked again, the next screen run would untick
// it and take that for a click.
void keep_implant_values(ProgramState& st, const PanelModel& pm, const ScreenHost& host, const screens::KeptRun& run) {
  // Most updates switch none of them: no second screen run then.
  if (!screens::switched_a_kept_value(st.par, run.before, run.notes_before)) return;
  ProgramState as_read = st;
  restore_from_twins(as_read);
  const ParamSet held = as_read.par;
  QString read_mode;
  screen_run_over(as_read, pm, host, &read_mode);
  screens::keep_as_read(st, run, held, as_read, read_mode, screen_with_implant_value(st, pm, host));
}

}  // namespace

bool run_family_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  if (st.params_reloaded && find_family(st.model_code)) {
    tick_feature_boxes(st, pm);
    st.params_reloaded = false;
  }
  const ParamSet before = st.par;
  // As this run finds them: a box the screen writes runs a nested update that may drop one.
  const std::vector<ScreenChange> notes_before = st.screen_changes;
  if (!family_screen(st, pm, host)) return false;
  const QString mode = pm[Ctl::mode_button].caption.trimmed();
  keep_implant_values(st, pm, host, {before, mode, notes_before});
  screens::Screen s{st, pm, host};
  screens::unread_captions(s);
  // What the screen switched itself (ARC in a mode without it, Rate Drop beside Bivent, ...)
  // because of the clinician's choice goes out with Program: named now, where the pending mark
  // shows, even when its control is out of sight.
  screens::note_screen_changes(st, before, mode);
  // A note says why its change stands now: the mode or feature that forced it may be gone.
  if (!st.screen_changes.empty())
    screens::rename_screen_changes(st, screen_with_implant_value(st, pm, host), mode);
  return true;
}
