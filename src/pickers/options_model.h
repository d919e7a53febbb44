#pragma once
// The options dialog: lead monitor options (sel_options 0) or the automatic threshold
// measurement of both channels (sel_options 1), which also keeps the amplitudes inside the
// range the implant can measure in. Headless; the window renders the view and reports OK.

#include <string>

#include "common/program_state.h"
#include "pickers/implant_in_hand.h"
#include "pickers/picker_model.h"

namespace pickers {

struct OptionsView {
  std::string title;
  std::string chk1_caption;
  std::string chk2_caption;
  bool chk1_visible = true;
  bool chk2_visible = true;
  int chk1 = 0;  // 1 ticked
  int chk2 = 0;
  bool label_visible = false;
  std::string am_text;  // lines separated by a carriage return
};

class OptionsModel {
 public:
  OptionsModel(ProgramState& st, PickerHost& host) : st_(st), host_(host) {}

  // An opener shows the dialog: it starts from the working values.
  const OptionsView& open();
  // Runs each time the dialog becomes active: captions, boxes and the AM text from the working
  // values; a tick not confirmed with OK is dropped (those of an OK whose box was closed
  // without its OK stay).
  const OptionsView& activate();
  const OptionsView& view() const { return view_; }

  // The display update: the dialog shows the state now, as every open window does. Gone: it was
  // opened for another implant than the one in hand, and closes. Changed: the values it was set
  // up from have changed or were replaced (a read, also of the same values, an urgent set, a
  // reset, Program, Cancel), so it is set up again from the values now and ticks never confirmed
  // with OK go. Same: the ticks being made stay.
  enum class Follow { same, changed, gone };
  Follow follow();

  // OK with the boxes as the user left them (a hidden box counts as unticked); stores,
  // warns, repaints, and returns true: the dialog then closes. When the warning box is closed
  // without its OK (Escape, the close button) nothing is stored and it returns false.
  bool ok(int chk1, int chk2);

 private:
  void read_flags();

  ProgramState& st_;
  PickerHost& host_;
  OptionsView view_;
  // The implant it was opened for, and the state its view was last set up from.
  ImplantIdentity opened_for_;
  ImplantInHand derived_from_;
  int derived_at_ = 0;  // ModelState::values_replaced then
  // The ticks of an OK whose box was closed without its OK (-1: none).
  int held_chk1_ = -1;
  int held_chk2_ = -1;
};

}  // namespace pickers
