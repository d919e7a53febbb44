#pragma once
// The interface's port and the ECG gain it reports.

#include <QString>

struct PortState {
  // The interface's serial port (a port name or device path); empty while no port is open.
  QString com_port;
  // How many searches have found the interface: a command that met a lost link learns whether
  // the link-lost exit's Retry brought it back.
  int interface_found = 0;

  // The gain the interface reported in its last gain reply (0 at start), as the gain label shows.
  int ecg_gain = 0;
  // Beat-detection level of the heart-rate display: 20, 50 or 80 after a gain reply of 0, 1, 2.
  int ecg_scale = 20;
  // The detection-level slider's position after its last click; 0 after each gain reply.
  int level_slider_pos = 0;
};
