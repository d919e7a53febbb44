// What an urgent set leaves running that the program owes an end for, from the interface's log
// as the simulator writes it: judged at once while the link holds; with the interface gone after
// the set, only once the program is back in touch with it (the device back, opened again by the
// program, its link shown), and then still strictly.
#include <gtest/gtest.h>

#include <string>

#include "sim_facts.h"
#include "urgent_after_link.h"

namespace run_on_unended_cases {

const std::string kStart = "08:00:00.000 device /dev/pts/7, family 30 model_id 30 serial 1234 image 5A D0\n"
                           "08:00:00.500 a client opened the device\n";
const std::string kTest = "08:00:01.000 rx 1B 36 27 03 : threshold test started with 11 bytes\n";
const std::string kPacing = "08:00:01.000 rx 19 03 1E : temporary pacing on at 100 ppm\n";
const std::string kKey = "08:00:02.000 event 08 02 4B 10 (after the next stream pair)\n"
                         "08:00:02.000 control: urgent-key\n";
const std::string kKeyUnheard = "08:00:02.000 event 08 02 4B 10 not sent: no client has the device open\n"
                                "08:00:02.000 control: urgent-key\n";
const std::string kAsked = "08:00:03.000 rx 02 01 00 : identification\n";
const std::string kGone = "08:00:04.000 device closed: the interface is gone\n08:00:04.000 control: vanish\n";
const std::string kBack = "08:00:05.000 device /dev/pts/7 is back, family 30 model_id 30 serial 1234 image 5A D0\n"
                          "08:00:05.000 control: reappear\n";
const std::string kOpened = "08:00:06.000 a client opened the device\n";
const std::string kEnd = "08:00:07.000 rx 06 03 0D 10 00 77 06 : threshold test ended\n";
const std::string kEndRefused = "08:00:07.000 rx 06 03 0D 10 00 77 06 : refused on request\n";
const std::string kPacingEnd = "08:00:07.000 rx 1A 01 00 : temporary pacing ended\n";

struct Case {
  const char* name;
  std::string log;  // after the start
  bool link_shown;
  bool test_unended, pacing_unended;
};

TEST(ExplorerRunOnUnended, AnEndIsOwedOnceTheProgramIsBackInTouch) {
  const Case cases[] = {
      // The link holds: judged at once.
      {"the key over the test, no end", kTest + kKey + kAsked, true, true, false},
      {"the key over pacing, no end", kPacing + kKey + kAsked, true, false, true},
      {"the key over the test, its end sent", kTest + kKey + kAsked + kEnd, true, false, false},
      {"the key over the test, its end refused", kTest + kKey + kAsked + kEndRefused, true, false, false},
      {"the key over pacing, its end sent", kPacing + kKey + kAsked + kPacingEnd, true, false, false},
      {"the key unheard (no client)", kTest + kKeyUnheard, true, false, false},
      {"the test started after the key", kKey + kAsked + kTest, true, false, false},
      // Gone on the question after the key: nothing could be sent while gone.
      {"gone after the key", kTest + kKey + kAsked + kGone, false, false, false},
      {"back, not yet opened", kTest + kKey + kAsked + kGone + kBack, false, false, false},
      {"back and opened, the link not yet shown", kTest + kKey + kAsked + kGone + kBack + kOpened, false, false,
       false},
      {"pacing, gone after the key", kPacing + kKey + kAsked + kGone, false, false, false},
      // Back in touch: the end is owed, strictly.
      {"back in touch, no end", kTest + kKey + kAsked + kGone + kBack + kOpened, true, true, false},
      {"pacing, back in touch, no end", kPacing + kKey + kAsked + kGone + kBack + kOpened, true, false, true},
      {"back in touch, the end sent", kTest + kKey + kAsked + kGone + kBack + kOpened + kEnd, true, false, false},
      // The device went before the program asked anything after the key: not shown heard.
      {"gone before anything was asked", kTest + kKey + kGone + kBack + kOpened, true, false, false},
      // Gone and back before the key: judged at once as with no loss.
      {"gone and back before the key", kTest + kGone + kBack + kOpened + kKey + kAsked, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    explorer::SimFacts f;
    f.take(kStart + c.log);
    const explorer::RunOnUnended left = explorer::run_on_unended(f, c.link_shown);
    EXPECT_EQ(left.test, c.test_unended);
    EXPECT_EQ(left.pacing, c.pacing_unended);
  }
}

}  // namespace run_on_unended_cases
