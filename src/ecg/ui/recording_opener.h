#pragma once
// eclog.Click ("Open ECG Log") and thrlog.Click ("Open Threshold Log"): the open dialog for a
// marker or threshold recording, the log loader on the same implant's command log (a view, which
// never becomes the implant in hand), then the recording viewer, modeless and owned by the main
// window. A viewer already open is closed first; is_thx_view is true while a threshold-log viewer
// is open.

#include <QPointer>

#include "common/program_state.h"
#include "ecg/ui/ecg_viewer.h"
#include "logs/implant_logs.h"
#include "logs/log_loader.h"

inline const QString kMarkerLogFilter = QStringLiteral("*.mex|*.mex");

// The viewer shown, or nullptr when the dialog was cancelled.
EcgViewer* open_recording_viewer(ProgramState& st, FileChooser& chooser, ImplantLogs& logs,
                                 LogView& view, LogLoaderHooks& hooks, bool threshold_log,
                                 QPointer<EcgViewer>& current, QWidget* owner);
