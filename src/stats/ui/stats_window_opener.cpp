#include "stats/ui/stats_window_opener.h"

#include "common/families.h"
#include "stats/stat_protocol.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"

QDialog* StatsWindowOpener::show(ProgramState& st, StatsHost& host, QWidget* owner,
                                 bool main_offers, const QString& held_by) {
  QDialog* w = nullptr;
  if (is_plus_family(st.model_code)) {
    if (!plus_) plus_ = new FstatNWindow(st, host, owner);
    w = plus_;
  } else {
    if (!older_) older_ = new FstatWindow(st, host, owner);
    w = older_;
  }
  show_offered_commands(main_offers, held_by);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setModal(false);
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

QDialog* StatsWindowOpener::open_window() const {
  if (plus_) return plus_;
  return older_;
}

void StatsWindowOpener::show_offered_commands(bool main_offers, const QString& held_by) {
  if (plus_) plus_->show_offered_commands(main_offers, held_by);
  if (older_) older_->show_offered_commands(main_offers, held_by);
}
