/*
 * Reduces a list of serial ports to one port name by exact, case-sensitive description match.
 */
#include "link/port_discovery.h"

#include <QSerialPortInfo>
#include <QtGlobal>

std::vector<PortEntry> system_ports() {
  std::vector<PortEntry> out;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    out.push_back({info.portName(), info.description()});
  return out;
}

QString find_interface_port(const std::vector<PortEntry>& ports, const QString& named_port) {
  if (!named_port.isEmpty()) return named_port;
  // Descriptions are the outer loop, so a port listed last with the first description beats one
  // listed first with the second.
  for (const char* wanted : kInterfaceDescriptions) {
    const QString description = QString::fromLatin1(wanted);
    for (const PortEntry& p : ports)
      if (p.description == description && !p.port_name.isEmpty()) return p.port_name;
  }
  return {};
}

QString discover_interface_port(const PortLister& lister) {
  const QString named = qEnvironmentVariable(kProgrammerPortVariable);
  if (!named.isEmpty()) return named;
  // Calling an empty std::function would throw, so an empty lister counts as no ports.
  return find_interface_port(lister ? lister() : std::vector<PortEntry>{}, {});
}
