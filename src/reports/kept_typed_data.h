#pragma once
// Data typed for an implant's records that the clinician neither saved nor threw away (the
// question about it closed without an answer where its window could not stay open: another
// implant read, another family chosen, a log opened): kept in memory under that implant, typed in
// again when its report or follow-up sheet opens, and asked about, with its implant named, when
// the program closes. Never written unasked, never dropped silently.

#include <QString>
#include <array>
#include <map>
#include <optional>

#include "reports/followup_record.h"
#include "reports/patient_record.h"

struct KeptTypedData {
  QString implant;  // as the main window named it when its report opened ("Marvik-DR+ #K 4660")
  ImplantIdentity who;  // the implant itself: its records are written for it alone
  std::optional<PatientRecord> patient;  // the report's patient boxes
  QString patient_path;                   // the implant's patient data record
  std::optional<FollowupRecord> contacts;  // the follow-up sheet's contact boxes
  std::array<bool, 5> contacts_changed{};  // the boxes typed over what was stored (kContactFields order)
  QString contacts_path;                   // the implant's follow-up record
};

// By the implant (kept_typed_data_key): its identity and its patient data record.
using KeptTypedDataMap = std::map<QString, KeptTypedData>;

// The key of an implant's kept data: its identification byte, serial number and family, and its
// patient data record. Implants of no known family share a folder and may share a serial number:
// the identification keeps each one's data its own.
QString kept_typed_data_key(const ImplantIdentity& who, const QString& record);

// The program closes: each implant's kept data is asked about in turn
// (unsaved_typed_data_question with ReportCloseCause::program_exit): YES writes it to that
// implant's records (no visit counted), NO lets it go. False, the program staying open, when a
// question closed without an answer or a write failed (said in a box naming the file); that
// implant's data and the ones not yet asked about stay kept.
bool offer_kept_typed_data_at_close(KeptTypedDataMap& kept);
