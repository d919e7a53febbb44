/*
 * Drives tbmark_click, which switches the implant's marker mode, against a scripted port, message
 * box and log. The click looks at st.marker_on, sends request 17 to switch on or 24 to switch off,
 * and waits for the reply. The state, the button and the log entry follow from that reply, or from
 * the answer to a box when it was bad or missing. Tests therefore queue port replies and box
 * answers before the click. Some clicks end before anything is sent: an unsuitable mode or an
 * implant that is not identified.
 */
#include <gtest/gtest.h>

#include "../link/fake_link_port.h"
#include "../link/recording_effects.h"
#include "common/message_box.h"
#include "ecg/ecg_records.h"
#include "ecg/marker_toggle.h"
#include "ecg_fakes.h"

namespace {

using fake::accepted;
using fake::refused;

struct Fixture : testing::Test {
  Fixture() : files(st.serial_no) {
    set_message_box(&box);
    // Family 12 takes the long switch-on request with family byte 4. The serial bytes 0x12 and
    // 0x34 make 0x1234 = 4660, the number the box texts quote.
    st.model_code = 12;
    st.model_id_var = 0x2A;
    st.sn_hi = 0x12;
    st.sn_lo = 0x34;
    st.serial_no = 0x1234;
    st.pm.mode_idx = 0;
    port.open("sim");
    port.set_receive_threshold(46);
  }
  // The message box is set globally and this one dies with the fixture, so the pointer has to be
  // withdrawn or the next test would ask a destroyed object.
  ~Fixture() override { set_message_box(nullptr); }

  MarkerToggleResult toggle() { return tbmark_click(st, port, log, fx, files); }
  // Brings the marker back to off between the cases of a loop. A failed ASSERT leaves this helper
  // only, not the test that called it.
  void toggle_off() {
    port.answers[24] = {accepted(24)};
    toggle();
    ASSERT_FALSE(st.marker_on);
  }

