#pragma once
// The main window's panel as it shows the implant's own values: the twins put back into a copy of
// the working set, and the display update with the family screen run over a copy of the window's
// view, headless and silent. The report prints this, not edits that were never programmed.

#include <QString>

#include <optional>
#include <vector>

#include "common/owed_threshold_end.h"
#include "common/program_state.h"
#include "mainwin/core/display_update.h"

struct ImplantPanel {
  PanelModel panel;
  // The remaining life of these values, as the information panel's life line gives it ("7 Yrs
  // 3 Mon"); "--" when the family has no battery to estimate.
  QString life;
};

// Nothing of st or view changes, and no box is shown.
ImplantPanel implant_panel(const ProgramState& st, const MainView& view);

// The display update with the family screen over copies of `st` and `view`, for the values `st`
// holds as they stand (a viewed log's model): the whole view drawn, and the remaining life of
// those values. Headless; the boxes the screens ask go to the message box service.
struct RenderedView {
  MainView view;
  QString life;
};
RenderedView render_values(const ProgramState& st, const MainView& view);

// Whether the working set holds values the clinician chose and did not program yet (the family
// screen's own changes do not count).
bool clinician_edits_pending(const ProgramState& st);

// The main window's button of a value of the set (for_each_param_field's number) on the family
// and switches of `st` (mainwin/core/shown_values.h); none for a value no button shows.
std::optional<Ctl> field_button(const ProgramState& st, int field);
// The panel's caption of `value` of that value, the implant in hand's other values as held.
QString held_value_caption(const ProgramState& st, const MainView& view, int field, double value);

// A value the implant in hand holds on test while its threshold test's End is owed (its window
// open after a step, or read back since): its button, its name, and its captions now and before.
struct DocumentValueOnTest {
  std::optional<Ctl> button;
  QString name, now, before;
};
std::vector<DocumentValueOnTest> document_values_on_test(const ProgramState& st, const MainView& view);

// What the documents say about the values they print: why the main window may show others; the
// values on test named.
QString implant_values_notice_of(const ProgramState& st,
                                 const std::vector<DocumentValueOnTest>& on_test = {});
