#include <gtest/gtest.h>

#include "mainwin/core/lock_keys.h"

// Each panel names its key only while that lock is on; an unreadable keyboard leaves both blank.
TEST(LockKeys, PanelTexts) {
  struct Case {
    std::optional<LockKeys> keys;
    const char* caps;
    const char* num;
  };
  const Case cases[] = {
      {std::nullopt, "", ""},
      {LockKeys{false, false}, "", ""},
      {LockKeys{true, false}, "CAPS", ""},
      {LockKeys{false, true}, "", "NUM"},
      {LockKeys{true, true}, "CAPS", "NUM"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(caps_lock_text(c.keys), QString::fromLatin1(c.caps));
    EXPECT_EQ(num_lock_text(c.keys), QString::fromLatin1(c.num));
  }
}
