#include "threshold/thr_groups.h"

#include "pickers/family_groups.h"

ThrGroup thr_group(int model_code) {
  namespace f = pickers::family;
  if (f::single_chamber(model_code)) return ThrGroup::Single;
  if (f::dual_chamber(model_code)) return ThrGroup::Dual;
  if (f::plus(model_code)) return ThrGroup::Plus;
  if (f::dual_rr_or_plus(model_code)) return ThrGroup::DualRR;
  if (f::single_rr(model_code)) return ThrGroup::SingleRR;
  return ThrGroup::None;
}

int thr_param_bytes(int model_code) {
  switch (thr_group(model_code)) {
    case ThrGroup::Single:
      return model_code == 9 ? 12 : model_code == 11 ? 10 : 7;
    case ThrGroup::Dual:
      return 11;
    case ThrGroup::DualRR:
      return 15;
    case ThrGroup::SingleRR:
      return 11;
    case ThrGroup::Plus:
      return 24;
    case ThrGroup::None:
      return 0;
  }
  return 0;
}

bool thr_has_chamber(int model_code) {
  const ThrGroup g = thr_group(model_code);
  return g == ThrGroup::Dual || g == ThrGroup::DualRR || g == ThrGroup::Plus;
}
