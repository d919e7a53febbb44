/*
 * Builds the impedance request and turns raw reply bytes into ohms. The group found from the model
 * code settles both the tail of the request and the conversion the command applies to the reply.
 * The conversions steer around byte values at which a logarithm or division would break down, and
 * the left-out tests tell the command which lead of a dual-chamber reply to drop.
 */
#include "tools/impedance_values.h"

#include <cmath>
#include <cstdlib>

#include "common/families.h"
#include "common/numbers.h"
#include "models/codec_fixed_tables.h"

namespace tools {

namespace {
constexpr std::uint8_t kImpedanceCode = 100;
constexpr std::uint8_t kAtrial = 138, kVentricular = 137, kLeftVentricular = 136;

int floor_int(double x) { return int(num::Int(x)); }
}  // namespace

ImpGroup impedance_group(int c) {
  if (is_plus_family(c)) return ImpGroup::Plus;
  if (is_single_rr_family(c)) return ImpGroup::RateSingle;
  if (is_id6_dual_family(c)) return ImpGroup::TableDual;
  if (is_old_two_chamber_family(c)) return ImpGroup::FormulaDual;
  return ImpGroup::Single;
}

bool is_atrial_mode(int m) { return (m >= 4 && m <= 7) || (m >= 22 && m <= 24); }
// Indexes in neither class, such as 8 or 10, are measured on both atrium and ventricle.
bool is_ventricular_mode(int m) {
  return (m >= 0 && m <= 3) || (m >= 19 && m <= 21) || m == 9 || m == 15;
}

// Each tail ends with its channel count, which on_impedance_clicked reads back to check the length
// of the reply block.
std::vector<std::uint8_t> impedance_request(const ModelState& st) {
  std::vector<std::uint8_t> b = {kImpedanceCode,
                                 0,
                                 39,
                                 3,
                                 3,
                                 5,
                                 3,
                                 std::uint8_t(st.model_id_var),
                                 std::uint8_t(st.sn_hi),
                                 std::uint8_t(st.sn_lo),
                                 1,
                                 1,
                                 1,
                                 244};
  const int c = st.model_code;
  switch (impedance_group(c)) {
    case ImpGroup::Plus: {
      // The leads of the mode the implant paces in, whatever is chosen and not yet programmed.
      const int m = st.pm.mode_idx;
      const bool biv = st.pm.biv_on == -1;
      auto channel = [&](std::uint8_t ch) { b.insert(b.end(), {ch, 13, 16, ch, 13, 16}); };
      int n = 0;
      if (is_atrial_mode(m)) {
        channel(is_plus_single_family(c) ? kVentricular : kAtrial);
        n = 1;
      } else if (is_ventricular_mode(m)) {
        channel(kVentricular);
        n = 1;
        if (biv) channel(kLeftVentricular), n = 2;
      } else {
        channel(kAtrial);
        channel(kVentricular);
        n = 2;
        if (biv) channel(kLeftVentricular), n = 3;
      }
      b.insert(b.end(), {83, 2, std::uint8_t(n)});
      break;
    }
    case ImpGroup::RateSingle:
      b.insert(b.end(),
               {170, 3, 1, 5, 1, 6, 1, 1, 1, 244, 54, 13, 16, 138, 13, 16, 138, 13, 16, 83, 2, 2});
      break;
    default: {
      const bool two = is_old_two_chamber_family(c);
      b.insert(b.end(),
               {170, 3, 1, 5, 1, 6, 16, 54, 9, 0, 163, 16, 83, 2, std::uint8_t(two ? 2 : 1)});
      break;
    }
  }
  // Set last, since it counts everything after the first two bytes: three plus channels make 14 +
  // 18 + 3 = 35 bytes, so 33.
  b[1] = std::uint8_t(b.size() - 2);
  return b;
}

int one_byte_ohms(int x, int model_code) {
  if (is_single_m_family(model_code)) {
    double s = 2.8 * x / 255.0;
    s = s * s;
    // Uncapped, the divisor would pass through zero and turn negative; at 5.8 the result is about
    // 29560 ohms. A byte of 128 gives 324.
    if (s > 5.8) s = 5.8;
    return floor_int(3000.0 / (5.9 - s) - 440.0);
  }
  // A byte of 246 would divide by zero. At 245 the result is 57121, well into the high case; 200
  // gives 818.
  if (x >= 246) x = 245;
  return floor_int(double(x - 6) * double(x - 6) / double(246 - x));
}

int rate_single_ohms(int x) {
  if (x == 0) return 50;
  // A byte of 121 uses 255 and gives about 343 ohms; 200 uses 242 and gives about 1343.
  const double k = x >= 192 ? 242.0 : (x >= 170 ? 250.0 : 255.0);
  const double l = std::log(x / k);
  // The curve rises without bound as the byte nears 242; a byte of 242 or more lies beyond it:
  // an open lead, never a low impedance.
  if (l >= 0.0) return kOpenLead;
  return -floor_int((1.0 / l) * 256.0);
}

// Both limits are exclusive: 51 becomes 451 and 299 becomes 699, while 50 and 300 pass unchanged.
int raise_rule(int z) { return (z > 50 && z < 300) ? z + 400 : z; }

int formula_dual_ohms(int x, int c, bool atrial, int amp35_a_on, int amp35_v_on) {
  if (x == 0) x = 1;
  if (is_dual_crt_family(c)) {
    const double ref = atrial ? 233.0 : 238.0;
    // A byte equal to ref would make the logarithm zero and divide by it; an atrial 233 is taken
    // as 234.
    if (x == int(ref)) x = int(ref) + 1;
    const double k = atrial ? 14.0 : 15.0;
    return raise_rule(floor_int(1000.0 / (k * std::fabs(std::log(x / ref)))));
  }
  if (is_dual_rr_family(c)) return -floor_int(1.0 / std::log(x / 256.0) * (atrial ? 191.0 : 202.0));
  // 7 and 8 (8 measures only the ventricle)
  int z = raise_rule(-floor_int(0.4 / std::log(x / 256.0) * (atrial ? 140.0 : 200.0)));
  // Subtracted after the raise rule: 350 becomes 225 and stays there, where the other order would
  // lift it to 625.
  if (atrial && amp35_a_on == 1) z -= 125;
  if (!atrial && amp35_v_on == 1) z -= 150;
  return z;
}

int table_dual_ohms(int x) {
  // Only 1 to 60 index the table; above that, 1550 puts the lead in the high case.
  int z = x < 1 ? 240 : (x > 60 ? 1550 : fixed::imp_ohm_tbl[std::size_t(x)]);
  return raise_rule(z);
}

bool dual_atrial_left_out(const ModelState& st) {
  const int c = st.model_code;
  if (is_dual_rr_family(c)) {
    const int b = st.param_buf[19];
    const bool bit5 = b & 32, bit6 = b & 64;
    return (bit5 && (b == 120 || b == 248)) || (!bit5 && bit6);
  }
  if (is_vdd_family(c) && has_35v_output(c)) return true;  // 8 measures only the ventricle
  // The mask keeps the low six bits, so a byte of 80 counts as mode 16.
  const int mode = st.param_buf[24] & 63;
  return mode == 16 || mode == 20 || mode == 24 || mode == 33;
}

bool dual_ventricular_left_out(const ModelState& st) {
  const int c = st.model_code;
  // Bits 5 and 6 must both be clear, while the atrial test needs one of them set, so this family
  // never drops both leads.
  if (is_dual_rr_family(c)) return (st.param_buf[19] & (32 | 64)) == 0;
  const int mode = st.param_buf[24] & 63;
  return mode == 0 || mode == 4 || mode == 8;
}

}  // namespace tools
