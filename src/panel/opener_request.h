#pragma once
// What each value button of the parameter panel asks of its picker, worked out from the family,
// the working set and the panel as they are now. A click opens the picker with it; an open
// picker takes it again at every display update, so its list, marks and title follow whatever
// changed the panel since.

#include <functional>
#include <optional>
#include <string>

#include "common/program_state.h"
#include "mainwin/core/panel_model.h"
#include "pickers/picker_model.h"

namespace panel {

struct OpenerRequest {
  pickers::OpenRequest request;
  // Where the picker opens from the click point, twips (down, across).
  double dy = 0;
  double dx = 0;
};

// The request of the opener `button`; nullopt when it opens no picker now (a switch, a button
// this family does not use, a mode without its parameter). The opener's own name is set.
std::optional<OpenerRequest> opener_request(const ProgramState& st, const PanelModel& pm,
                                            Ctl button,
                                            const std::function<std::string(int)>& text);

}  // namespace panel
