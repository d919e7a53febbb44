/*
 * Does the list look-ups and range checks of the codecs. An encoding gathers issues while it
 * changes its copies, and commit() stores working values and image together or not at all.
 */
#include "models/codec_common.h"

#include "pickers/picker_lists.h"

namespace codec {

std::optional<int> index_of(std::span<const int> codes, int code, bool last) {
  std::optional<int> found;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == code) {
      found = static_cast<int>(i);
      if (!last) break;
    }
  }
  return found;
}

int IndexLists::read(Decoding& d, const char* field, int value) const {
  const pickers::OfferList* list = pickers::index_list(field, model_code_, serial_);
  // A field with no list for this model passes without an issue.
  if (list && !pickers::stores(*list, value)) d.unknown(field, value);
  return value;
}

Encoding::Encoding(ProgramState& s, int first, int last) : st(s), p(s.par), img(s.param_buf) {
  // Both ends are cleared; elements outside the range keep the bytes copied from the state.
  for (int e = first; e <= last; ++e) img[static_cast<std::size_t>(e)] = 0;
}

bool Encoding::check(const char* field, long long v, long long lo, long long hi) {
  if (v >= lo && v <= hi) return true;
  result.issues.push_back({field, static_cast<int>(v)});
  return false;
}

bool Encoding::check_flag(const char* field, int v, bool minus_one) {
  // Only one on value passes: with minus_one set, 1 is refused.
  if (v == 0 || v == (minus_one ? -1 : 1)) return true;
  result.issues.push_back({field, v});
  return false;
}

CodecResult Encoding::commit() {
  if (result.ok()) {
    st.par = p;
    st.param_buf = img;
  }
  return result;
}

}  // namespace codec

std::string CodecResult::describe() const {
  std::string s;
  for (const auto& i : issues) {
    if (!s.empty()) s += ", ";
    s += i.field + " " + std::to_string(i.value);
  }
  return s;
}
