/*
 * Checks the value lists that the pickers offer: for a family code, a selector and in places a
 * serial number or mode text, which entries appear, in which order, and what each one stores. The
 * list builders are called directly, with no picker open. An offer's position, its button number,
 * its caption and its stored value are four separate things that often differ, so the tests check
 * them separately. Captions are compared as exact text, so a leading blank or a trailing ".0" is
 * part of the expected result. index_list hands out pointers to lists that outlive the call, so
 * its test asks repeatedly and compares addresses too.
 */
#include "pickers/picker_lists.h"

#include <gtest/gtest.h>

using namespace pickers;

namespace {

// Flattening to a vector lets one comparison check length, order and text of the whole list.
std::vector<std::string> captions(const OfferList& l) {
  std::vector<std::string> v;
  for (const auto& o : l.offers) v.push_back(o.caption);
  return v;
}

// Button numbers need not run from 0 without gaps, so they are collected apart from the positions.
std::vector<int> buttons(const OfferList& l) {
  std::vector<int> v;
  for (const auto& o : l.offers) v.push_back(o.button);
  return v;
}

TEST(NumberTexts, ShortestAndWithBlank) {
  // These fractions have no exact binary form, so the text has to come out as "1.4" whatever small
  // error the sum carries.
  EXPECT_EQ(shortest(0.2 + 0.4 * 3), "1.4");
  EXPECT_EQ(shortest(1.0), "1");
  EXPECT_EQ(shortest(14.5), "14.5");
  // The blank goes before zero as well; several lists below expect such captions, others the bare
  // number.
  EXPECT_EQ(with_blank(30), " 30");
  EXPECT_EQ(with_blank(0), " 0");
}

TEST(PulseWidthLists, ByFamilyAndChamber) {
  const auto twelve = pw_offers(5, 0);
  EXPECT_EQ(twelve.offers.size(), 12u);
  EXPECT_EQ(twelve.offers.front().caption, "0.122");
  // Twelve steps of 0.122 end at 12 * 0.122 = 1.464.
  EXPECT_EQ(twelve.offers.back().caption, "1.464");
  EXPECT_EQ(twelve.window_height, 2535);
  EXPECT_EQ(pw_window_caption(5, 0), "A PW");
  // What is stored is the index of the width, not the width itself: button 3 stores 3.
  EXPECT_EQ(pw_offers(5, 0).offers[3].stored, 3);

  // Plain steps of 0.1, with no 0.07 in front; whole values lose their decimals, so the tenth
  // entry is "1".
  const std::vector<std::string> fifteen = {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8",
                                            "0.9", "1",   "1.1", "1.2", "1.3", "1.4", "1.5"};
  EXPECT_EQ(captions(pw_offers(6, 2)), fifteen);
  EXPECT_EQ(captions(pw_offers(7, 1)), fifteen);

  // The extra 0.07 in front moves the rest up by one: "1" is at index 10 here but at index 9 in
  // the fifteen-entry list, so an index means nothing without its family.
  const std::vector<std::string> sixteen = {"0.07", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7",
                                            "0.8",  "0.9", "1",   "1.1", "1.2", "1.3", "1.4", "1.5"};
  EXPECT_EQ(captions(pw_offers(21, 2)), sixteen);
  EXPECT_EQ(captions(pw_offers(12, 0)), sixteen);
  EXPECT_EQ(pw_window_caption(21, 2), "LV PW");

  const auto design = pw_offers(25, 0);
  // Both ends match the sixteen-entry list, so only the count and the window height tell this
  // longer list apart.
  EXPECT_EQ(design.offers.size(), 20u);
  EXPECT_EQ(design.offers.front().caption, "0.07");
  EXPECT_EQ(design.offers.back().caption, "1.5");
  EXPECT_EQ(design.window_height, 4005);
  EXPECT_EQ(pw_offers(10, 1).offers.size(), 12u);
  EXPECT_EQ(pw_window_caption(10, 1), "V PW");
  // Family 10's atrial list is the twelve steps its implant holds, as on family 5.
  EXPECT_EQ(captions(pw_offers(10, 0)), captions(pw_offers(5, 0)));
  EXPECT_EQ(pw_window_caption(10, 0), "A PW");
}

// The index lists are built once and kept: a list kept for one serial number is never the one
// given for a serial of the other variant, asked for in any order.
TEST(IndexLists, KeptListsFollowTheSerialsVariant) {
  const std::vector<std::string> coarse{"0.5", "1.5", "2.5", "3.5", "4.5", "5.5", "6.5", "7.5"};
  // The second round meets lists that already exist, and it asks for the high variant right after
  // the low one. A list kept without regard to the variant would show up here.
  for (int round = 0; round < 2; ++round) {
    // 3390 is the first serial of the coarse variant and 3389 the last of the fine one, so the
    // pair pins the boundary exactly.
    const OfferList* high = index_list("sens_a_idx", 25, 3390);
    const OfferList* low = index_list("sens_a_idx", 25, 3389);
    const OfferList* low_too = index_list("sens_a_idx", 25, 100);
    // The pointers are dereferenced below, so a null must end the test here.
    ASSERT_NE(high, nullptr);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(captions(*high), coarse);
    ASSERT_EQ(low->offers.size(), 16u);
    EXPECT_EQ(low->offers.front().caption, "0.4");
    EXPECT_EQ(low->offers.back().caption, "6.4");
    EXPECT_EQ(low_too, low);  // the same variant: the same kept list
    // Compares addresses, not contents: the highest 16-bit serial falls in the coarse variant and
    // gets the very list kept for 3390.
    EXPECT_EQ(index_list("sens_a_idx", 25, 65535), high);
  }
  EXPECT_EQ(index_list("sens_a_idx", 12, 0), nullptr);  // read through the codec's tables
}

TEST(SensitivityLists, ByFamilyChamberAndSerial) {
  // The step widens inside the list, from 0.4 up to 1.4 to 0.8 after it, so no single formula of
  // the form start plus step gives these values.
  EXPECT_EQ(captions(sens_offers(12, 0, 0, "")),
            (std::vector<std::string>{"0.2", "0.6", "1", "1.4", "2.2", "3", "3.8", "4.6"}));
  // The same serial boundary as in the index lists, here through the builder that also takes the
  // mode text: sixteen steps of 0.4 end at 6.4.
  const auto low = sens_offers(25, 0, 3389, "");
  EXPECT_EQ(low.offers.size(), 16u);
  EXPECT_EQ(low.offers.front().caption, "0.4");
  EXPECT_EQ(low.offers.back().caption, "6.4");
  const auto high = sens_offers(25, 0, 3390, "");
  EXPECT_EQ(captions(high),
            (std::vector<std::string>{"0.5", "1.5", "2.5", "3.5", "4.5", "5.5", "6.5", "7.5"}));
  const auto v28 = sens_offers(28, 1, 0, "");
  EXPECT_EQ(v28.offers.size(), 16u);
  // The last step is larger than a whole-number pattern suggests, 14.5 to 16; the atrial list ends
  // 5.8 to 6.4, and both pairs differ by the factor 2.5.
  EXPECT_EQ(v28.offers[14].caption, "14.5");
  EXPECT_EQ(v28.offers[15].caption, "16");
  const auto a28 = sens_offers(28, 0, 0, "");
  EXPECT_EQ(a28.offers[14].caption, "5.8");
  EXPECT_EQ(a28.offers[15].caption, "6.4");
  // The selector is 0 in all three family 9 calls. The mode text picks the list for serial 9020,
  // and serial 9051 in VVI gets another list again, ending at 4.0.
  EXPECT_EQ(sens_offers(9, 0, 9020, "AAI").offers.front().caption, "0.25");
  EXPECT_EQ(sens_offers(9, 0, 9020, "VVI").offers.back().caption, "11.2");
  EXPECT_EQ(sens_offers(9, 0, 9051, "VVI").offers.back().caption, "4.0");
  EXPECT_EQ(captions(sens_offers(7, 1, 0, "")),
            (std::vector<std::string>{"1.0", "1.8", "2.6", "3.4", "4.2", "5.0", "5.8", "6.6"}));
}

TEST(AmplitudeLists, ByFamily) {
  // Stored values run against the order shown: the first button, 2.5, stores 1 and the second
  // stores 0.
  const auto two = amp_offers(6, 1);
  ASSERT_EQ(two.offers.size(), 2u);
  EXPECT_EQ(two.offers[0].caption, "2.5");
  EXPECT_EQ(two.offers[0].stored, 1);
  EXPECT_EQ(two.offers[1].stored, 0);
  // The 3.5 entry needs two fields, stored value 0 together with flag 1. Choosing 2.5 gives stored
  // 1 and flag 0, so the flag has to be written with each choice or an old 3.5 would linger.
  const auto three = amp_offers(8, 0);
  ASSERT_EQ(three.offers.size(), 3u);
  EXPECT_EQ(three.offers[1].caption, "3.5");
  EXPECT_EQ(three.offers[1].stored, 0);
  EXPECT_EQ(three.offers[1].flag, 1);
  EXPECT_EQ(three.offers[0].stored, 1);
  EXPECT_EQ(three.offers[0].flag, 0);

  const auto l36 = amp_offers(12, 0);
  ASSERT_EQ(l36.offers.size(), 36u);
  // Spot checks near the top of the list, where the captions stop rising evenly: two positions
  // take 5.6 to 6.9.
  EXPECT_EQ(l36.offers[32].caption, "5.6");
  EXPECT_EQ(l36.offers[34].caption, "6.9");
  EXPECT_EQ(l36.offers[34].stored, 34);
  EXPECT_EQ(amp_offers(29, 0).offers.size(), 32u);
  EXPECT_EQ(amp_offers(29, 0).offers.back().caption, "5.0");

  // Quarter steps counted from zero: index 4 is 4 / 4 = 1, index 8 is 2 and index 20 is 5.
  const auto p = amp_offers(16, 0);
  ASSERT_EQ(p.offers.size(), 32u);
  EXPECT_EQ(p.offers[4].caption, "1");
  EXPECT_EQ(p.offers[8].caption, "2");
  EXPECT_EQ(p.offers[20].caption, "5");
  const auto lv = amp_offers(21, 2);
  EXPECT_EQ(lv.offers.size(), 31u);
  EXPECT_EQ(lv.offers.back().caption, "7.3");

  // Values that cannot be chosen stay in the list as disabled offers, so the size says nothing
  // about how many choices there are. Adding the bool counts the four enabled ones.
  const auto c3 = amp_offers(3, 0);
  int enabled = 0;
  for (const auto& o : c3.offers) enabled += o.enabled;
  EXPECT_EQ(enabled, 4);
  EXPECT_TRUE(c3.offers[47].enabled);
  // Families 3 and 4 differ at button 47: the entry exists on both but can be chosen on family 3
  // alone.
  EXPECT_FALSE(amp_offers(4, 0).offers[47].enabled);
  EXPECT_EQ(amp_offers(11, 0).offers.size(), 16u);
  // A family and selector without a list give an empty list, so a caller can look at the offers
  // without a special case.
  EXPECT_TRUE(amp_offers(2, 1).offers.empty());
}

TEST(AvLists, ByFamilyAndSelector) {
  const auto sensed6 = av_offers(6, 1, false);
  ASSERT_EQ(sensed6.offers.size(), 15u);
  // Selector 1 on family 6 carries the leading blank, while selector 0 below shows "109" without
  // one.
  EXPECT_EQ(sensed6.offers.front().caption, " 53");
  EXPECT_EQ(sensed6.offers.back().caption, " 272");
  EXPECT_EQ(av_offers(6, 0, false).offers[3].caption, "109");
  // The third argument changes the values on selector 2: the same position reads " 100" with true
  // and "109" with false.
  EXPECT_EQ(av_offers(6, 2, true).offers[3].caption, " 100");
  EXPECT_EQ(av_offers(6, 2, false).offers[3].caption, "109");
  const auto paced12 = av_offers(12, 0, false);
  EXPECT_EQ(paced12.offers.size(), 23u);
  EXPECT_EQ(paced12.offers[22].caption, "350");
  const auto vv = av_offers(21, 8, false);
  EXPECT_EQ(captions(vv), (std::vector<std::string>{" 0", " 10", " 20", " 30", " 40", " 50", " 60", " 70"}));
  // Selector 2 has delays on family 6 but none on family 12, so the list is empty.
  EXPECT_TRUE(av_offers(12, 2, false).offers.empty());
}

TEST(RateLists, BpmPicker) {
  const auto s = rate_bpm_offers(2, 0, 0);
  // Steps of 2 bpm from 32: 32 + 2 * 44 = 120, which makes 45 entries.
  ASSERT_EQ(s.offers.size(), 45u);
  EXPECT_EQ(s.offers.front().caption, " 32");
  EXPECT_EQ(s.offers.back().caption, " 120");
  EXPECT_EQ(rate_bpm_offers(9, 0, 9050).offers.size(), 65u);
  EXPECT_EQ(rate_bpm_offers(9, 2, 9000).offers.back().caption, "342");
  // Selector 2 shows the interval instead of the rate: 60000 / 32 = 1875 ms.
  EXPECT_EQ(rate_bpm_offers(2, 2, 0).offers.front().caption, "1875");
  const auto p = rate_bpm_offers(28, 26, 0);
  // 30 to 180 bpm in steps of 2 makes 76 entries, captioned as intervals: 60000 / 30 = 2000 and
  // 60000 / 180 = 333 after dropping the fraction.
  ASSERT_EQ(p.offers.size(), 76u);
  EXPECT_EQ(p.offers.front().caption, " 2000");
  EXPECT_EQ(p.offers.back().caption, " 333");
  const auto night = rate_bpm_offers(28, 21, 0);
  // The night list starts at button 1. The two lists below start at 9 and 5, so code that takes a
  // button number for a position would pick the wrong entry.
  EXPECT_EQ(buttons(night).front(), 1);
  EXPECT_EQ(night.offers.back().caption, " 100");
  EXPECT_EQ(rate_bpm_offers(9, 9, 0).offers.front().caption, " 50");
  EXPECT_EQ(rate_bpm_offers(9, 9, 0).offers.front().button, 9);
  EXPECT_EQ(rate_bpm_offers(16, 10, 0).offers.front().button, 5);
  EXPECT_EQ(rate_bpm_offers(16, 10, 0).offers.back().caption, " 80");
  // The temporary rate of the single-chamber rate-responsive families: the five rows its
  // window shows, 32..120 bpm.
  const auto t = rate_bpm_offers(25, 3, 0);
  ASSERT_EQ(t.offers.size(), 45u);
  EXPECT_EQ(t.window_height, 3990);
  EXPECT_EQ(t.offers.front().caption, "32");
  // 32 + 2 * 14 = 60. The captions have no leading blank here, unlike selector 0 on family 2.
  EXPECT_EQ(t.offers[14].caption, "60");
  EXPECT_EQ(t.offers.back().caption, "120");
  EXPECT_EQ(t.offers.back().button, 44);
  EXPECT_EQ(rate_bpm_offers(5, 3, 0).offers.back().caption, " 300");
}

TEST(RateLists, MsPicker) {
  EXPECT_EQ(rate_ms_offers(5, false).offers.size(), 51u);
  // The flag switches one list between rate and interval: position 16 reads 61 bpm or 987 ms, and
  // 60000 / 987 is about 60.8.
  EXPECT_EQ(rate_ms_offers(5, false).offers[16].caption, " 61");
  EXPECT_EQ(rate_ms_offers(5, true).offers[16].caption, "987");
  EXPECT_EQ(rate_ms_offers(12, true).offers.size(), 46u);
  EXPECT_EQ(rate_ms_offers(12, true).offers.front().caption, " 2000");
  EXPECT_EQ(rate_ms_offers(25, true).offers.front().caption, " 1875");
  EXPECT_EQ(rate_ms_offers(25, false).offers.back().caption, " 120");
  // Family 12 starts at 2000 ms, or 30 bpm, so index 45 is 30 + 2 * 45 = 120. Index 46 is past the
  // 46 entries and gives an empty result, as does family 2, which has no such list.
  EXPECT_EQ(*rate_ms_bpm(12, 45), 120);
  EXPECT_FALSE(rate_ms_bpm(12, 46));
  EXPECT_FALSE(rate_ms_bpm(2, 0));
}

TEST(RefractoryLists, ByGroup) {
  EXPECT_EQ(refr_offers(5).offers.front().caption, " 195");
  EXPECT_EQ(refr_offers(2).offers.back().caption, "438");
  EXPECT_EQ(refr_offers(12).offers.size(), 13u);
  EXPECT_EQ(refr_offers(12).offers.back().caption, "500");
  const auto r = refr_offers(25);
  // Steps of 15 from 200 fit all three checks: 200 + 15 = 215 and 200 + 20 * 15 = 500 at index 20.
  EXPECT_EQ(r.offers.size(), 21u);
  EXPECT_EQ(r.offers[1].caption, "215");
  EXPECT_EQ(r.offers.back().caption, "500");
}

TEST(UpperRateLists, StoredValues) {
  const auto d = urate_offers(5, 1);
  ASSERT_EQ(d.offers.size(), 39u);
  EXPECT_EQ(d.offers[24].caption, "96");
  // The stored code is not the position here: entry 24 stores 39. On family 6 with selector 5,
  // entry 39 stores 39.
  EXPECT_EQ(d.offers[24].stored, 39);
  EXPECT_EQ(urate_offers(6, 5).offers.size(), 51u);
  EXPECT_EQ(urate_offers(6, 5).offers[39].stored, 39);
  EXPECT_EQ(urate_offers(7, 6).offers.size(), 39u);
  const auto r = urate_offers(25, 7);
  EXPECT_EQ(r.offers[0].caption, "80");
  // The list starts at 80 but the code counts from a lower rate, so the first entry stores 24.
  // Selector 17 on the same family stores plain positions from 0.
  EXPECT_EQ(r.offers[0].stored, 24);
  EXPECT_EQ(urate_offers(25, 8).offers[0].stored, 24);
  EXPECT_EQ(urate_offers(25, 17).offers[0].stored, 0);
  EXPECT_EQ(urate_offers(12, 7).offers[50].caption, "180");
  const auto s = urate_offers(2, 1);
  EXPECT_EQ(s.offers[11].caption, "120");
  EXPECT_EQ(s.offers[11].stored, 11);
  EXPECT_EQ(captions(time_offers(23)), (std::vector<std::string>{"0", "15", "30", "45"}));
  EXPECT_EQ(time_offers(22).offers.size(), 24u);
  // One builder serves two settings: selector 28 lists electrode polarities and selector 27 the
  // upper rate behaviour.
  EXPECT_EQ(upper_mode_offers(28).offers[2].caption, "LVTip-RVRing");
  EXPECT_EQ(upper_mode_offers(27).offers[1].caption, "2:1 Block");
}

TEST(HysteresisLists, Conversions) {
  // The first argument is a percentage of the interval given second. The results are near the
  // plain percentage, not equal to it: 5 % of 1000 gives 51, not 50.
  const int single1000[] = {0, 51, 100, 150, 199};
  const int single1500[] = {0, 74, 150, 224, 300};
  // Dual chamber: what the implant holds, whole 15.625 ms steps of the basic interval.
  const int dual1000[] = {0, 47, 94, 156, 203};
  // 600 ms is 38.4 steps of 15.625. Ten percent is 3.84, rounded to 4 steps or 62.5 ms, and the
  // half goes to 62, not 63. Fifteen percent is 5.76, so 6 steps, 93.75 ms, shown as 94.
  const int dual600[] = {0, 31, 62, 94, 125};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(hyst_ms_single(5 * k, 1000), single1000[k]) << k;
    EXPECT_EQ(hyst_ms_single(5 * k, 1500), single1500[k]) << k;
    EXPECT_EQ(hyst_ms_dual(5 * k, 1000), dual1000[k]) << k;
    EXPECT_EQ(hyst_ms_dual(5 * k, 600), dual600[k]) << k;
  }
  const auto s = hyst_offers(2, false, 1000);
  // Five percentages are followed by the same five values in ms. Button 6 is therefore the twin of
  // button 1 and stores 1 as well.
  ASSERT_EQ(s.offers.size(), 10u);
  EXPECT_EQ(s.offers[2].caption, "10 %");
  EXPECT_EQ(s.offers[6].caption, " 51 ms");
  EXPECT_EQ(s.offers[6].stored, 1);
  // 20 % of 1003 ms is 12.8 steps, rounded to 13, and 13 * 15.625 is about 203.
  EXPECT_EQ(hyst_offers(5, false, 1003).offers[9].caption, " 203 ms");
  // The second argument chooses between the AV list in ms and the rate list in bpm.
  EXPECT_EQ(captions(hyst_offers(12, true, 0)).back(), " 70 ms");
  EXPECT_EQ(hyst_offers(12, false, 0).offers.size(), 16u);
  EXPECT_EQ(hyst_offers(12, false, 0).offers[15].caption, " 60 bpm");
  EXPECT_EQ(hyst_offers(25, false, 0).offers[20].caption, " 40 bpm");
  EXPECT_EQ(hyst_offers(25, false, 0).offers[0].caption, "OFF");
}

