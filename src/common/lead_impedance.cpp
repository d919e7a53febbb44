/*
 * Turns a raw reading into ohms, clamping before and after the logarithm.
 */
#include "common/lead_impedance.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"

int lead_imp_ohms(int raw) {
  int y = 2 * raw - 150;
  if (y <= 0) y = 40;
  // At y = 190 the logarithm would be zero.
  if (y > 189) y = 189;
  const long long ohms = -num::Int(180.0 / std::log(double(y) / 190.0));
  return int(std::min<long long>(ohms, 2000));
}
