#pragma once
// What a fresh program shows for an implant: a second simulator and a second program, each
// implant read by Interrogate into a program that holds nothing of the run under exploration.
// The panel of such a read, every Show/Hide group folded out, is the oracle of what the panel
// shows as the implant's. Reads are kept by implant and image, so each is made once.

#include <QJsonObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "app_process.h"
#include "panel_compare.h"
#include "sim_facts.h"
#include "sim_process.h"

namespace explorer {

PanelCaptions panel_captions(const QJsonObject& report);

class ReferenceRead {
 public:
  ReferenceRead(QString bin, QString folder) : bin_(std::move(bin)), folder_(std::move(folder)) {}
  // The panel a fresh read of `implant` shows; nullopt when no clean read was had (a box, a
  // failed read, a group that would not fold): the check it serves is skipped.
  std::optional<ReadPanel> read(const SimImplant& implant);
  // The text of the box a fresh read of `implant` and a lead impedance measurement show (what a
  // program that holds only the implant's values measures); nullopt when none was had.
  std::optional<QString> impedance(const SimImplant& implant);
  // 0 while the reference can still start; once it could not, 1 the first time asked, then more.
  int gave_up() { return starts_ > kStarts ? ++told_ : 0; }
  static constexpr int kStarts = 5;

 private:
  bool ready();
  // A fresh read of `implant` in the reference program; false unless it came back clean.
  bool read_fresh(const SimImplant& implant, QJsonObject& report);
  // Whatever a box asked is answered.
  void clear_boxes(QJsonObject& report);
  // Folds every Show/Hide group of the panel out, learning which controls each one folds.
  std::optional<ReadPanel> unfold(QJsonObject report);
  // Clicks the panel's box `name`; false unless the program stayed idle without a box.
  bool click_box(const QString& name, QJsonObject& report);
  QString bin_, folder_;
  std::unique_ptr<SimProcess> sim_;
  std::unique_ptr<AppProcess> app_;
  std::map<std::string, std::optional<ReadPanel>> cache_;
  std::map<std::string, std::optional<QString>> impedances_;
  int starts_ = 0;
  int told_ = 0;
};

}  // namespace explorer
