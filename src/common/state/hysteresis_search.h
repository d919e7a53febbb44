#pragma once
// The hysteresis group's "Search" box edits the search of the hysteresis the group shows (rate or
// AV, each -1 while shown). The other one's search is out of sight: it stays as the implant holds
// it, so a box cleared and ticked again sends the implant back what it had. Shown neither way,
// the box clears both.

#include "common/state/param_set.h"

inline void set_hysteresis_search(ParamSet& p, int rate_hyst_on, int av_hyst_on, int box) {
  const int on = box != 0 ? box : 0;
  if (rate_hyst_on == -1) {
    p.hyst_search_on = on;
  } else if (av_hyst_on == -1) {
    p.av_hyst_search_on = on;
  } else {
    p.hyst_search_on = 0;
    p.av_hyst_search_on = 0;
  }
}
