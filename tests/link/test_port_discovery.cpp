// Which port the interface search opens: the three USB descriptions in turn, or the port named
// by PROGRAMMER_PORT.
#include "link/port_discovery.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Case {
  const char* name;
  std::vector<PortEntry> ports;
  QString named;
  // Empty when no port is to be found.
  QString expected;
};

}  // namespace

// The order of the descriptions outranks the order of the devices: ttyUSB0 with "PROGRAMMING
// INTERFACE" loses to ttyUSB1 with "Programming Interface", though it is listed first. A non-empty
// name skips the matching altogether.
TEST(PortDiscovery, DescriptionsInTurnAndTheNamedPort) {
  const std::vector<PortEntry> usual = {{"ttyS0", ""}, {"ttyUSB3", "NOVUM PROGRAMMER"}};
  const Case cases[] = {
      {"first description", usual, "", "ttyUSB3"},
      {"only the third matches",
       {{"ttyS0", ""}, {"ttyUSB0", "FT232R USB UART"}, {"ttyUSB1", "PROGRAMMING INTERFACE"}},
       "",
       "ttyUSB1"},
      {"an earlier description wins over list order",
       {{"ttyUSB0", "PROGRAMMING INTERFACE"}, {"ttyUSB1", "Programming Interface"}},
       "",
       "ttyUSB1"},
      {"a device without a port is passed over",
       {{"", "NOVUM PROGRAMMER"}, {"ttyUSB2", "PROGRAMMING INTERFACE"}},
       "",
       "ttyUSB2"},
      {"case and blanks must match exactly",
       {{"ttyUSB0", "Novum Programmer"}, {"ttyUSB1", "PROGRAMMING INTERFACE "},
        {"ttyUSB2", "programming interface"}},
       "",
       ""},
      {"nothing attached", {}, "", ""},
      {"the named port is used instead", usual, "/dev/pts/7", "/dev/pts/7"},
      {"the named port even when no device matches", {}, "/dev/pts/7", "/dev/pts/7"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find_interface_port(c.ports, c.named), c.expected) << c.name;
}

// The environment belongs to the whole process, so the variable is cleared first, in case the
// shell set it, and again at the end so that later tests don't inherit it.
TEST(PortDiscovery, ProgrammerPortVariableOverridesTheList) {
  // Passing the list in keeps the result independent of the devices attached to the machine.
  const PortLister lister = [] {
    return std::vector<PortEntry>{{"ttyUSB0", "Programming Interface"}};
  };
  ::unsetenv(kProgrammerPortVariable);
  EXPECT_EQ(discover_interface_port(lister), "ttyUSB0");
  ::setenv(kProgrammerPortVariable, "", 1);
  EXPECT_EQ(discover_interface_port(lister), "ttyUSB0") << "an empty variable names nothing";
  ::setenv(kProgrammerPortVariable, "/dev/pts/9", 1);
  // The named port wins although it isn't in the list and ttyUSB0 matches a description.
  EXPECT_EQ(discover_interface_port(lister), "/dev/pts/9");
  ::unsetenv(kProgrammerPortVariable);
}
