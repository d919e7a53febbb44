/*
 * Sorts model codes into threshold groups by way of family_group, with Single and SingleM sharing
 * one; the chamber test builds on that group, while the byte count comes straight from
 * programming.
 */
#include "threshold/thr_groups.h"

#include "common/families.h"

ThrGroup thr_group(int model_code) {
  switch (family_group(model_code)) {
    case FamilyGroup::Single:
    case FamilyGroup::SingleM: return ThrGroup::Single;
    case FamilyGroup::Dual: return ThrGroup::Dual;
    case FamilyGroup::DualRR: return ThrGroup::DualRR;
    case FamilyGroup::SingleRR: return ThrGroup::SingleRR;
    case FamilyGroup::Plus: return ThrGroup::Plus;
    case FamilyGroup::None: return ThrGroup::None;
  }
  // Reached only if family_group returns a value outside the cases above.
  return ThrGroup::None;
}

// The step frame carries the bytes programming sends.
int thr_param_bytes(int model_code) { return programmed_byte_count(model_code); }

bool thr_has_chamber(int model_code) {
  const ThrGroup g = thr_group(model_code);
  return g == ThrGroup::Dual || g == ThrGroup::DualRR || g == ThrGroup::Plus;
}
