/*
 * Replaces an open threshold window with a newly loaded one, and looks up main-window captions by
 * button name.
 */
#include "threshold/ui/show_thr_form.h"

ThresholdWindow* show_thr_form(QPointer<ThresholdWindow>& current, ProgramState& st, PortIo& port,
                               CommandEffects& fx, CommandLog& log, ThresholdHost& host,
                               QWidget* owner, const QPoint& panel_top_left) {
  if (current) {
    current->close_by_test();
    current = nullptr;
  }
  st.thr_test_open = true;
  auto* w = new ThresholdWindow(st, port, fx, log, host, owner);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->load();
  w->place_below_panel(panel_top_left);
  w->show();
  // Stored last, so current is still null while load() and show() run.
  current = w;
  return w;
}

QString panel_caption(const PanelModel& pm, std::string_view name) {
  const std::optional<Ctl> c =
      PanelModel::find(QString::fromUtf8(name.data(), qsizetype(name.size())));
  return c ? pm[*c].caption : QString();
}
