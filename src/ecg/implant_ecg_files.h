#pragma once
// The recording files of the implant in hand through the one per-implant opener, so recordings
// follow the log subsystem's path scheme (or the log the user picked), the implant's own files
// beside the usual ones included. Each call only names the file: readers and writers then use
// the path for their own bounded record access.

#include "common/program_state.h"
#include "ecg/record_file.h"
#include "logs/implant_file.h"

class ImplantEcgFiles : public EcgFiles {
 public:
  ImplantEcgFiles(ProgramState& st, ImplantFile& file) : st_(st), file_(file) {}
  QString path_for(const QString& ext) override;
  QString refusal(const QString& path) override;

 private:
  ProgramState& st_;
  ImplantFile& file_;
};
