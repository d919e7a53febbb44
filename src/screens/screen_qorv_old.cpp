// Families 2, 3, 4, 9, 11: the oldest single-chamber pacemakers. Every value button shows the
// text of its picker entry with a unit; the battery label is the decoder's.

#include <vector>

#include "common/families.h"
#include "common/numbers.h"
#include "pickers/picker_lists.h"
#include "screens/battery_label.h"
#include "screens/family_screen.h"
#include "screens/screen_context.h"

namespace screens {
namespace {

using C = Ctl;
using pickers::List;

struct ModeRow {
  const char* caption;
  std::vector<Ctl> hidden;
  std::vector<Ctl> shown;
};

const std::vector<ModeRow>& mode_rows() {
  static const std::vector<ModeRow> rows = {
      {"VVI", {}, {}},
      {"VOO", {C::hysteresis_button, C::hysteresis_interval_button, C::sensitivity_button, C::refractory_button, C::sensing_polarity_button}, {}},
      {"VVT", {}, {C::upper_rate_button}},
      {"OVO", {C::rate_bpm_button, C::rate_ms_button, C::amplitude_button, C::pulse_width_button, C::hysteresis_button, C::hysteresis_interval_button, C::ventricular_polarity_button}, {}},
      {"AAI", {}, {}},
      {"AOO", {C::hysteresis_button, C::hysteresis_interval_button, C::sensitivity_button, C::refractory_button, C::sensing_polarity_button}, {}},
      {"AAT", {}, {C::upper_rate_button, C::upper_rate_frame}},
      {"OAO", {C::rate_bpm_button, C::rate_ms_button, C::amplitude_button, C::pulse_width_button, C::hysteresis_button, C::hysteresis_interval_button, C::ventricular_polarity_button}, {}},
  };
  return rows;
}

// Sensitivity caption: family 9's implants 9000..9050 caption the first eight entries by the
// chamber the mode senses.
std::optional<QString> sens_caption(const Screen& s) {
  const auto& st = s.st;
  const int idx = st.par.sens_a_idx;
  if (is_single_am_family(st.model_code)) {
    const auto offers =
        pickers::sens_offers(st.model_code, 0, st.serial_no, s.pm[C::mode_button].caption.toStdString());
    for (const auto& o : offers.offers)
      if (o.button == idx) return QString::fromStdString(o.caption);
  }
  return s.caption_of(List::Fsn_ss, idx);
}

void rate_drop(Screen& s) {
  auto& p = s.st.par;
  const bool auto_pol = has_variant(s.st.model_code, s.st.serial_no, SerialVariant::AutoPolaritySeries);
  s.caption(C::auto_measure_button, s.text(p.am_on == -1 ? 131 : 132));
  s.caption(C::rate_drop_button, s.text(p.rdrop_on == 0 ? 132 : 131));
  if (auto_pol) {
    // On these implants the same flag is the automatic polarity switch.
    s.caption(C::rate_drop_frame, QStringLiteral("Auto Pol SW"));
    s.hide({C::rate_drop_rate_frame, C::rate_drop_limits_frame, C::rate_drop_detection_frame});
  } else {
    s.caption(C::rate_drop_frame, s.text(25));
    s.show({C::rate_drop_rate_frame, C::rate_drop_limits_frame, C::rate_drop_detection_frame}, p.rdrop_on != 0);
    // The placement puts the rate and the limit frames on one spot of the row below the upper
    // rate; side by side on that row, the intervention rate and beats can be seen and chosen.
    s.pm[C::rate_drop_rate_frame].left = s.pm[C::av_delay_frame].left;
    s.pm[C::rate_drop_limits_frame].left = s.pm[C::sensing_frame].left;
  }
  rate_drop_counts(s);
  auto up = s.tag_number(List::Frt_sp, p.rdrop_upper_idx);
  s.caption(C::rate_drop_upper_button, up ? *up + QStringLiteral(" BPM") : kNoValue);
  auto lo = s.tag_number(List::Frt_sp, p.rdrop_lower_idx);
  s.caption(C::rate_drop_lower_button, lo ? *lo + QStringLiteral(" BPM") : kNoValue);
}

void captions(Screen& s) {
  const auto& p = s.st.par;
  const int code = s.st.model_code;
  auto rate = s.tag_number(List::Frt_sp, p.rate_idx);
  s.caption(C::rate_bpm_button, rate ? *rate + QStringLiteral(" BPM") : kNoValue);
  s.life(LifeText::rate, rate ? *rate : QString());
  auto ms = s.tooltip_of(List::Frt_sp, p.rate_idx);
  s.caption(C::rate_ms_button, ms ? *ms + QStringLiteral(" ms") : kNoValue);
  auto amp = s.caption_of(List::Fam_sa, p.amp_a_idx);
  s.caption(C::amplitude_button, amp ? *amp + QStringLiteral(" V") : kNoValue);
  s.life(LifeText::amp, amp ? *amp : QString());
  auto pw = s.caption_of(List::Fp_pw, p.pw_a_idx);
  s.caption(C::pulse_width_button, pw ? *pw + QStringLiteral(" ms") : kNoValue);
  s.life(LifeText::pw, pw ? *pw : QString());
  auto sens = sens_caption(s);
  s.caption(C::sensitivity_button, sens ? *sens + QStringLiteral(" mV") : kNoValue);
  auto refr = s.caption_of(List::Frf_sf, p.refr_a_idx);
  s.caption(C::refractory_button, refr ? *refr + QStringLiteral(" ms") : kNoValue);
  auto hy = s.caption_of(List::fhy_shp, p.hyst_idx);
  s.caption(C::hysteresis_button, hy ? *hy : kNoValue);
  // The hysteresis interval as the implant applies it (7.8 ms steps and a remainder class).
  auto percent = pickers::tag_value(List::fhy_shp, code, p.hyst_idx);
  auto interval = pickers::tooltip_value(List::Frt_sp, code, p.rate_idx);
  if (percent && interval)
    s.caption(C::hysteresis_interval_button, N(pickers::hyst_ms_single(static_cast<int>(*percent), *interval)) +
                           QStringLiteral(" ms"));
  else
    s.caption(C::hysteresis_interval_button, kNoValue);
  if (p.urate_idx >= 0 && p.urate_idx <= 27)
    if (auto u = s.caption_of(List::furs_surs, p.urate_idx))
      s.caption(C::upper_rate_button, *u + QStringLiteral(" BPM"));
  s.caption(C::ventricular_polarity_button, p.pol_v == 0 ? QStringLiteral("Pace Bi") : QStringLiteral("Pace Uni"));
  s.caption(C::sensing_polarity_button, p.pol_sens == 0 ? QStringLiteral("Sens Bi") : QStringLiteral("Sens Uni"));
}

}  // namespace
}  // namespace screens

