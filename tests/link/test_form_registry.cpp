/*
 * Checks the registry of open windows and the routine that closes the secondary ones. Each window
 * is registered under its name with a close callback; unload_all_forms calls the callbacks in the
 * order of unload_order, and the fixture records that order in closed.
 */
#include <gtest/gtest.h>

#include "link/form_registry.h"

struct FormRegistryTest : testing::Test {
  FormRegistry forms;
  QStringList closed;
  void open(const QString& name) {
    // The callback removes its own entry, so unload_all_forms has to cope with the registry
    // changing while it works through it.
    forms.loaded(name, [this, name] {
      closed << name;
      forms.unloaded(name);  // a window deregisters itself when it closes
    });
  }
};

TEST_F(FormRegistryTest, NamesCompareExactly) {
  open("Fthr");
  EXPECT_TRUE(is_form_loaded(forms, "Fthr"));
  EXPECT_FALSE(is_form_loaded(forms, "fthr"));
  EXPECT_FALSE(is_form_loaded(forms, "FTHR"));
  forms.unloaded("Fthr");
  EXPECT_FALSE(is_form_loaded(forms, "Fthr"));
  forms.unloaded("Fthr");  // twice is harmless
}

TEST_F(FormRegistryTest, UnloadAllClosesTheListedWindowsInTheFixedOrder) {
  // Fautosplash is opened fifth but closed first, and Fam is opened first but closed last: the
  // fixed order counts. The entry fthr survives because only Fthr is listed.
  for (const char* n : {"Fam", "frmMain", "fmsg", "Fstat_N", "Fautosplash", "Fbbord", "fthr", "Fthr"}) open(n);
  unload_all_forms(forms);
  EXPECT_EQ(closed, (QStringList{"Fautosplash", "Fbbord", "fmsg", "Fthr", "Fam"}));
  EXPECT_EQ(forms.names(), (QStringList{"frmMain", "Fstat_N", "fthr"}));
}

TEST_F(FormRegistryTest, WithOnlyTheMainWindowNothingHappens) {
  open("frmMain");
  unload_all_forms(forms);
  EXPECT_TRUE(closed.isEmpty());
  EXPECT_TRUE(is_form_loaded(forms, "frmMain"));
}

TEST_F(FormRegistryTest, AWindowThatDoesNotDeregisterIsStillForgotten) {
  forms.loaded("Fp", [this] { closed << "Fp"; });
  unload_all_forms(forms);
  EXPECT_EQ(closed, QStringList{"Fp"});
  EXPECT_FALSE(is_form_loaded(forms, "Fp"));
}

TEST(UnloadOrder, HasTheTwentyFourSecondaryWindows) {
  EXPECT_EQ(unload_order().size(), 24);
  EXPECT_EQ(unload_order().front(), "Fautosplash");
  EXPECT_EQ(unload_order().back(), "Fam");
  // removeDuplicates changes the list it is called on and returns how many entries it dropped, so
  // it runs on a copy.
  QStringList copy = unload_order();
  EXPECT_EQ(copy.removeDuplicates(), 0);
}
