/*
 * Settles whose files a base path holds before a record with no header of its own is written
 * there. The command log beside the record is opened, and either the header read from it is
 * compared with the implant or, when none can be read, a new one is written as record 1.
 */
#include "logs/record_files.h"

#include "logs/command_log_format.h"
#include "logs/command_log_reader.h"
#include "logs/command_log_writer.h"
#include "logs/implant_file.h"
#include "logs/log_paths.h"

bool claim_record_files(const ImplantIdentity& who, const QString& record_path, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!files_named_by_serial_alone(who.model_code)) return true;
  const std::optional<CommandLogHeader> header = header_of(who);
  if (!header)
    return fail(QStringLiteral("the implant's identification %1, %2 is not a byte and a serial number")
                    .arg(who.model_id)
                    .arg(who.serial_no));
  const QString log = base_path_of(record_path) + kCommandLogExt;
  ImplantFile file;
  if (!file.open_path(log, kLogHeaderLen, FileUse::write)) return fail(file.error());
  // A header that can be read is never overwritten: it confirms the claim or refuses it.
  if (const auto there = read_log_header_of(file)) {
    file.close();
    if (header_names_implant(there->model_id, there->serial(), who)) return true;
    return fail(log + QStringLiteral(" belongs to another pacemaker (identification byte %1, serial "
                                     "number %2)")
                          .arg(there->model_id)
                          .arg(there->serial()));
  }
  const bool written = file.write_record(1, encode_header(*header));
  // Taken before close(), so that the reason told is the write's own.
  const QString why = file.error();
  file.close();
  return written || fail(why);
}