void qorvN5274_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  using namespace screens;
  Screen s{st, pm, host};
  auto& p = st.par;
  single_frame_titles(s);
  p.biv_on = 0;
  st.pm.biv_on = 0;
  s.hide({C::atrial_tachy_frame, C::antitachy_show_frame});
  s.check(C::antitachy_show_box, 0);
  s.check(C::antitachy_box, 0);
  night_off(s);
  s.hide({C::rate_response_show_frame});
  s.check(C::rate_response_show_box, 0);

  if (p.mode_idx >= 0 && p.mode_idx < static_cast<int>(mode_rows().size())) {
    const ModeRow& row = mode_rows()[static_cast<std::size_t>(p.mode_idx)];
    s.caption(C::mode_button, QString::fromLatin1(row.caption));
    for (Ctl c : row.hidden) pm[c].visible = false;
    for (Ctl c : row.shown) pm[c].visible = true;
  }
  if (is_single_am_family(st.model_code)) {
    // Automatic measurement works up to 4.5 V (index 28): above it the flag the implant holds
    // goes off, pending and named, with the amplitude in sight.
    if (!is_unread(p.amp_a_idx) && p.amp_a_idx > 28) p.am_on = 0;
    rate_drop(s);
  } else if (!is_single_m_family(st.model_code)) {
    // 2, 3 and 4 have neither automatic measurement nor rate drop, and Program never sends
    // their bits: set in an image, they go off as a named pending change.
    p.am_on = 0;
    p.rdrop_on = 0;
  }
  captions(s);

  // Every status the image reports is noted for the entry; a later note never replaces one.
  if ((st.batt_flags & 64) == 64) {
    st.log_msg = QStringLiteral("(") + s.text(186) + QStringLiteral(")");
    s.info(s.text(137));
  }
  if ((st.batt_flags & 128) == 128) {
    const QString note = QStringLiteral("(") + s.text(136) + QStringLiteral(")");
    st.log_msg = (st.batt_flags & 64) == 64 ? st.log_msg + note : note;
    s.info(s.text(136));
  }
  if (is_single_m_family(st.model_code)) st.param_buf[29] &= 63;
  st.batt_flags = 0;
  decoder_battery(s);
}
