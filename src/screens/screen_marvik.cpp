// Families 5, 7 (dual chamber), 6 (CRT), 8, 10 (VDD). A caption whose list entry does not exist
// is left here; the pass after the screen shows "---" on it (unread_captions.h).

#include <array>
#include <vector>

#include "common/numbers.h"
#include "common/families.h"
#include "screens/battery_label.h"
#include "screens/family_screen.h"
#include "screens/screen_context.h"

namespace screens {
namespace {

using C = Ctl;
using pickers::List;

// Columns of the mode table: the controls each column stands for.
const std::array<std::vector<Ctl>, 22> kColumns = {{
    {C::rate_bpm_button, C::rate_ms_button},
    {C::amplitude_button},
    {C::pulse_width_button},
    {C::sensitivity_button},
    {C::refractory_button},
    {C::atrial_polarity_button},
    {C::ventricular_amplitude_button},
    {C::ventricular_pulse_width_button},
    {C::ventricular_sensitivity_button},
    {C::ventricular_refractory_button},
    {C::ventricular_polarity_button},
    {C::sensing_polarity_button},
    {C::paced_av_delay_button},
    {C::sensed_av_delay_button},
    {C::blanking_button},
    {C::pvarp_button},
    {C::upper_rate_button},
    {C::upper_rate_mode_button},
    {C::hysteresis_button, C::hysteresis_interval_button},
    {C::dynamic_av_delay_button},
    {C::dynamic_av_delay_frame},
    {C::lv_amplitude_frame, C::lv_pulse_width_frame, C::a_lv_delay_frame},
}};

// One row per mode 0..11. '.' leaves the control as it is, '-' hides it, 'H' hides it except on
// family 6 (whose only polarity button it is), 'D' and 'V' the sensed AV delay of DDD and VDD.
constexpr const char* kRows[12] = {
    ".-----......------.---",  // 0 VVI
    ".-----..--.-----------",  // 1 VOO
    ".-----......----.-.---",  // 2 VVT
    "---..---..-.----------",  // 3 OVO / ODO
    "......----H.------.---",  // 4 AAI
    "...--.----H-----------",  // 5 AOO
    "......----H.----.-.---",  // 6 AAT
    "---..---..H.----------",  // 7 OAO / ODO
    ".............D....-...",  // 8 DDD
    ".--..-......-V-...-...",  // 9 VDD
    "...--...--.-.-------..",  // 10 DOO
    ".............-..----..",  // 11 DDI
};

// The newer dual electronics (6, 7, 8) count the battery in the low six bits.
bool count_battery(int code) { return is_dual_family(code) && !is_id6_dual_family(code); }

QString mode_caption(int code, int mode) {
  if (mode == 7 && is_dual_family(code) && !is_vdd_family(code)) return QStringLiteral("ODO");
  if (mode == 3 && is_vdd_family(code)) return QStringLiteral("ODO");
  auto name = pickers::mode_name(mode);
  return name ? qs(*name) : QString();
}

void follow_first_sensed_delay(ParamSet& p);

void mode_step(Screen& s) {
  auto& p = s.st.par;
  const int mode = p.mode_idx;
  if (mode < 0 || mode > 11) return;
  // First, so that the sensed AV delay of VDD is shown in the update that switches the dynamic
  // AV delay off for it: the delay the implant will use is on screen at once.
  follow_first_sensed_delay(p);
  const char* row = kRows[mode];
  for (std::size_t col = 0; col < kColumns.size(); ++col) {
    const char r = row[col];
    for (Ctl c : kColumns[col]) {
      if (r == '-' || (r == 'H' && !is_dual_crt_family(s.st.model_code))) s.pm[c].visible = false;
      if (r == 'D' && p.dyn_avi_on == -1) s.pm[c].visible = false;
      if (r == 'V') {
        s.pm[c].enabled = true;
        s.pm[c].visible = p.dyn_avi_on != -1;
      }
    }
  }
  // The PVARP goes to the implant counted from the atrial refractory period in every mode but
  // VVI, VVT, AAI and AAT. Where the mode hides both buttons and the PVARP lies below the
  // refractory period (chosen in another mode), they stay in sight: the rule that refuses the
  // pair marks them there, and there they are chosen again.
  if (!is_unread(p.pvarp_idx) && p.pvarp_idx < 0 && !in(mode, {0, 2, 4, 6})) s.show({C::refractory_button, C::pvarp_button});
  if (mode <= 7) {
    p.dyn_avi_on = 0;
    p.biv_on = 0;
  } else if (mode == 10 || (mode == 11 && p.dyn_avi_on == -1)) {
    p.dyn_avi_on = 0;
  }
}

// In VDD with dynamic AV delay the paced delay is the first sensing one: Program sends it so
// (and the interval count taken less it). Done here, it is pending and named before Program;
// when every step then equals it, the dynamic AV delay is off, as the implant will read.
void follow_first_sensed_delay(ParamSet& p) {
  if (p.mode_idx != 9 || p.dyn_avi_on != -1 || is_unread(p.pavi_idx) || is_unread(p.savi_idx)) return;
  if (p.savi_idx < 0 || p.savi_idx > 14 || p.pavi_idx == p.savi_idx) return;
  p.pavi_idx = p.savi_idx;
  if (p.dyn_avi1_idx == p.savi_idx && p.dyn_avi2_idx == p.savi_idx) p.dyn_avi_on = 0;
}

QString amp_text(int idx, int amp35_on, int code) {
  if (has_35v_output(code) && amp35_on == 1) return QStringLiteral("3.5");
  return idx == 1 ? QStringLiteral("2.5") : QStringLiteral("5.0");
}

// Pulse width of families 6, 7, 8: (i + 1) / 10 ms, the first nine written "0.1" .. "0.9".
QString pw_tenths(int i) {
  if (i >= 0 && i < 9) return QStringLiteral("0.") + QString::number(i + 1);
  return N((i + 1) / 10.0);
}

void caption_step(Screen& s) {
  const auto& p = s.st.par;
  const int code = s.st.model_code;
  s.caption(C::dynamic_av_delay_button, s.text(p.dyn_avi_on == -1 ? 131 : 132));
  if (auto rate = s.tag_number(List::Frtms_spms, p.rate_idx)) {
    s.caption(C::rate_bpm_button, *rate + QStringLiteral(" BPM"));
    s.life(LifeText::rate, *rate);
  }
  if (auto ms = s.tooltip_of(List::Frtms_spms, p.rate_idx))
    s.caption(C::rate_ms_button, *ms + QStringLiteral(" ms"));
  s.caption(C::amplitude_frame, QStringLiteral("A ") + s.text(6));
  s.caption(C::ventricular_amplitude_frame, QStringLiteral("V ") + s.text(6));

  const QString vamp = amp_text(p.amp_v_idx, p.amp35_v_on, code);
  s.caption(C::ventricular_amplitude_button, vamp + QStringLiteral(" V"));
  // The ventricular text keeps "2.5" as it stands; the atrial one and 3.5 V are number texts.
  s.life(LifeText::vamp, vamp == QStringLiteral("3.5") ? N(3.5) : vamp);
  const QString aamp = amp_text(p.amp_a_idx, p.amp35_a_on, code);
  s.caption(C::amplitude_button, aamp + QStringLiteral(" V"));
  s.life(LifeText::amp, aamp == QStringLiteral("5.0") ? aamp : N(aamp.toDouble()));

  s.caption(C::pulse_width_frame, QStringLiteral("A ") + s.text(7));
  s.caption(C::ventricular_pulse_width_frame, QStringLiteral("V ") + s.text(7));
  if (count_battery(code)) {
    s.caption(C::lv_pulse_width_frame, QStringLiteral("LV ") + s.text(7));
    const QString a = pw_tenths(p.pw_a_idx), v = pw_tenths(p.pw_v_idx), lv = pw_tenths(p.pw_lv_idx);
    s.caption(C::pulse_width_button, a + QStringLiteral(" ms"));
    s.life(LifeText::pw, a);
    s.caption(C::ventricular_pulse_width_button, v + QStringLiteral(" ms"));
    s.life(LifeText::vpw, v);
    s.caption(C::lv_pulse_width_button, lv + QStringLiteral(" ms"));
    s.life(LifeText::lvpw, lv);
  } else {
    if (auto a = s.tooltip_of(List::Fp_pw, p.pw_a_idx)) {
      s.caption(C::pulse_width_button, *a + QStringLiteral(" ms"));
      s.life(LifeText::pw, *a);
    }
    if (auto v = s.tooltip_of(List::Fp_pw, p.pw_v_idx)) {
      s.caption(C::ventricular_pulse_width_button, *v + QStringLiteral(" ms"));
      s.life(LifeText::vpw, *v);
    }
  }

  s.caption(C::sensing_frame, QStringLiteral("A ") + s.text(8));
  s.caption(C::ventricular_sensing_frame, QStringLiteral("V ") + s.text(8));
  static const char* kSensA[] = {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0"};
  static const char* kSensV[] = {"1.0", "1.8", "2.6", "3.4", "4.2", "5.0", "5.8", "6.6"};
  if (p.sens_a_idx >= 0 && p.sens_a_idx <= 7)
    s.caption(C::sensitivity_button, QString::fromLatin1(kSensA[p.sens_a_idx]) + QStringLiteral(" mV"));
  if (p.sens_v_idx >= 0 && p.sens_v_idx <= 7)
    s.caption(C::ventricular_sensitivity_button, QString::fromLatin1(kSensV[p.sens_v_idx]) + QStringLiteral(" mV"));

  s.caption(C::refractory_frame, QStringLiteral("A ") + s.text(10));
  s.caption(C::ventricular_refractory_frame, QStringLiteral("V ") + s.text(10));
  if (auto t = s.tag_of(List::Frf_sf, p.refr_a_idx)) s.caption(C::refractory_button, *t + QStringLiteral(" ms"));
  if (auto t = s.tag_of(List::Frf_sf, p.refr_v_idx)) s.caption(C::ventricular_refractory_button, *t + QStringLiteral(" ms"));
  if (auto t = s.tag_of(List::Frf_sf, p.refr_a_idx + p.pvarp_idx))
    s.caption(C::pvarp_button, *t + QStringLiteral(" ms"));

  if (p.mode_idx >= 0 && p.mode_idx <= 6) {
    if (auto h = s.caption_of(List::fhy_shp, p.hyst_idx)) s.caption(C::hysteresis_button, *h);
    auto interval = pickers::tooltip_value(List::Frtms_spms, code, p.rate_idx);
    auto percent = pickers::tag_value(List::fhy_shp, code, p.hyst_idx);
    if (interval && percent) {
      // The hysteresis as the implant holds it: a count of 15.625 ms steps.
      const double steps = num::Round(*interval * *percent / 1562.5, 0);
      s.caption(C::hysteresis_interval_button, N(num::Round(15.625 * steps, 0)) + QStringLiteral(" ms"));
    }
  }

  if (auto t = s.tooltip_of(List::Fav_sav, p.pavi_idx))
    s.caption(C::paced_av_delay_button, *t + QStringLiteral(" ms"));
  if (auto t = s.tag_number(List::Fav_sav, p.pavi_idx))
    s.caption(C::sensed_av_delay_button, *t + QStringLiteral(" ms"));
  if (s.pm[C::mode_button].caption == QStringLiteral("VDD")) {
    if (auto t = s.tag_number(List::Fav_sav, p.alv_delay_idx))
      s.caption(C::a_lv_delay_button, *t + QStringLiteral(" ms"));
  } else if (auto t = s.tooltip_of(List::Fav_sav, p.alv_delay_idx)) {
    s.caption(C::a_lv_delay_button, *t + QStringLiteral(" ms"));
  }
}

void delay_rate_step(Screen& s) {
  const auto& p = s.st.par;
  s.pm[C::dynamic_av_delay_button].implant_mark = false;
  if (p.mode_idx > 6 && !is_dual_crt_family(s.st.model_code)) {
    if (p.dyn_avi_on == -1) {
      s.show({C::dynamic_av_delay_frame});
      const std::array<std::pair<Ctl, int>, 3> dynamic_av_delay = {
          {{C::dynamic_av_delay_0, p.savi_idx}, {C::dynamic_av_delay_1, p.dyn_avi1_idx}, {C::dynamic_av_delay_2, p.dyn_avi2_idx}}};
      for (const auto& [ctl, idx] : dynamic_av_delay)
        if (auto t = s.tag_number(List::Fav_sav, idx)) s.caption(ctl, *t + QStringLiteral(" ms"));
      if (auto c = urate_caption(s, p.dyn_rate1)) s.caption(C::dynamic_rate1_button, *c);
      if (auto c = urate_caption(s, p.dyn_rate2)) s.caption(C::dynamic_rate2_button, *c);
    } else {
      s.hide({C::dynamic_av_delay_frame});
    }
  }
  if (auto t = s.caption_of(List::Futr_Sutr, p.urate_mode_idx)) s.caption(C::upper_rate_mode_button, *t);
  // Captioned also while the upper-rate behaviour is OFF and the button out of sight: the rules
  // read the upper rate from it, and the implant holds one.
  if (auto c = urate_caption(s, p.urate_idx)) s.caption(C::upper_rate_button, *c + QStringLiteral(" BPM"));
  if (p.urate_mode_idx == 0) s.hide({C::upper_rate_button});
  if (auto t = s.caption_of(List::Fbl_sbl, p.blank_idx))
    s.caption(C::blanking_button, *t + QStringLiteral("ms"));

  if (is_dual_crt_family(s.st.model_code)) {
    s.caption(C::ventricular_polarity_button, p.pol_v == 0 ? QStringLiteral("Bi") : QStringLiteral("Uni"));
  } else {
    s.caption(C::atrial_polarity_button, p.pol_a == 0 ? QStringLiteral("A Bi") : QStringLiteral("A Uni"));
    s.caption(C::ventricular_polarity_button, p.pol_v == 0 ? QStringLiteral("V Bi") : QStringLiteral("V Uni"));
    s.caption(C::sensing_polarity_button, p.pol_sens == 1 ? QStringLiteral("Sens Uni") : QStringLiteral("Sens Bi"));
  }
}

void battery_step(Screen& s) {
  auto& st = s.st;
  // 6, 7, 8 hold a count in bits 0..5, 5 and 10 the implant's own state in bits 6..7.
  st.batt_raw = st.param_buf[30] & (count_battery(st.model_code) ? 63 : 192);
  if (no_implant(st)) {
    s.battery(kNoValue, std::nullopt);
    return;
  }
  show_battery(s, battery_dual(st.model_code, st.param_buf[30]));
}

void status_step(Screen& s) {
  auto& st = s.st;
  auto& b = st.param_buf;
  const QString noise = s.text(186);
  // Every status the image reports is noted for the entry; a later note never replaces one.
  if (count_battery(st.model_code)) {
    const bool magnet = b[27] & 64;
    if (magnet) {
      s.info(s.text(136));
      st.log_msg = QStringLiteral("(") + s.text(136) + QStringLiteral(")");
    }
    b[27] &= 191;
    if (b[30] & 128) {
      s.info(QStringLiteral("V ") + s.text(137));
      const QString note = QStringLiteral("(V ") + noise + QStringLiteral(")");
      st.log_msg = magnet ? st.log_msg + note : note;
    }
    if (b[30] & 64) {
      s.info(QStringLiteral("A ") + s.text(137));
      st.log_msg += QStringLiteral("(A ") + noise + QStringLiteral(")");
    }
    b[30] &= 63;
    return;
  }
  const bool magnet = b[30] & 16;
  if (magnet) {
    s.info(s.text(136));
    st.log_msg = QStringLiteral("(") + s.text(136) + QStringLiteral(")");
  }
  b[30] &= 239;
  if (b[30] & 1) {
    s.info(QStringLiteral("A ") + s.text(137));
    const QString note = QStringLiteral("(A ") + noise + QStringLiteral(")");
    st.log_msg = magnet ? st.log_msg + note : note;
  }
  if (b[30] & 2) {
    s.info(QStringLiteral("V ") + s.text(137));
    st.log_msg += QStringLiteral("(V ") + noise + QStringLiteral(")");
  }
  b[30] &= 192;
}

}  // namespace

std::optional<QString> urate_caption(const Screen& s, int code) {
  std::optional<QString> found;
  const int n = pickers::list_size(List::Furd_surd);
  for (int i = 0; i < n; ++i) {
    auto v = pickers::tag_value(List::Furd_surd, s.st.model_code, i);
    auto t = pickers::tag_text(List::Furd_surd, s.st.model_code, i);
    if (v && t && !t->empty() && *v == code) found = s.caption_of(List::Furd_surd, i);
  }
  return found;
}

}  // namespace screens

void marvik_screen(ProgramState& st, PanelModel& pm, ScreenHost& host) {
  using namespace screens;
  Screen s{st, pm, host};
  const int code = st.model_code;

  const QString mode = mode_caption(code, st.par.mode_idx);
  if (!mode.isEmpty()) s.caption(C::mode_button, mode);

  s.hide({C::atrial_tachy_frame, C::antitachy_show_frame});
  s.check(C::antitachy_show_box, 0);
  s.check(C::antitachy_box, 0);
  s.hide({C::night_rate_frame, C::night_show_frame});
  st.par.night_on = 0;
  st.par.auto_day_on = 0;
  s.check(C::night_show_box, 0);
  s.hide({C::rate_response_show_frame});
  s.check(C::rate_response_show_box, 0);

  // Family 8 sends its one pacing polarity in both bits: an image whose atrial bit differs is
  // shown as Program will send it, pending and named.
  if (is_vdd_family(code) && has_35v_output(code)) st.par.pol_a = st.par.pol_v;
  mode_step(s);
  caption_step(s);
  delay_rate_step(s);
  battery_step(s);
  status_step(s);

  if (is_dual_crt_family(code)) {
    const bool biv = st.par.biv_on == -1;
    s.caption(C::bivent_button, s.text(biv ? 131 : 132));
    s.show({C::a_lv_delay_frame, C::lv_amplitude_frame, C::lv_pulse_width_frame}, biv);
  }
}
