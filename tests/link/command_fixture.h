#pragma once
// The GoogleTest fixture of the command tests: a scripted port and the recorders.

#include <gtest/gtest.h>

#include "command_recorders.h"
#include "fake_port.h"

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override { set_message_box(&box); }
  void TearDown() override { set_message_box(nullptr); }

  ProgramState st;
  FakePort port;
  RecordingEffects fx;
  RecordingLog log;
  QueueBox box;
  CommandContext ctx{st, port, fx, log};
};
