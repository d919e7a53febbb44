#pragma once
// The 51-byte patient record kept inside the implant, moved in three 17-byte blocks: the window's
// field texts packed into blocks, the record bytes shown as field texts, and the read and write
// commands.

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "common/program_state.h"
#include "link/command_log.h"
#include "link/port_io.h"
#include "tools/tool_effects.h"

namespace tools {

inline constexpr int kRecordBytes = 51;
inline constexpr int kBlockBytes = 17;
using ImplantPatientRecord = std::array<std::uint8_t, kRecordBytes>;
using RecordBlock = std::array<std::uint8_t, kBlockBytes>;

// The implant data window's fields as texts (list indexes -1 when nothing is selected).
struct PatientRecordFields {
  QString patient_name, doctor_name, hospital_name;
  QString age;
  bool male = true;
  QString implant_date;
  int a_lead = 0, v_lead = 0, lv_lead = 0;
  QString a_thr, v_thr, lv_thr;
  QString a_serial, v_serial, lv_serial;
  QString a_imp, v_imp, lv_imp;
  bool operator==(const PatientRecordFields&) const = default;
};

// A record typed in the implant data window and never written into its implant, kept after the
// window closed because another implant came into hand (or a log was opened): it is typed in
// again when the window opens while that implant is in hand, and asked about at the program's
// close. Never written unasked, never dropped without a word.
struct KeptImplantRecord {
  QString implant;  // as the main window named it when the window opened ("Marvik-DR #K 4660")
  ImplantIdentity who;
  PatientRecordFields fields;
};
// By the implant (kept_record_key).
using KeptImplantRecords = std::map<QString, KeptImplantRecord>;
QString kept_record_key(const ImplantIdentity& who);

// The question when the program closes the window over a record typed and not written:
// `what_happened` ("Another pacemaker has been read."), then what was typed for which implant.
// YES keeps it for that implant, NO lets it go.
QString unwritten_record_question(const QString& what_happened, const QString& implant);
// The program closes: each kept record is asked about in turn (YES: close all the same, the
// record is let go). False, the program staying open with the records not yet let go, when a
// question was answered NO or closed without an answer.
bool offer_kept_records_at_close(KeptImplantRecords& kept);

// Packs block 1, 2 or 3; false with `error` set when a value does not fit its bytes.
bool pack_block(const PatientRecordFields& f, int block, RecordBlock& out, QString& error);
// Checks every block before anything is sent.
bool pack_record(const PatientRecordFields& f, ImplantPatientRecord& out, QString& error);
// Field texts of a record read back (lead lists keep their entry for an unknown code).
void show_record(const ImplantPatientRecord& r, PatientRecordFields& f);

// Code, L and data (no CRC) of the block requests.
std::vector<std::uint8_t> record_read_request(const ModelState& st, int op);
std::vector<std::uint8_t> record_write_request(const ModelState& st, int op,
                                               const RecordBlock& data);

// read_record_block / write_record_block: one block's exchange with its retries; true only for an accepted reply.
// A read leaves the block's 17 bytes in `data`.
bool read_record_block(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log, int op,
              RecordBlock& data);
bool write_record_block(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log, int op,
            const RecordBlock& data);

// on_read_record_clicked: all three blocks, then the fields; false when a block was not read (the
// record and the fields are then left as they were).
bool read_implant_record(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log,
                         ImplantPatientRecord& record, PatientRecordFields& fields);
// on_write_record_clicked: validates every field, then writes block by block until one is refused.
bool write_implant_record(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log,
                          const PatientRecordFields& fields);

}  // namespace tools
