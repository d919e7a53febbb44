// Every family's nominal set through its screen: each value the set holds names an entry of its
// list, the mode button names the mode, nothing is reported, and a second update changes nothing.

#include "screen_fixture.h"

using C = Ctl;

// Runs each family twice: the first update checks the captions, the second that the screen has
// settled.
TEST_F(ScreenTest, NominalSetsShowEveryValue) {
  for (int code : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 19, 21, 24, 25, 27, 28, 29, 30}) {
    family(code, false);
    // A marker text: it fails the check below if the screen adds a note and equally if it empties
    // the log.
    st.log_msg = "keep";
    update();
    const std::string fam = std::to_string(code);
    EXPECT_FALSE(cap(C::mode_button).isEmpty()) << fam;
    EXPECT_TRUE(cap(C::rate_bpm_button).endsWith(" BPM")) << fam << " " << cap(C::rate_bpm_button).toStdString();
    for (Ctl c : {C::rate_bpm_button, C::rate_ms_button, C::amplitude_button, C::ventricular_amplitude_button, C::pulse_width_button, C::ventricular_pulse_width_button, C::sensitivity_button, C::ventricular_sensitivity_button, C::refractory_button,
                  C::hysteresis_button, C::upper_rate_button, C::blanking_button, C::rate_drop_rate_button, C::rate_drop_duration_button, C::rate_drop_detection1_button, C::rate_drop_detection2_button}) {
      // Three dashes stand for an index without a list entry, so this catches a nominal value
      // outside its list.
      EXPECT_NE(cap(c), "---") << fam << " " << PanelModel::key(c).toStdString();
    }
    EXPECT_TRUE(boxes.asked.empty()) << fam;
    EXPECT_EQ(st.log_msg, "keep") << fam;
    EXPECT_FALSE(host.life[LifeText::rate].isEmpty()) << fam;

    // Taken after the first update, so adjustments the screen makes on first showing are allowed,
    // but none may follow.
    const ParamSet before = st.par;
    std::vector<QString> captions;
    std::vector<bool> shown;
    for (Ctl c : PanelModel::all()) {
      captions.push_back(pm[c].caption);
      shown.push_back(pm[c].visible);
    }
    update();
    EXPECT_TRUE(st.par == before) << fam;
    // Pairs each control with its saved caption and visibility, which relies on all() giving the
    // same order both times.
    std::size_t i = 0;
    for (Ctl c : PanelModel::all()) {
      EXPECT_EQ(pm[c].caption, captions[i]) << fam << " " << PanelModel::key(c).toStdString();
      EXPECT_EQ(pm[c].visible, shown[i]) << fam << " " << PanelModel::key(c).toStdString();
      ++i;
    }
  }
}
