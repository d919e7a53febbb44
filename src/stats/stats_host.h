#pragma once
// What the statistics windows need of the application: the link and the command log, the main
// window's side of a command, the implant's command-log file and a few main-window texts.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>

#include "link/command_effects.h"
#include "link/command_log.h"
#include "link/port_io.h"

class StatsHost {
 public:
  virtual ~StatsHost() = default;
  virtual PortIo& port() = 0;
  virtual CommandLog& command_log() = 0;
  virtual CommandEffects& effects() = 0;
  // Toolbar button 6 (Statistics) shown released.
  virtual void release_stat_button() = 0;

  // The bytes of the implant's command log (open_log_file with ".iex", the record length and
  // is_log_chosen); nullopt with a reason when it cannot be read.
  virtual std::optional<QByteArray> read_command_log(int record_length, QString& error) = 0;

  virtual QString serial_label() const = 0;  // serial_label as the main window shows it
  virtual QString main_caption() const = 0;  // the main window's title
  virtual QSize main_window_size() const = 0;

  // Non-empty while the window shows a viewed log rather than the implant in hand: what the title
  // says of it (whose log). Such a window replays that log and asks nothing of any implant (no
  // Read, no Reset); its printout names the log's implant; closing it changes nothing of the
  // implant in hand.
  virtual QString viewed_log() const { return {}; }
};
