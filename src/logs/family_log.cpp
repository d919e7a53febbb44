#include "logs/family_log.h"

#include "common/families.h"
#include "common/text_scramble.h"
#include "logs/command_log_format.h"
#include "logs/command_log_reader.h"
#include "logs/command_log_writer.h"
#include "logs/log_paths.h"
#include "models/model_family.h"

bool open_family_log(ProgramState& st, ImplantFile& file, LogListModel& list, QString* error) {
  const bool plus = is_plus_family(st.model_code);
  auto failed = [&] {
    if (error) *error = file.error();
    file.close();
    return false;
  };
  if (!file.OPEN_log_file(st, kCommandLogExt, plus ? kLogEntryLenN : kLogEntryLen,
                          st.is_log_chosen))
    return failed();
  if (file.length() == 0) {
    const std::optional<CommandLogHeader> h = implant_header(st);
    if (!h) {
      if (error) *error = QStringLiteral("the implant's identification is not three bytes");
      file.close();
      return false;
    }
    if (!file.OPEN_log_file(st, kCommandLogExt, kLogHeaderLen, st.is_log_chosen) ||
        !file.write_record(1, encode_header(*h)))
      return failed();
  } else {
    for (const LogEntry& e : read_log_entries(file, plus))
      if (!e.text.startsWith(QStringLiteral("   "))) list.add_row(trim_blanks(e.text));
  }
  file.close();
  return true;
}

void forget_listed_log(ProgramState& st, LogListModel& list) {
  list.clear();
  st.listed_serial = 0;
  st.listed_log_name.clear();
  st.listed_log_path.clear();
}
