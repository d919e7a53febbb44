#pragma once
// Groups the screens of the four plus families (16, 19, 21, 28) share.

#include "screens/screen_context.h"

namespace screens {

// Bivent and Rate Drop exclude each other, judged by the boxes as the last update left them;
// with both ticked, Bivent stays and Rate Drop goes off.
void exclude_biv_rate_drop(Screen& s);
// The families without biventricular pacing: the Bivent box hidden and unticked, biv_on off. The
// box is unticked without its click behaviour: the LV options belong to this implant's image, and
// a box left ticked by a CRT implant must not hold Rate Drop off here.
void hide_bivent(Screen& s);

// Night and day rate: captions, the night box, its exclusions and the enabling.
void night_group(Screen& s);
// auto_measure_button caption and the feature boxes from their flags.
void feature_boxes(Screen& s);
// Rate-drop frames and captions.
void rate_drop_group(Screen& s);
// Battery label from batt_raw.
void plus_battery(Screen& s);
// Rate-response captions, the ARC box, the "MRI Safe" entry and its pending-change mark.
void rate_response_mri(Screen& s);

}  // namespace screens
