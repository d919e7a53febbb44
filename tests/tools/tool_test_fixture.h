#pragma once
// A tool command under test: a scripted message box for the run, and a fake port, effects and
// command log to drive and read.

#include <gtest/gtest.h>

#include "common/message_box.h"
#include "fake_tools.h"

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override { set_message_box(&box); }
  void TearDown() override { set_message_box(nullptr); }
  ScriptedMessageBox box;
  fake::Port port;
  fake::Effects fx;
  fake::Log log;
};
