/*
 * Settles typed data still held in memory when the program closes: each entry is asked about, then
 * written or dropped, until the map is empty or a step stops the close.
 */
#include "reports/kept_typed_data.h"

#include "common/message_box.h"
#include "logs/log_paths.h"
#include "reports/report_window_logic.h"

namespace {

// Writes the contacts only if the patient record succeeded or there was none. If the contacts then
// fail, the patient record stays written, and a later YES writes both again.
bool write_kept(const KeptTypedData& k) {
  QString error;
  bool written = true;
  if (k.patient) {
    const QString path = claimed_record_path(k.who, k.patient_path, kPatientDataExt, &error);
    written = !path.isEmpty() &&
              write_record_file(path, k.patient->to_bytes(), PatientRecord::kLength, &error);
  }
  if (written && k.contacts)
    written = save_followup_record_at(k.who, k.contacts_path, *k.contacts, &error, false,
                                      &k.contacts_changed);
  if (!written) {
    MessageRequest told;
    told.text = (QStringLiteral("The typed data of %1 could not be saved.\r\n").arg(k.implant) + error).toStdString();
    told.icon = "excl";
    told.title = "Patient Information";
    message_box().ask(told);
  }
  return written;
}

}  // namespace

QString kept_typed_data_key(const ImplantIdentity& who, const QString& record) {
  return QStringLiteral("%1/%2/%3 ").arg(who.model_id).arg(who.serial_no).arg(who.model_code) + record;
}

bool offer_kept_typed_data_at_close(KeptTypedDataMap& kept) {
  // Takes the first entry afresh each round, since erasing ends the iterator and k with it. An
  // entry goes only after NO or a successful write; entries settled earlier stay gone if a later
  // one stops the close.
  while (!kept.empty()) {
    const auto at = kept.begin();
    const KeptTypedData& k = at->second;
    MessageRequest q;
    q.text = unsaved_typed_data_question(ReportCloseCause::program_exit, k.implant, k.patient.has_value(),
                                         k.contacts.has_value())
                 .toStdString();
    q.button1 = "YES";
    q.button2 = "NO";
    q.icon = "excl";
    q.title = "Patient Information";
    q.about_closing = true;
    const int answer = message_box().ask(q);
    if (answer == 0) return false;
    if (answer == 1 && !write_kept(k)) return false;
    kept.erase(at);
  }
  return true;
}
