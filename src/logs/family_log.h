#pragma once
// The command log of the family in hand, as the main window's first activation and the Models
// menu choice open it: an empty log gets a header, a log with entries is listed.

#include <QString>

#include "common/program_state.h"
#include "logs/implant_file.h"
#include "logs/log_list_model.h"

// Opens the family's command log with its entry length. An empty log gets the header of the
// implant in hand (identification byte, sn_hi, sn_lo); otherwise its entries are listed (texts that begin with three
// blanks left out, the others trimmed; damaged entries left out and named in *error). False,
// with the reason in *error, when the log cannot be opened or written.
bool open_family_log(ProgramState& st, ImplantFile& file, LogListModel& list, QString* error);

// The Models menu choice's part of the log list: the list cleared and no log named as listed,
// so that the next entry lists the log it is written to.
void forget_listed_log(ProgramState& st, LogListModel& list);
