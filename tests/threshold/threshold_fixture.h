#pragma once
// The threshold test's fixture: a scripted port and the command recorders of the link tests, a
// host whose main-window captions follow the working values, and the run on a window model.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../link/command_fixture.h"
#include "fake_host.h"
#include "identify_answer.h"
#include "models/nominal_sets.h"
#include "threshold/step_frame.h"
#include "threshold/threshold_run.h"

class ThresholdTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    fx.on_update_screen = [this] { write_captions(); };
    // A box asked again and again (Retry answered by default) is a failure: Cancel from then on.
    box.during = [this] {
      if (box.asked.size() > 20) box.answers.assign(4, 2);
    };
    host.run = &run;
  }

  // The family's nominal set as implant and working set, with an address.
  void implant(int family) {
    ASSERT_TRUE(apply_family_nominal(st, family));
    st.model_id_var = 0x42;
    st.sn_hi = 0x12;
    st.sn_lo = 0x34;
    st.serial_no = 0x1234;
    write_captions();
    answer_identify_as_in_hand(port, st);
  }

  // What a family screen writes: each button names its working index.
  void write_captions() {
    const ParamSet& p = st.par;
    auto n = [](const char* what, int v) { return QString(" %1 %2 ").arg(what).arg(v); };
    host.captions["rate_bpm_button"] = n("rate", int(p.rate_idx));
    host.captions["mode_button"] = n("mode", p.mode_idx);
    host.captions["pulse_width_button"] = n("pw_a", p.pw_a_idx);
    host.captions["ventricular_pulse_width_button"] = n("pw_v", p.pw_v_idx);
    host.captions["lv_pulse_width_button"] = n("pw_lv", p.pw_lv_idx);
    host.captions["amplitude_button"] = n("amp_a", p.amp_a_idx);
    host.captions["ventricular_amplitude_button"] = n("amp_v", p.amp_v_idx);
    host.captions["lv_amplitude_button"] = n("amp_lv", p.amp_lv_idx);
    host.captions["sensitivity_button"] = n("sens_a", p.sens_a_idx);
    host.captions["ventricular_sensitivity_button"] = n("sens_v", p.sens_v_idx);
    host.captions["paced_av_delay_button"] = n("pavi", p.pavi_idx);
    host.captions["sensed_av_delay_button"] = n("savi", p.savi_idx);
    host.captions["upper_rate_button"] = n("urate", p.urate_idx);
  }

  void open() {
    st.thr_test_open = true;
    run.load();
  }

  // A new threshold window on the same program state, once an earlier one has unloaded: its own
  // model and run, loaded.
  ThresholdRun& reopen() {
    windows_.push_back(std::make_unique<ThresholdWindowModel>());
    runs_.push_back(std::make_unique<ThresholdRun>(st, port, fx, log, host, *windows_.back()));
    ThresholdRun& r = *runs_.back();
    host.run = &r;
    host.window_open = true;
    st.thr_test_open = true;
    r.load();
    return r;
  }

  static Bytes accepted(std::uint8_t code) { return reply(4, {code}); }
  static Bytes refused(std::uint8_t code, std::uint8_t why = 1) { return reply(5, {code, why}); }

  // The frames written, as request codes ("27", "6", "4").
  std::vector<int> codes() const {
    std::vector<int> out;
    for (const Bytes& w : port.writes) out.push_back(w.empty() ? -1 : w[0]);
    return out;
  }

  FakeHost host;
  ThresholdWindowModel w;
  ThresholdRun run{st, port, fx, log, host, w};

 private:
  std::vector<std::unique_ptr<ThresholdWindowModel>> windows_;
  std::vector<std::unique_ptr<ThresholdRun>> runs_;
};
