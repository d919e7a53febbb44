#pragma once
// The log subsystem's parts the main window owns once: the one implant file every reader and
// writer of per-implant files opens through, the log list, the information panel and the
// command-log writer that keeps them in step.

#include "logs/command_log_writer.h"
#include "logs/implant_file.h"
#include "logs/log_list_model.h"
#include "logs/pacer_info.h"

struct ImplantLogs {
  explicit ImplantLogs(CommandLogEffects& effects) : writer(file, list, panel, effects) {}
  ImplantLogs(const ImplantLogs&) = delete;
  ImplantLogs& operator=(const ImplantLogs&) = delete;

  ImplantFile file;
  LogListModel list;
  PacerInfoModel panel;
  CommandLogWriter writer;  // the CommandLog the commands call
};
