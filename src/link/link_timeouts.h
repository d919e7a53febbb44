#pragma once
// Bounds of the waits of the link and the commands, in one place. The interface streams a pair
// about every 100 ms, so each bound is many stream periods long.

inline constexpr int kFirstStreamWaitMs = 1000;  // stream seen after the port opens
inline constexpr int kHandshakeWaitMs = 2000;    // each step of the interface handshake
inline constexpr int kReplyWaitMs = 2000;        // most implant and interface commands
inline constexpr int kInterrogationWaitMs = 5000;
// Urgent programming first asks which implant is under the wand: a short wait, so that an
// interface that does not answer it delays the urgent set little.
inline constexpr int kUrgentIdentifyWaitMs = 1000;
inline constexpr int kBillboardWaitMs = 3000;    // a wait for the billboard to close
inline constexpr int kWatchdogCommandMs = 10000; // watchdog after a search or a command