TEST(ModeLists, ButtonsAndRelabels) {
  // Button 3 is left out on this family, so from there on positions and buttons differ by one:
  // offers[6] below is button 7.
  EXPECT_EQ(buttons(mode_offers(5)), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(mode_offers(5).offers[6].caption, "ODO");
  const auto m8 = mode_offers(8);
  EXPECT_EQ(buttons(m8), (std::vector<int>{0, 1, 2, 3, 4, 9}));
  // Button 3 reads "ODO" on this family and "OVO" on family 12, so the caption depends on the
  // family as well as on the button.
  EXPECT_EQ(m8.offers[3].caption, "ODO");
  EXPECT_EQ(mode_offers(12).offers.size(), 26u);
  EXPECT_EQ(mode_offers(12).offers[3].caption, "OVO");
  // Button 25 follows directly after 7; its caption "OFF" is expected at the end of the list, not
  // at position 25.
  EXPECT_EQ(buttons(mode_offers(16)), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 25}));
  EXPECT_EQ(mode_offers(16).offers.back().caption, "OFF");
  EXPECT_EQ(mode_offers(27).offers.back().caption, "OOO");
  EXPECT_EQ(mode_offers(13).offers.size(), 15u);
  EXPECT_EQ(mode_offers(2).offers[7].caption, "OAO");
}

