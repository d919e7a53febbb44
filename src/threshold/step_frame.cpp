/*
 * Builds the next threshold-test request in tx_buf and hands it to complete_request_frame. crcheck
 * picks the form: the dual group goes through build_programming, a test not yet running gets the
 * long opening frame with the parameter image from param_buf, and a running one gets a short frame
 * with one register and its value. The single RR group reads that value from param_buf, the other
 * follow-ups take it from the working set in par, so both must be current before the call. Errors
 * leave through failed, which empties tx_str.
 */
#include "threshold/step_frame.h"

#include <optional>
#include <vector>

#include "common/families.h"
#include "link/implant_requests.h"
#include "link/link_crc.h"
#include "models/field_labels.h"
#include "pickers/value_lists.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The error exit of the forms. tx_buf may be partly written by then, so the empty tx_str is what
// tells that there is nothing to send.
StepFrameResult failed(LinkState& st, std::string what) {
  st.tx_str.clear();
  return {false, std::move(what)};
}

StepFrameResult complete(LinkState& st) {
  if (!complete_request_frame(st)) return failed(st, "frame too long");
  return {true, {}};
}

// Tested before a cast to uint8_t, which would otherwise turn 256 into 0 without notice.
bool is_byte(int v) { return v >= 0 && v <= 255; }

