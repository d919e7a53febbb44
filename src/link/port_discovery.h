#pragma once
// Finding the programming interface's serial port: by the USB product description of the
// device, three descriptions tried in turn, unless PROGRAMMER_PORT names the port to use (the
// simulated interface, or a port the user names).

#include <QString>
#include <array>
#include <functional>
#include <vector>

struct PortEntry {
  QString port_name;    // empty when the device has no serial port
  QString description;  // USB product description
};

using PortLister = std::function<std::vector<PortEntry>()>;

inline constexpr std::array<const char*, 3> kInterfaceDescriptions = {
    "NOVUM PROGRAMMER", "Programming Interface", "PROGRAMMING INTERFACE"};

inline constexpr const char* kProgrammerPortVariable = "PROGRAMMER_PORT";

// The serial ports of this machine.
std::vector<PortEntry> system_ports();

// named_port when it is not empty; else the port of the first device whose description is the
// first description, then the second, then the third (a device without a port is passed over).
// Empty when none is found.
QString find_interface_port(const std::vector<PortEntry>& ports, const QString& named_port);

// find_interface_port over the lister's ports and the PROGRAMMER_PORT variable.
QString discover_interface_port(const PortLister& lister = system_ports);
