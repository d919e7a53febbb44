/*
 * Finds the image element that carries the mode for a family and tests its bit there.
 */
#include "models/mri_mode.h"

#include "common/families.h"

namespace {
constexpr int kMriBit = 64;
constexpr int kDualRrElement = 33, kSingleRrElement = 24, kPlusElement = 38;
}  // namespace

std::optional<int> mri_image_element(int model_code) {
  if (!has_mri_mode(model_code)) return std::nullopt;
  if (is_plus_family(model_code)) return kPlusElement;
  if (is_dual_rr_family(model_code)) return kDualRrElement;
  return kSingleRrElement;
}

bool image_carries_mri(const ProgramState& st) {
  // Families without the mode yield no element, so the buffer is not indexed for them.
  const auto e = mri_image_element(st.model_code);
  return e && (st.param_buf[static_cast<std::size_t>(*e)] & kMriBit) != 0;
}
