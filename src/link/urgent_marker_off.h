#pragma once
// Urgent comes first: while an urgent call switches the marker stream off on its way to the
// urgent set, a switch-off that fails asks nothing (no Retry or Cancel box the set would wait
// on). The error entry is written all the same and the channel counts as off. A switch-off that
// could not go out (the interface gone) leaves the lost link to the urgent call's own exit.

class UrgentMarkerOff {
 public:
  UrgentMarkerOff() { ++depth(); }
  ~UrgentMarkerOff() { --depth(); }
  UrgentMarkerOff(const UrgentMarkerOff&) = delete;
  UrgentMarkerOff& operator=(const UrgentMarkerOff&) = delete;

  static bool active() { return depth() > 0; }

 private:
  static int& depth() {
    static int n = 0;
    return n;
  }
};
