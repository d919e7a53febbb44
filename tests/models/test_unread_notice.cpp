// The one message after a decode that could not read every field: the fields by the names the
// panel uses, what happens to them, and the advice to press Urgent only where the decoders of
// 12, 24 and the plus families give it (an invalid mode byte read from the implant in hand).

#include "models/decode_dispatch.h"
#include "models/field_labels.h"
#include "test_codec_support.h"

namespace {

const std::string kTail =
    ".\nShown as ---, kept as read and programmed back unchanged until a new value is chosen.";
const std::string kUrgent = "Pacemaker is programmed with Invalid value, Press Urgent button";

struct NoticeCase {
  const char* name;
  int model_code;
  std::vector<std::pair<int, int>> elements;  // image elements changed from the power-on image
  ImageSource source;
  std::string text;  // "" for no message
  std::string icon;
};

class UnreadNotice : public CodecTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(UnreadNotice, OneMessageNamesWhatWasNotRead) {
  const NoticeCase& c = GetParam();
  for (const auto& img : stored_images())
    if (img.model_code == c.model_code) load_image(st, img);
  for (auto [e, v] : c.elements) st.param_buf[static_cast<std::size_t>(e)] = v;
  const DecodeOutcome out = decode_params(st, c.source);
  EXPECT_TRUE(out.decoded);
  if (c.text.empty()) {
    EXPECT_TRUE(box.asked.empty());
    return;
  }
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, c.text);
  EXPECT_EQ(box.asked[0].icon, c.icon);
  EXPECT_EQ(box.asked[0].button1, "OK");
  EXPECT_TRUE(box.asked[0].button2.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadNotice,
    ::testing::Values(
        NoticeCase{"PowerOnImageReadsCleanly", 25, {}, ImageSource::implant, "", ""},
        // Family 9's power-on rate-drop bytes name no entry: not in use while Rate Drop is off.
        NoticeCase{"Family9RateDropOffNamesNothing", 9, {}, ImageSource::implant, "", ""},
        NoticeCase{"Family9RateDropOffNamesWhatIsInUse", 9, {{20, 200}}, ImageSource::implant,
                   "Not readable: Pulse Width" + kTail, "excl"},
        NoticeCase{"Family9RateDropOnNamesItsValues", 9, {{19, 89}}, ImageSource::implant,
                   "Not readable: Rate Drop Intervention Rate, Rate Drop Intervention Beats, Rate Drop Upper "
                   "Limit" + kTail, "excl"},
        NoticeCase{"Family9RateDropOnWithValuesReadNamesNothing", 9, {{19, 89}, {27, 60}, {28, 60}, {29, 50}},
                   ImageSource::implant, "", ""},
        // Family 2's mode byte 0x02 is no mode of the list: named, and no urgent advice there.
        NoticeCase{"SingleChamberModeWithoutUrgentAdvice", 2, {{19, 2}, {20, 200}}, ImageSource::implant,
                   "Not readable: Mode, Pulse Width" + kTail, "excl"},
        NoticeCase{"DualChamberNamesTheChamber", 7, {{22, 0xF3}}, ImageSource::implant,
                   "Not readable: A Pulse Width" + kTail, "excl"},
        NoticeCase{"DualRateResponsiveModeAdvisesUrgent", 12, {{19, 8}}, ImageSource::implant,
                   kUrgent + "\nNot readable: Mode" + kTail, "crit"},
        NoticeCase{"DualRateResponsiveAmplitudeAlone", 24, {{22, 33 + 64}}, ImageSource::implant,
                   "Not readable: V Amplitude" + kTail, "excl"},
        // A log entry is not the implant under the wand: Urgent would reach another implant.
        NoticeCase{"LogEntryGivesNoUrgentAdvice", 28, {{19, 8}}, ImageSource::log, "Not readable: Mode" + kTail,
                   "excl"},
        NoticeCase{"PlusIndexBeyondItsList", 21, {{28, 100}, {34, 30}}, ImageSource::implant,
                   "Not readable: Rate, Night Time (Hours)" + kTail, "excl"},
        NoticeCase{"PlusModeAndLvAmplitude", 21, {{19, 8}, {42, 31}}, ImageSource::implant,
                   kUrgent + "\nNot readable: Mode, LV Amplitude" + kTail, "crit"},
        NoticeCase{"SingleRateResponsiveModeWithoutUrgentAdvice", 13, {{19, 32}}, ImageSource::implant,
                   "Not readable: Mode" + kTail, "excl"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldLabels, ChamberNamedOnlyWhereThereAreTwo) {
  EXPECT_EQ(field_label("amp_a_idx", 2), "Amplitude");
  EXPECT_EQ(field_label("amp_a_idx", 25), "Amplitude");
  EXPECT_EQ(field_label("amp_a_idx", 5), "A Amplitude");
  EXPECT_EQ(field_label("amp_a_idx", 28), "A Amplitude");
  EXPECT_EQ(field_label("alv_delay_idx", 6), "A-LV Delay");
  EXPECT_EQ(field_label("alv_delay_idx", 21), "VV Delay");
  EXPECT_EQ(field_label("no_such_field", 2), "no_such_field");
}

// What a box says of an image that could not be made names the panel's values, each once, and
// no internal name or index.
TEST(FieldLabels, IssuesTextNamesWhatThePanelShows) {
  struct Case {
    std::vector<CodecIssue> issues;
    int family;
    std::string text;
  };
  const Case cases[] = {
      {{{"pvarp_idx", -11}}, 5, "PVARP: not a value this pacemaker takes"},
      {{{"refr_a_idx", 16}, {"pvarp_idx", -3}, {"refr_a_idx", 17}}, 7,
       "A Refractory, PVARP: not values this pacemaker takes"},
      {{{"biv_on", 3}, {"rdrop_on", 2}}, 21, "Bivent, Rate Drop: not values this pacemaker takes"},
      {{}, 5, ""},
      // A value in its list the image cannot carry with the rest says why, after the others.
      {{{"dyn_avi_on", -1, "ON needs a sensed AV delay step other than the paced AV delay"}}, 7,
       "Dynamic AVI: ON needs a sensed AV delay step other than the paced AV delay"},
      {{{"dyn_avi_on", -1, "ON needs a sensed AV delay step other than the paced AV delay"}, {"pvarp_idx", -3}}, 5,
       "PVARP: not a value this pacemaker takes; Dynamic AVI: ON needs a sensed AV delay step other than the paced "
       "AV delay"},
  };
  for (const Case& c : cases) {
    CodecResult r;
    r.issues = c.issues;
    EXPECT_EQ(issues_text(r, c.family), c.text);
  }
  // Every field an encoder can name has a label of its own.
  for (const char* f : {"pol_a", "pol_v", "pol_sens", "amp35_a_on", "dyn_avi_on", "lv_aux_code", "arc_on",
                        "mri_on", "hyst_search_on", "rate_hyst_on", "am_on", "at_on", "model_code"})
    EXPECT_NE(field_label(f, 28), f) << f;
}

}  // namespace
