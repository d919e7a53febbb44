#include "stats/ui/stats_window_opener.h"

#include "common/families.h"
#include "common/ui/blocking_windows.h"
#include "stats/stat_protocol.h"
#include "stats/ui/fstat_n_window.h"
#include "stats/ui/fstat_window.h"

namespace {

// A statistics window stands beside the main window (not modal) and goes when closed.
QDialog* shown_beside(QDialog* w) {
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setModal(false);
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

}  // namespace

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
  return shown_beside(w);
}

QDialog* StatsWindowOpener::open_window() const {
  if (plus_) return plus_;
  return older_;
}

void StatsWindowOpener::show_offered_commands(bool main_offers, const QString& held_by) {
  if (plus_) plus_->show_offered_commands(main_offers, held_by);
  if (older_) older_->show_offered_commands(main_offers, held_by);
}

namespace {

// What a viewed log's window keeps for its life: the log's implant, in a state of its own (the
// replay fills its counts, never the implant in hand's), and the host that reads the log.
class ViewedLogStats : public QObject {
 public:
  ViewedLogStats(const ProgramState& log, std::unique_ptr<StatsHost> host)
      : st(std::make_unique<ProgramState>(log)), host(std::move(host)) {}
  std::unique_ptr<ProgramState> st;
  std::unique_ptr<StatsHost> host;
};

}  // namespace

QDialog* StatsWindowOpener::show_view(const ProgramState& log, std::unique_ptr<StatsHost> host,
                                      QWidget* owner) {
  close_view();
  auto* kept = new ViewedLogStats(log, std::move(host));
  QDialog* w = nullptr;
  if (is_plus_family(log.model_code))
    w = new FstatNWindow(*kept->st, *kept->host, owner);
  else
    w = new FstatWindow(*kept->st, *kept->host, owner);
  kept->setParent(w);
  view_ = w;
  return shown_beside(w);
}

void StatsWindowOpener::close_view() {
  if (!view_) return;
  QPointer<QDialog> w = view_;
  view_ = nullptr;
  blocking::when_free(w, [w] {
    if (w) w->close();
  });
}
