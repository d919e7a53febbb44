#include "threshold/thr_groups.h"

ThrGroup thr_group(int model_code) {
  switch (model_code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 9:
    case 11:
      return ThrGroup::Single;
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
      return ThrGroup::Dual;
    case 12:
    case 24:
      return ThrGroup::DualRR;
    case 13:
    case 25:
    case 27:
    case 29:
    case 30:
      return ThrGroup::SingleRR;
    case 16:
    case 19:
    case 21:
    case 28:
      return ThrGroup::Plus;
    default:
      return ThrGroup::None;
  }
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
