/*
 * Lays out each implant request byte by byte in tx_buf: the code first, then the length L, then
 * exactly L data bytes. Builders that can refuse check family and byte ranges before the first
 * write, so a refusal leaves the previous contents alone. Parameters come from param_buf starting
 * at element 19, or from a span the caller supplies. L is written by hand, so adding or removing a
 * data byte means changing L with it.
 */
#include "link/implant_requests.h"

#include <initializer_list>

#include "common/families.h"

namespace {

bool is_byte(int v) { return v >= 0 && v <= 255; }

// Writes the request code, L and the data bytes into tx_buf.
class TxWriter {
 public:
  explicit TxWriter(LinkState& st) : buf_(st.tx_buf) {}
  // Narrows to eight bits and has no bounds check: 256 would go out as 0. Callers therefore
  // range-check or mask their values and keep n small enough for the buffer.
  void put(int v) { buf_[pos_++] = std::uint8_t(v); }
  void put(std::initializer_list<int> vs) {
    for (int v : vs) put(v);
  }
  int pos() const { return pos_; }

 private:
  std::array<std::uint8_t, 151>& buf_;
  int pos_ = 0;
};

bool params_are_bytes(const ProgramState& st, int n) {
  for (int k = 19; k < 19 + n; ++k)
    if (!is_byte(st.param_buf[k])) return false;
  return true;
}

bool address_is_bytes(const ProgramState& st) {
  return is_byte(st.model_id_var) && is_byte(st.sn_hi) && is_byte(st.sn_lo);
}

}  // namespace

// The fallback keeps operation 156 and passes the earlier count through: an unlisted byte after an
// attempt that asked for 20 gives 156 and 20.
InterrogationOp interrogation_op(int model_id, int previous_count) {
  if (const auto read = interrogation_read(model_id)) return {read->operation, read->read_length};
  return {156, previous_count};
}

// The count is returned because the interrogation checks the reply's image length against it and
// passes it back in as previous_count on the next attempt.
int build_interrogation(LinkState& st, int model_id, int previous_count) {
  const InterrogationOp op = interrogation_op(model_id, previous_count);
  TxWriter w(st);
  w.put({kReqInterrogate, 13, 39, 2, 3, 5, 1, model_id & 0xFF});
  w.put({1, 1, 1, 244, op.op, 2, op.count & 0xFF});
  return op.count;
}

int programming_byte_count(int model_code) { return programmed_byte_count(model_code); }

bool build_programming(ProgramState& st) {
  const int n = programming_byte_count(st.model_code);
  if (n == 0 || !params_are_bytes(st, n) || !address_is_bytes(st)) return false;
  TxWriter w(st);
  // L is 8 address bytes, 5 + 4 before the parameters, n parameters and 5 + 5 + 5 after them: n =
  // 10 gives 42.
  w.put({kReqProgram, n + 32});
  w.put({39, 3, 3, 5, 3, st.model_id_var, st.sn_hi, st.sn_lo});
  w.put({1, 1, 1, 244, 99});
  w.put({1, n, 1, 244});
  for (int k = 19; k < 19 + n; ++k) w.put(st.param_buf[k]);
  w.put({3, n, 4, 17, n});
  w.put({1, 1, 1, 244, 54});
  w.put({3, 1, 5, 1, 6});
  return true;
}

int urgent_byte_count(int model_code) {
  // Only the dual-chamber families (rate responsive or not) take the addressed urgent set.
  const bool addressed = is_old_two_chamber_family(model_code);
  return addressed ? programmed_byte_count(model_code) : 0;
}

bool build_urgent_addressed(ProgramState& st, int n) {
  if (n <= 0 || !params_are_bytes(st, n)) return false;
  // Elements 19 to n + 18 become the span, so its size carries n on and the length limit is
  // applied in one place.
  return build_urgent_set(st, st.model_id_var, std::span<const int>(st.param_buf).subspan(19, std::size_t(n)));
}

bool build_urgent_set(LinkState& st, int model_id, std::span<const int> params) {
  const int n = int(params.size());
  // The frame is held to L 45, so 15 parameters pass and 16 are refused; an empty set is refused
  // too.
  if (n <= 0 || n + 30 > 45 || !is_byte(model_id)) return false;
  for (int v : params)
    if (!is_byte(v)) return false;
  TxWriter w(st);
  w.put({kReqUrgent, n + 30});
  w.put({39, 3, 3, 5, 1, model_id});
  w.put({1, 1, 1, 244, 99});
  w.put({1, n, 1, 244});
  for (int v : params) w.put(v);
  w.put({3, n, 4, 15, n});
  w.put({1, 1, 1, 244, 54});
  w.put({3, 1, 5, 1, 6});
  return true;
}

void build_urgent_unaddressed(LinkState& st) {
  TxWriter w(st);
  w.put({kReqUrgent, 30});
  w.put({16, 75, 1, 1, 1, 244, 76, 1, 1, 1, 244, 54, 3, 1, 37, 67, 22, 5, 1, 6, 6, 27, 30, 1, 5, 1,
         6, 19, 0, 0});
}

bool reset_defined(int model_code) {
  return is_single_rr_family(model_code) || is_plus_family(model_code);
}

bool build_reset(ProgramState& st) {
  // Only the identification byte is checked, since this request carries no serial number.
  if (!reset_defined(st.model_code) || !is_byte(st.model_id_var)) return false;
  TxWriter w(st);
  w.put({kReqReset, 13, 39, 2, 3, 5, 1, st.model_id_var, 1, 1, 1, 244, 28, 2, 14});
  return true;
}

void build_reset_confirmation(ProgramState& st) {
  TxWriter w(st);
  w.put({kReqResetConfirm, 28});
  w.put({39, 3, 3, 5, 3, st.model_id_var & 0xFF, st.sn_hi & 0xFF, st.sn_lo & 0xFF});
  w.put({1, 1, 1, 244, 151, 3, 1, 5, 1, 151, 1, 1, 1, 244, 151, 3, 1, 5, 1, 6});
}

void build_activity(ProgramState& st) {
  // One flag picks both L and the tail, which must agree: 8 address bytes plus 7 make 15, plus 4
  // make 12.
  const bool long_form = has_rate_sensor(st.model_code);
  TxWriter w(st);
  w.put({kReqActivity, long_form ? 15 : 12});
  w.put({39, 3, 3, 5, 3, st.model_id_var & 0xFF, st.sn_hi & 0xFF, st.sn_lo & 0xFF});
  if (long_form)
    w.put({1, 1, 1, 244, 122, 2, 2});
  else
    w.put({16, 169, 2, 1});
}
