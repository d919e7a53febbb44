#pragma once
// A PortIo that can be opened by name: what the interface search needs of the port.

#include <QString>

#include "link/port_io.h"

class LinkPort : public PortIo {
 public:
  // Opens the named port (a port open before is closed first); false when it cannot be opened.
  virtual bool open(const QString& port_name) = 0;
  virtual void close() = 0;
  // The last open failed because another program (another copy of this one) holds the port.
  virtual bool held_elsewhere() const { return false; }
};
