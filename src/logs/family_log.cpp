#include "logs/family_log.h"

#include "common/families.h"
#include "common/text_scramble.h"
#include "logs/command_log_format.h"
#include "logs/command_log_reader.h"
#include "logs/command_log_writer.h"
#include "logs/log_check.h"
#include "logs/log_paths.h"
#include "models/model_family.h"

bool open_family_log(ProgramState& st, ImplantFile& file, LogListModel& list, QString* error) {
  const bool plus = is_plus_family(st.model_code);
  // Only read: no file is made for an implant that is not there. The first entry written gives
  // a new log its header.
  if (!file.open_log_file(st, kCommandLogExt, plus ? kLogEntryLenN : kLogEntryLen,
                          st.is_log_chosen, FileUse::read)) {
    const bool missing = file.missing();
    if (!missing && error) *error = file.error();
    file.close();
    return missing;
  }
  if (file.length() == 0) {
    // An empty log (made by hand or by an older program) gets the header of the implant in hand.
    const std::optional<CommandLogHeader> mine = implant_header(st);
    if (!mine) {
      if (error) *error = QStringLiteral("the implant's identification is not three bytes");
      file.close();
      return false;
    }
    if (!file.open_log_file(st, kCommandLogExt, kLogHeaderLen, st.is_log_chosen) ||
        !file.write_record(1, encode_header(*mine))) {
      if (error) *error = file.error();
      file.close();
      return false;
    }
    file.close();
    return true;
  }
  const std::optional<CommandLogHeader> h = read_log_header_of(file);
  if (h && !header_names_implant(h->model_id, h->serial(), st)) {
    if (error) *error = file.path() + QStringLiteral(" belongs to another pacemaker");
    file.close();
    return false;
  }
  // A blank entry is left out of the list, and so is a damaged one (named in *error), as the
  // log browser leaves it out; every row keeps the record it shows.
  const EntryScan scan =
      scan_checked_entries(file, [&](qint64 number, const QString& text, int, const QByteArray&) {
        if (!text.startsWith(QStringLiteral("   "))) list.add_row(trim_blanks(text), number);
      });
  list.set_last_record(scan.last_record);
  if (scan.damage && error) *error = *scan.damage;
  file.close();
  return true;
}

void forget_listed_log(ProgramState& st, LogListModel& list) {
  list.clear();
  st.listed_serial = 0;
  st.listed_log_name.clear();
  st.listed_log_path.clear();
}
