#pragma once
// The report window of the whole application on the simulated interface, as the report tests
// drive it: the implant's record files by name, whether the report is open, its toolbar's
// commands.

#include <QAction>
#include <QToolBar>

#include "app_on_sim.h"
#include "logs/implant_file.h"
#include "record_readers.h"
#include "reports/ui/report_window.h"

namespace e2e {

// The implant's record file with this extension (".imd", ".flp"), as the program names it.
inline QString record_of(ProgramState st, const char* ext) {
  ImplantFile names;
  return names.name_file(st, ext, st.is_log_chosen);
}

inline bool report_open(AppOnSim& s) {
  return s.app().report_window() && s.app().report_window()->isVisible();
}

// The report toolbar's command captioned `text`.
inline QAction* report_command(ReportWindow* r, const QString& text) {
  for (QAction* a : r->findChild<QToolBar*>("print_toolbar")->actions())
    if (a->text() == text) return a;
  return nullptr;
}

// The contacts the tests type in the follow-up sheet.
inline const QString kTypedPatientId = QStringLiteral("ID-77");
inline const QString kTypedCellPhone = QStringLiteral("0170 555");

// Whether the follow-up record at `path` holds the typed contacts with no visit counted (`filed`),
// or none of them (no record, or one without the ID): empty when it does, else what it holds.
inline QString typed_contacts_filed(const QString& path, bool filed) {
  const auto stored = stored_contacts(path);
  const QString held = stored ? QStringLiteral("ID '%1', cell '%2', saves %3")
                                    .arg(stored->patient_id, stored->cell_phone)
                                    .arg(stored->saves)
                              : QStringLiteral("no record");
  if (filed)
    return stored && stored->patient_id == kTypedPatientId && stored->cell_phone == kTypedCellPhone &&
                   stored->saves == 0
               ? QString()
               : held;
  return !stored || stored->patient_id.isEmpty() ? QString() : held;
}

}  // namespace e2e