// The addressed header, bytes 2..13.
void put_header(ProgramState& st) {
  const Bytes h = {39,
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
  for (std::size_t k = 0; k < h.size(); ++k) st.tx_buf[2 + k] = h[k];
}

// Plus group: which channel a step acts on. V wins over A; LV is the third chamber.
enum class PlusSide { V, A, LV, Other };
// The order of the tests matters: VVI gives V even with chamber 0, and chamber 1 gives V even in
// AAI. Other is left for a chamber outside 0..2 in the remaining modes.
PlusSide plus_side(int mode_idx, int chamber) {
  if (mode_idx == kModeVVI || chamber == 1) return PlusSide::V;
  if (mode_idx == kModeAAI || chamber == 0) return PlusSide::A;
  if (chamber == 2) return PlusSide::LV;
  return PlusSide::Other;
}

std::uint8_t plus_chamber_code(int mode_idx, int chamber) {
  switch (plus_side(mode_idx, chamber)) {
    case PlusSide::V:
      return 54;
    case PlusSide::A:
      return 53;
    default:
      return 55;
  }
}

StepFrameResult opening_form(ProgramState& st, int chamber) {
  const int family = st.model_code;
  const ThrGroup g = thr_group(family);
  const int n = thr_param_bytes(family);
  // The whole image is checked before the first byte is written, and the error names the element
  // and its value.
  for (int k = 0; k < n; ++k)
    if (!is_byte(st.param_buf[19 + k]))
      return failed(
          st, "param_buf " + std::to_string(19 + k) + " " + std::to_string(st.param_buf[19 + k]));
  if (!is_byte(st.model_id_var) || !is_byte(st.sn_hi) || !is_byte(st.sn_lo))
    return failed(st, "implant address");

  auto& b = st.tx_buf;
  b[0] = kReqThresholdStep;
  put_header(st);
  b[14] = g == ThrGroup::SingleRR ? 90 : 116;
  b[15] = 1;
  b[16] = std::uint8_t(n);
  b[17] = 1;
  b[18] = 244;
  // The image starts at 19 in both buffers, so elements keep their index.
  for (int k = 0; k < n; ++k) b[19 + k] = std::uint8_t(st.param_buf[19 + k]);
  const int i = 19 + n;
  const Bytes head = {3, std::uint8_t(n), 4, 17, std::uint8_t(n)};
  Bytes tail;
  // Each tail must hold a 40, since the search below has no end test; a group without a tail
  // leaves through the default.
  switch (g) {
    case ThrGroup::Single:
      tail = {1, 1, 1, 244, 54, 3,  1,   5, 1, 6, 16, 139, 3,
              1, 5, 1, 6,   40, 16, 139, 3, 1, 5, 1,  6,   6};
      break;
    case ThrGroup::DualRR:
      tail = {1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 40, 16, 139, 3, 1, 5, 1, 6, 6};
      break;
    case ThrGroup::SingleRR:
      tail = {1, 1, 1, 244, 54, 3, 1, 5, 1, 6, 16, 91, 2, 1, 40, 16, 91, 2, 1, 6};
      break;
    case ThrGroup::Plus:
      tail = {16, plus_chamber_code(st.par.mode_idx, chamber), 3, 1, 5, 1, 6, 40, 16, 139, 2, 1, 6};
      break;
    default:
      return failed(st, "no threshold frame for this family");
  }
  // The last data byte points at the 40 that opens the last block (as a data position).
  std::size_t forty = 0;
  while (tail[forty] != 40) ++forty;
  // Data positions count from 1 at b[2], one less than the buffer index. With n = 20 on a plus
  // family, i is 39 and the 40 has index 7 in the tail: it lands at b[51] and the pointer is 50.
  const int pointer = i + 5 + int(forty) - 1;
  tail.push_back(std::uint8_t(pointer));
  for (std::size_t k = 0; k < head.size(); ++k) b[i + k] = head[k];
  for (std::size_t k = 0; k < tail.size(); ++k) b[i + 5 + k] = tail[k];
  // The length leaves out the first two bytes. It is taken after the pointer was appended, so that
  // byte is counted: with n = 20 on a plus family the tail has 14 bytes, and 39 + 5 + 14 - 2 = 56.
  b[1] = std::uint8_t(i + 5 + int(tail.size()) - 2);
  return complete(st);
}

struct Value {
  int reg = kRegAmplitude;
  int value = 0;
};

// An index outside the list comes back as nullopt, which the callers turn into an error with the
// field's label.
std::optional<int> tag(pickers::List list, int family, int idx) {
  const auto v = pickers::tag_value(list, family, idx);
  if (!v) return std::nullopt;
  return int(*v);
}

// The chamber is carried in the top bits of the value byte, with neither bit set for the atrium:
// left-ventricular index 5 goes out as 69, ventricular index 5 as 133.
constexpr int kVentricleBit = 128;
constexpr int kLeftVentricleBit = 64;

// Where the follow-up value of a pulse-width or sensitivity test comes from: its register, the
// list and code of the single-chamber families, and the working values of each chamber.
struct OptionFields {
  ThrOption option;
  int reg;
  pickers::List single_list;
  // Turns the list's tag into the value sent: the low byte for pulse width, the tag divided by 32
  // for sensitivity, so a tag of 96 gives 3.
  int (*single_code)(int tag);
  int ParamSet::*atrial;
  std::string atrial_name;  // the field, named by its label in the error of an index outside its list
  int ParamSet::*ventricular;
  int ParamSet::*left_ventricular;  // nullptr: the option has no left-ventricular value
  bool single_plus_atrium_is_ventricle;
};

// Amplitude and None have no entry; the nullptr makes followup_value send the amplitude.
const OptionFields* option_fields(ThrOption option) {
  static const OptionFields kFields[] = {
      {ThrOption::PulseWidth, kRegPulseWidth, pickers::List::Fp_pw,
       [](int t) { return t & 255; }, &ParamSet::pw_a_idx, "pw_a_idx", &ParamSet::pw_v_idx,
       &ParamSet::pw_lv_idx, true},
      {ThrOption::Sensitivity, kRegSensitivity, pickers::List::Fsn_ss,
       [](int t) { return t / 32; }, &ParamSet::sens_a_idx, "sens_a_idx", &ParamSet::sens_v_idx,
       nullptr, false},
  };
  for (const OptionFields& f : kFields)
    if (f.option == option) return &f;
  return nullptr;
}

// Follow-up value of the families 1..4, 9, 11, 12, 24, 16, 19, 21, 28. nullopt: an index
// outside its list.
std::optional<Value> followup_value(const ProgramState& st, ThrOption option, int chamber,
                                    std::string& what) {
  const ParamSet& p = st.par;
  const int family = st.model_code;
  const ThrGroup g = thr_group(family);

  // Worked out for each option, as it is also the fallback for a chamber without a value. A failed
  // lookup here fills what, but does no harm when a chosen value is found later.
  std::optional<Value> amp;
  switch (g) {
    case ThrGroup::Single:
      if (auto t = tag(pickers::List::Fam_sa, family, p.amp_a_idx))
        amp = Value{kRegAmplitude, *t & 63};
      else
        what = field_label("amp_a_idx", family);
      break;
    case ThrGroup::DualRR: {
      const int i = chamber == 0 ? p.amp_a_idx : p.amp_v_idx;
      // Above 31 each index step moves four list entries: 31 stays 31, 32 becomes 35 and 33
      // becomes 39.
      const int j = i <= 31 ? i : i + 3 * (i - 31);
      if (auto t = tag(pickers::List::Fam_sa, family, j))
        amp = Value{kRegAmplitude, (*t & 63) | (chamber == 0 ? 0 : 128)};
      else
        what = field_label(chamber == 0 ? "amp_a_idx" : "amp_v_idx", family);
      break;
    }
    case ThrGroup::Plus:
      if (chamber == 2)
        amp = Value{kRegAmplitude, (p.amp_lv_idx & 31) | 64};
      else if (plus_side(p.mode_idx, chamber) == PlusSide::V)
        amp = Value{kRegAmplitude, (p.amp_v_idx & 31) | 128};
      else
        amp = Value{kRegAmplitude, p.amp_a_idx & 31};
      break;
    default:
      break;
  }

  std::optional<Value> chosen;
  bool unchanged = true;  // the amplitude test, and a chamber the option has no value for
  if (const OptionFields* f = option_fields(option)) {
    unchanged = false;
    switch (g) {
      case ThrGroup::Single:
        if (auto t = tag(f->single_list, family, p.*f->atrial))
          chosen = Value{f->reg, f->single_code(*t)};
        else {
          what = field_label(f->atrial_name, family);
          return std::nullopt;
        }
        break;
      case ThrGroup::DualRR:
        if (chamber == 0)
          chosen = Value{f->reg, p.*f->atrial};
        else if (chamber == 1)
          chosen = Value{f->reg, p.*f->ventricular | kVentricleBit};
        else
          unchanged = true;
        break;
      case ThrGroup::Plus:
        switch (plus_side(p.mode_idx, chamber)) {
          case PlusSide::V:
            chosen = Value{f->reg, p.*f->ventricular | kVentricleBit};
            break;
          case PlusSide::A:
            // The one channel of the single plus families is counted as the ventricle's.
            chosen = f->single_plus_atrium_is_ventricle && is_plus_single_family(family)
                         ? Value{f->reg, p.*f->ventricular | kVentricleBit}
                         : Value{f->reg, p.*f->atrial};
            break;
          case PlusSide::LV:
            if (f->left_ventricular)
              chosen = Value{f->reg, p.*f->left_ventricular | kLeftVentricleBit};
            else
              unchanged = true;
            break;
          case PlusSide::Other:
            unchanged = true;
            break;
        }
        break;
      default:
        break;
    }
  }
  // The amplitude stands in only when unchanged is set, so a missing value of the tested option is
  // never replaced by it silently.
  if (chosen) return chosen;
  if (unchanged && amp) return amp;
  return std::nullopt;
}

StepFrameResult followup_form(ProgramState& st, ThrOption option, int chamber) {
  std::string what;
  const std::optional<Value> v = followup_value(st, option, chamber, what);
  if (!v) return failed(st, what.empty() ? "tested value" : what);
  // The check byte 256 - register - value must itself be a byte.
  if (v->value < 0 || v->reg + v->value > 255)
    return failed(st, "tested value");
  const bool plus = thr_group(st.model_code) == ThrGroup::Plus;
  auto& b = st.tx_buf;
  // Register, value and check byte add up to 256: register 23 with value 138 gives 95. Length byte
  // 24 or 27 is the total of 26 or 29 bytes less the first two, so it must follow any change to
  // frame or end.
  const Bytes frame = {27,
                       std::uint8_t(plus ? 24 : 27),
                       16,
                       std::uint8_t(v->reg),
                       1,
                       1,
                       1,
                       244,
                       std::uint8_t(v->value),
                       1,
                       1,
                       1,
                       244,
                       std::uint8_t(256 - v->reg - v->value),
                       3,
                       1,
                       5,
                       1,
                       6,
                       40,
                       16,
                       139};
  for (std::size_t k = 0; k < frame.size(); ++k) b[k] = frame[k];
  // The closing 18 is the data position of the 40 at index 19 of frame, as the pointer is in the
  // opening form.
  const Bytes end = plus ? Bytes{2, 1, 6, 18} : Bytes{3, 1, 5, 1, 6, 6, 18};
  for (std::size_t k = 0; k < end.size(); ++k) b[frame.size() + k] = end[k];
  return complete(st);
}

// Family 25 implants with serials 1000..1999 carry a two-bit sum of the value's fields on top.
int with_field_sum(int b) {
  // Adds the three two-bit fields of the low six bits and keeps the sum modulo 4. For 45 the
  // fields are 1, 3 and 2, the sum 6 leaves 2, and the result is 45 + 128 = 173. Bits 6 and 7 of
  // the input are dropped.
  const int sum = (b & 3) + (b & 12) / 4 + (b & 48) / 16;
  return (b & 63) + 64 * (sum % 4);
}

StepFrameResult short_followup_form(ProgramState& st, ThrOption option) {
  // Amplitude is the default, so option None sends it too.
  int reg = kRegAmplitude;
  int element = 21;
  if (option == ThrOption::PulseWidth) {
    reg = kRegPulseWidth;
    element = 20;
  }
  if (option == ThrOption::Sensitivity) {
    reg = kRegSensitivity;
    element = 24;
  }
  const int b = st.param_buf[element];
  if (!is_byte(b))
    return failed(st, "param_buf " + std::to_string(element) + " " + std::to_string(b));
  // Only the amplitude is cut to six bits; the other two elements go out whole unless the field
  // sum applies.
  int value = element == 21 ? (b & 63) : b;
  if (has_variant(st.model_code, st.serial_no, SerialVariant::SummedStepFrame))
    value = with_field_sum(value);
  // Nineteen bytes, hence length 17; the last byte, 11, is the data position of the 40 at index
  // 12.
  const Bytes frame = {
      27, 17, 13, 16, std::uint8_t(reg), 2, 1, 1, 1, 1, 244, std::uint8_t(value), 40, 16, 91,
      2,  1,  6,  11};
  for (std::size_t k = 0; k < frame.size(); ++k) st.tx_buf[k] = frame[k];
  return complete(st);
}

}  // namespace

StepFrameResult crcheck(ProgramState& st, ThrOption option, int chamber) {
  st.tx_str.clear();
  const ThrGroup g = thr_group(st.model_code);
  if (g == ThrGroup::None) return failed(st, "no threshold frame for this family");
  // Comes before the running test because this group sends a full programming request at each
  // step, whatever the option and chamber.
  if (g == ThrGroup::Dual) {
    if (!build_programming(st)) return failed(st, "programming frame");
    return complete(st);
  }
  if (!st.thr.running) return opening_form(st, chamber);
  if (g == ThrGroup::SingleRR) return short_followup_form(st, option);
  return followup_form(st, option, chamber);
}