  // Must stay above files, which is constructed from st.serial_no; members are built in the order
  // of their declaration.
  ProgramState st;
  fake::FakeLinkPort port;
  RecordingLog log;
  RecordingMarkerEffects fx;
  ScriptedMessageBox box;
  TempFiles files;
};

// Expected data of the long switch-on request, 24 bytes. Counted from 0, the id is at 5, the
// serial bytes are at 6 and 7 and the family byte is at 18; the rest is the same for each family
// that uses this form.
std::vector<std::uint8_t> on_data(int family_byte, int id, int hi, int lo) {
  return {39,
          3,
          3,
          5,
          3,
          std::uint8_t(id),
          std::uint8_t(hi),
          std::uint8_t(lo),
          1,
          1,
          1,
          244,
          60,
          7,
          0,
          10,
          40,
          8,
          std::uint8_t(family_byte),
          9,
          1,
          137,
          6,
          17};
}

TEST(MarkerRequests, FamilyGroups) {
  ProgramState st;
  st.model_id_var = 7;
  st.sn_hi = 1;
  st.sn_lo = 2;
  for (int family : {12, 16, 19, 21, 24, 28}) {
    st.model_code = family;
    EXPECT_EQ(marker_on_request_data(st), on_data(4, 7, 1, 2)) << family;
  }
  for (int family : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
    st.model_code = family;
    EXPECT_EQ(marker_on_request_data(st), on_data(3, 7, 1, 2)) << family;
  }
  // These families get a shorter request of 15 bytes. Its first eight, id and serial number
  // included, match the long form, and it has no family byte.
  for (int family : {13, 25, 27, 29, 30}) {
    st.model_code = family;
    EXPECT_EQ(marker_on_request_data(st),
              (std::vector<std::uint8_t>{39, 3, 3, 5, 3, 7, 1, 2, 40, 16, 60, 2, 1, 6, 9}))
        << family;
  }
  // Switching off takes no state, so the request is the same whatever the implant. Comparing whole
  // frames also pins the request code to 24.
  EXPECT_EQ(build_frame(kMarkerOffCode, marker_off_request_data()),
            build_frame(24, std::vector<std::uint8_t>{12, 0, 0}));
}

TEST_F(Fixture, OffModeRefusesAndChangesNothing) {
  st.pm.mode_idx = 25;
  // A recording is running, to show that the refusal comes before the toggle touches anything, the
  // recording included.
  st.ecg_rec_on = true;
  EXPECT_EQ(toggle(), MarkerToggleResult::Refused);
  ASSERT_EQ(box.asked.size(), 1u);
  EXPECT_EQ(box.asked[0].text, " This Operation can not be performed in current mode");
  EXPECT_EQ(box.asked[0].button2, "");
  EXPECT_TRUE(port.written.empty());
  EXPECT_FALSE(st.marker_on);
  EXPECT_TRUE(st.ecg_rec_on);
  EXPECT_EQ(port.receive_threshold(), 46);
  // Still -1, while a toggle that gets as far as the link leaves 10000 here.
  EXPECT_EQ(fx.watchdog_ms, -1);
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(Fixture, SwitchOnAcceptedThenOff) {
  port.answers[17] = {accepted(17)};
  port.answers[24] = {accepted(24)};
  // A leftover interval from before; switching on has to clear it to "0" so that no old value
  // passes for a fresh one.
  st.atrial_interval_text = "500";
  EXPECT_EQ(toggle(), MarkerToggleResult::Done);
  ASSERT_EQ(port.written.size(), 1u);
  EXPECT_EQ(port.written[0], build_frame(17, on_data(4, 0x2A, 0x12, 0x34)));
  EXPECT_TRUE(st.marker_on);
  EXPECT_TRUE(fx.marker_button);
  EXPECT_EQ(st.ecg_rec_no, 2);  // empty marker log
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Marker On OK");
  EXPECT_EQ(log.entries[0].kind, 0);
  EXPECT_FALSE(log.entries[0].error);
  EXPECT_EQ(st.atrial_interval_text.toStdString(), "0");
  EXPECT_EQ(port.receive_threshold(), 46);
  EXPECT_EQ(fx.watchdog_ms, 10000);
  EXPECT_LE(port.waited_ms, 100);  // the wait ends on the reply

  EXPECT_EQ(toggle(), MarkerToggleResult::Done);
  EXPECT_EQ(port.codes(), (std::vector<int>{17, 24}));
  EXPECT_FALSE(st.marker_on);
  EXPECT_FALSE(fx.marker_button);
  EXPECT_EQ(log.entries.back().text, "Marker Off OK");
}

TEST_F(Fixture, PlusFamiliesLogKindFive) {
  // Family 21 logs as a plus entry of kind 5, whereas family 12 in the test above logs kind 0.
  st.model_code = 21;
  port.answers[17] = {accepted(17)};
  toggle();
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_TRUE(log.entries[0].plus);
  EXPECT_EQ(log.entries[0].kind, 5);
}

// With five records in the log the count goes on at 6, so the new markers do not land on the
// earlier ones.
TEST_F(Fixture, SwitchOnNumbersPastExistingRecords) {
  MarkerLogRecord r;
  for (int n = 1; n <= 5; ++n)
    ASSERT_TRUE(record_file::write_record(files.path_for(".mex"), n, 45, r.bytes()));
  port.answers[17] = {accepted(17)};
  toggle();
  EXPECT_EQ(st.ecg_rec_no, 6);
}

// Even a refusal ends with the marker off in the program, and it is logged like an acceptance,
// without a box to retry.
TEST_F(Fixture, RefusedSwitchOffIsLoggedAsOff) {
  st.marker_on = true;
  port.answers[24] = {refused(24, 0x21)};
  toggle();
  EXPECT_FALSE(st.marker_on);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "Marker Off OK");
  EXPECT_FALSE(log.entries[0].error);
}

// A switch-on that did not end in its acceptance, answered Retry (or Yes to interrogating):
// the same switch-on request goes out again, and its acceptance is what the log says.
TEST_F(Fixture, RetryRepeatsTheRefusedSwitchOn) {
  struct Case {
    const char* name;
    // An empty reply stands for silence. The acceptances of 4 and 24 are sound frames that answer
    // some other request, and must not count as the acceptance of 17.
    std::vector<fake::Bytes> first;  // the answer to the first switch-on request
    const char* box;                 // the box answered with its first button
    std::vector<std::string> logged;
  };
  const std::vector<Case> cases = {
      {"refused", {refused(17, 0x21)}, "Marker Mode Error", {"Marker Mode Error", "Marker On OK"}},
      {"not interrogated", {refused(17, 'O')},
       "The pacemaker under the wand did not take the request for the one shown (serial number 4660)",
       {"Marker On OK"}},
      {"no answer", {fake::Bytes{}}, "Marker Mode Error", {"Marker Mode Error", "Marker On OK"}},
      {"another request's acceptance", {accepted(4)}, "Marker Mode Error",
       {"Marker Mode Error", "Marker On OK"}},
      {"a switch-off's acceptance", {accepted(24)}, "Marker Mode Error",
       {"Marker Mode Error", "Marker On OK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    st.marker_on = false;
    port.written.clear();
    log.entries.clear();
    box.asked.clear();
    fx.calls.clear();
    // Assigned, not appended, so that no reply is left from the case before. The acceptance queued
    // behind it is for the repeated request.
    port.answers[17] = c.first;
    port.answers[17].push_back(accepted(17));
    box.answers = {1};
    box.when_empty = 2;  // any further box: Cancel, so a wrong request ends the toggle
    EXPECT_EQ(toggle(), MarkerToggleResult::Done);
    const std::vector<std::uint8_t> on = build_frame(17, on_data(4, 0x2A, 0x12, 0x34));
    // Exactly two equal frames: the retry must neither turn into a switch-off nor send a third
    // request.
    EXPECT_EQ(port.written, (std::vector<std::vector<std::uint8_t>>{on, on}));
    ASSERT_GE(box.asked.size(), 1u);
    // Only the beginning is compared, as the box may say more after it.
    EXPECT_EQ(box.asked[0].text.substr(0, std::string(c.box).size()), c.box);
    std::vector<std::string> logged;
    for (const auto& e : log.entries) logged.push_back(e.text);
    EXPECT_EQ(logged, c.logged);
    EXPECT_TRUE(st.marker_on);
    EXPECT_TRUE(fx.marker_button);
    if (std::string(c.name) == "not interrogated") {
      EXPECT_NE(std::find(fx.calls.begin(), fx.calls.end(), "interrogate"), fx.calls.end());
    }
    toggle_off();
  }
}

// Retry after a lost answer to a switch-off repeats the switch-off.
TEST_F(Fixture, RetryRepeatsTheLostSwitchOff) {
  st.marker_on = true;
  // The first switch-off meets silence and the repeated one is accepted.
  port.answers[24] = {fake::Bytes{}, accepted(24)};
  box.answers = {1};
  box.when_empty = 2;
  toggle();
  EXPECT_EQ(port.codes(), (std::vector<int>{24, 24}));
  EXPECT_EQ(log.entries.back().text, "Marker Off OK");
  EXPECT_FALSE(st.marker_on);
}

TEST_F(Fixture, NotIdentifiedRefusalAsksToInterrogate) {
  // The refusal code decides the path: 'O' leads to the question about interrogating and leaves
  // the log empty, while 0x21 is logged as a Marker Mode Error.
  port.answers[17] = {refused(17, 'O')};
  box.answers = {2};  // No
  toggle();
  ASSERT_EQ(box.asked.size(), 1u);
  // Refused as addressed to another implant: the one under the wand is not the one shown.
  EXPECT_EQ(box.asked[0].text,
            "The pacemaker under the wand did not take the request for the one shown (serial number "
            "4660): it may be another pacemaker.\nPacemaker is not Interrogated, Interrogate?");
  EXPECT_TRUE(log.entries.empty());
  EXPECT_FALSE(st.marker_on);
  EXPECT_FALSE(fx.marker_button);
}

TEST_F(Fixture, NoReplyOrDamagedReplyIsAModeErrorAfterABoundedWait) {
  // 0: no reply; 1: its CRC spoiled; 2: an acceptance without the echo that names the request.
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    const bool damaged = kind == 1;
    st.marker_on = false;
    log.entries.clear();
    box.asked.clear();
    port.waited_ms = 0;
    // Removes what an earlier pass queued, so that the pass without a reply really has none.
    port.answers.erase(17);
    if (damaged) {
      fake::Bytes bad = accepted(17);
      // One bit is flipped in the byte before the last, so the frame keeps its length and its end
      // and fails on the CRC alone.
      bad[bad.size() - 2] ^= 0x01;  // CRC byte spoiled
      port.answers[17] = {bad};
    } else if (kind == 2) {
      port.answers[17] = {fake::wire(4, {})};
    }
    box.answers = {2};  // Cancel
    toggle();
    EXPECT_FALSE(st.marker_on);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, "Marker Mode Error");
    EXPECT_TRUE(log.entries[0].error);
    EXPECT_LE(port.waited_ms, 2000);
    // A damaged reply is still a reply and ends the wait early; silence may use up the 2000 ms.
    if (damaged) { EXPECT_LE(port.waited_ms, 100); }
    EXPECT_EQ(fx.watchdog_ms, 10000);
  }
}

TEST_F(Fixture, UnknownImplantStopsRecordingThenAsks) {
  // Serial bytes 255 and 255, together 65535, count as no identified implant.
  st.sn_hi = st.sn_lo = 255;
  st.serial_no = 65535;
  st.ecg_rec_on = true;
  st.ecg_rec_implant = ImplantIdentity{28, 28, 77};  // the implant the recording records
  box.answers = {1};
  toggle();
  EXPECT_FALSE(st.ecg_rec_on);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].text, "ECG Recording OFF");
  // The closing entry goes to implant 77, which the recording belongs to, and not to the serial
  // number 65535 now in the state.
  EXPECT_EQ(log.entries[0].filed_for, (ImplantIdentity{28, 28, 77}));
  EXPECT_EQ(box.asked.back().text, "Pacemaker is not Interrogated, Interrogate?");
  EXPECT_EQ(fx.calls.back(), "billboard closing");
  EXPECT_NE(std::find(fx.calls.begin(), fx.calls.end(), "interrogate"), fx.calls.end());
  EXPECT_FALSE(st.marker_on);
  // Answering Yes starts the interrogation, but this click sends no switch-on request afterwards;
  // the marker stays off.
  EXPECT_TRUE(port.written.empty());
}

TEST_F(Fixture, WriteFailureLosesTheLink) {
  // The write itself fails, so there is no reply to wait for. The result is LinkLost, and flag and
  // button stay off.
  port.failing_writes = {17};
  EXPECT_EQ(toggle(), MarkerToggleResult::LinkLost);
  EXPECT_FALSE(st.marker_on);
  EXPECT_FALSE(fx.marker_button);
}

}  // namespace
