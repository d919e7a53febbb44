#pragma once
// The program-wide variables, in one instance owned by the application and handed by reference
// to whoever needs them. Each subsystem keeps its own block in state/; the blocks are merged
// here so every field keeps its plain name (st.model_code, st.tx_buf, st.pm.rate_idx).

#include "common/state/command_state.h"
#include "common/state/ecg_state.h"
#include "common/state/link_state.h"
#include "common/state/log_state.h"
#include "common/state/mainwin_state.h"
#include "common/state/model_state.h"
#include "common/state/picker_state.h"
#include "common/state/port_state.h"
#include "common/state/report_state.h"
#include "common/state/stats_state.h"
#include "common/state/threshold_state.h"
#include "common/state/tools_state.h"

struct ProgramState : ModelState, LinkState, LogState, PortState, CommandState, PickerState,
                      EcgState, ReportState, StatsState, ToolsState, ThresholdState,
                      MainWinState {};
