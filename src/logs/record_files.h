#pragma once
// The records an implant keeps beside its command log (patient data, follow-up record) carry no
// header of their own: the command log's header says whose files these are. An implant whose read
// writes no entry (one no family takes, the Unknown Model) has its files named by serial number
// alone, in the log root or in a folder it shares, where another implant of that serial number
// may come too. Before such an implant's first record is written there, its command log is begun
// with its header, so that the record is never taken for another implant's (ImplantFile gives the
// other one files of its own beside them).

#include <QString>

#include "common/state/command_state.h"

// Whether the files at `record_path`'s base path may take a record of `who`: its command log
// names `who`, or is begun here with its header. False, with the reason in `error`, when the log
// names another implant or cannot be written. The files of a family whose read writes an entry
// are named by that entry: nothing is written for them.
bool claim_record_files(const ImplantIdentity& who, const QString& record_path, QString* error);
