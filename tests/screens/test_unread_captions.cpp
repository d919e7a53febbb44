// A value read from the implant that names no entry of its list: its button shows "---" (not a
// value worked out from it, not an earlier implant's caption), in black, since it is no change;
// and the rest of the panel is captioned as usual.

#include "models/decode_dispatch.h"
#include "models/param_twins.h"
#include "screen_fixture.h"

using C = Ctl;

namespace {

struct UnreadCase {
  const char* name;
  int model_code;
  std::vector<std::pair<int, int>> elements;  // image elements changed from the power-on image
  std::vector<Ctl> dashes;                    // buttons that show "---"
  std::vector<std::pair<Ctl, const char*>> shown;  // buttons still captioned from their values
};

class UnreadCaptions : public ScreenTest, public ::testing::WithParamInterface<UnreadCase> {};

TEST_P(UnreadCaptions, DashesInBlackAndNothingPending) {
  const UnreadCase& c = GetParam();
  family(c.model_code);
  // The panel as an earlier implant left it: every value button captioned.
  update();
  for (auto [e, v] : c.elements) st.param_buf[static_cast<std::size_t>(e)] = v;
  decode_params(st);
  save_para(st);
  update();
  for (Ctl ctl : c.dashes) {
    EXPECT_EQ(cap(ctl), QStringLiteral("---")) << PanelModel::key(ctl).toStdString();
    EXPECT_EQ(pm[ctl].colour, PanelColour::Black) << PanelModel::key(ctl).toStdString();
  }
  for (auto [ctl, text] : c.shown) EXPECT_EQ(cap(ctl), QString::fromUtf8(text)) << PanelModel::key(ctl).toStdString();
  EXPECT_EQ(st.params_changed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadCaptions,
    ::testing::Values(
        UnreadCase{"SingleChamberUpperRateAndPulseWidth", 2, {{25, 99}, {20, 200}}, {C::upper_rate_button, C::pulse_width_button},
                   {{C::rate_bpm_button, " 70 BPM"}}},
        UnreadCase{"SingleChamberRateTakesTheHysteresisWithIt", 4, {{24, 250}}, {C::rate_bpm_button, C::rate_ms_button, C::hysteresis_button, C::hysteresis_interval_button},
                   {}},
        UnreadCase{"Family9RateDrop", 9, {}, {C::rate_drop_rate_button, C::rate_drop_duration_button, C::rate_drop_upper_button}, {{C::rate_drop_lower_button, " 60 BPM"}}},
        UnreadCase{"DualChamberPacedAvDelay", 5, {{19, 5}}, {C::paced_av_delay_button, C::sensed_av_delay_button, C::rate_bpm_button, C::rate_ms_button}, {}},
        UnreadCase{"DualChamberPulseWidthsOfTheCountFamilies", 7, {{22, 0xFF}}, {C::pulse_width_button, C::ventricular_pulse_width_button}, {}},
        UnreadCase{"DualChamberUpperRate", 8, {{26, 128 + 10}}, {C::upper_rate_button}, {}},
        UnreadCase{"DualRateResponsiveMode", 12, {{19, 8}}, {C::mode_button}, {{C::rate_bpm_button, " 60 BPM"}}},
        // ARC off (element 26): DDD has none, so an implant holding it on would show that change.
        UnreadCase{"DualRateResponsiveIndexesBeyondTheirLists", 24, {{28, 60}, {24, 0x6E}, {26, 20}},
                   {C::rate_bpm_button, C::rate_ms_button, C::refractory_button},
                   {{C::pvarp_button, " 350 ms"}}},
        UnreadCase{"SingleRateResponsivePulseWidthAndSlope", 25, {{20, 128 + 64 + 1}, {28, 9}, {21, 0}},
                   {C::pulse_width_button, C::rate_slope_button}, {}},
        UnreadCase{"PlusModeAndNightHour", 28, {{19, 8}, {34, 128 + 30}}, {C::mode_button, C::night_hour_button},
                   {{C::night_rate_button, " 50"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
