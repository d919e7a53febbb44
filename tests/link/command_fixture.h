#pragma once
// The GoogleTest fixture of the command tests: a scripted port and the recorders.

#include <gtest/gtest.h>

#include "command_recorders.h"
#include "fake_port.h"
#include "models/nominal_sets.h"

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box.gate = &st;
    port.gate = &st;
    set_message_box(&box);
  }
  void TearDown() override { set_message_box(nullptr); }

  // An implant of the menu entry's family with its serial number, as after its interrogation.
  void implant(int menu_idx, int serial = 0x1234) {
    ASSERT_TRUE(apply_menu_nominal(st, menu_idx));
    st.sn_hi = serial >> 8;
    st.sn_lo = serial & 0xFF;
    st.serial_no = serial;
  }

  ProgramState st;
  FakePort port;
  RecordingEffects fx;
  RecordingLog log;
  QueueBox box;
  CommandContext ctx{st, port, fx, log};
};