TEST(CountLists, BySelector) {
  EXPECT_EQ(count_offers(9, 11).offers.size(), 30u);
  EXPECT_EQ(count_offers(9, 12).offers.size(), 7u);
  EXPECT_EQ(count_offers(9, 13).offers.back().caption, "240");
  const auto slope = count_offers(25, 14);
  ASSERT_EQ(slope.offers.size(), 16u);
  // The slope codes of family 25 come in uneven steps. Four per position would give 40 here, but
  // 44 is stored, while family 12 stores the plain position.
  EXPECT_EQ(slope.offers[10].stored, 44);
  EXPECT_EQ(slope.offers[15].caption, "16");
  EXPECT_EQ(count_offers(12, 14).offers.size(), 15u);
  EXPECT_EQ(count_offers(12, 14).offers[14].stored, 14);
  EXPECT_EQ(count_offers(12, 16).offers.back().caption, "60");
  EXPECT_EQ(count_offers(12, 15).offers.back().caption, "10");
  EXPECT_EQ(captions(count_offers(28, 18)), (std::vector<std::string>{"4", "8", "16", "32"}));
  EXPECT_EQ(rate_drop_offers(9).offers.size(), 33u);
  EXPECT_EQ(rate_drop_offers(9).offers[17].caption, "115");
  EXPECT_EQ(rate_drop_offers(28).offers.size(), 31u);  // 142 and 144 bpm do not fit five bits
  EXPECT_EQ(blank_offers().offers[3].caption, "68");
}

}  // namespace
