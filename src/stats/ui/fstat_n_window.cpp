#include "stats/ui/fstat_n_window.h"


#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPrinter>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>

#include "common/ui/blocking_windows.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "link/unknown_outcome.h"
#include "mainwin/core/twips.h"
#include "mainwin/flat_button.h"
#include "stats/stat_commands.h"
#include "stats/stat_log_entries.h"
#include "stats/print_refusal.h"
#include "stats/ui/stat_views.h"

namespace {

int px(double twips) { return int(twips_to_px(twips)); }

const char* kTabCaptions[] = {"Pace/Sens Counts", "Rate Histogram",   "AV Conduction",
                              "AV Histogram",     "Impedance Values", "Impedance Graph",
                              "AT Duration",      "AF Duration",      "Others"};

struct Place {
  int x, y, w, h;
};
// Grid or chart box of each tab, relative to the tab control.
const Place kPlaces[] = {{240, 840, 9015, 5055}, {360, 900, 8895, 4935}, {480, 840, 8295, 4575},
                         {360, 720, 8775, 5175}, {240, 840, 8895, 4815}, {240, 840, 9015, 4935},
                         {240, 840, 9015, 5055}, {240, 840, 9015, 5055}, {480, 1080, 7455, 4455}};

bool is_chart_tab(int t) { return t == 1 || t == 3 || t == 5; }

}  // namespace

FstatNWindow::FstatNWindow(ProgramState& st, StatsHost& host, QWidget* parent)
    : QDialog(parent),
      st_(st),
      host_(host),
      serial_text_(host.serial_label()),
      main_caption_(host.main_caption()),
      model_(st.model_code) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(px(9855), px(7275));
  setWindowTitle(load_lang_string(st, 106));

  tabs_ = new QTabWidget(this);
  tabs_->setGeometry(px(120), px(360), px(9615), px(6015));
  // The tab bar is about 480 twips high; the design places the controls below it.
  for (int t = 0; t < 9; ++t) {
    auto* page = new QWidget;
    tabs_->addTab(page, kTabCaptions[t]);
    const Place& p = kPlaces[t];
    if (is_chart_tab(t)) {
      charts_[t] = new ChartBox(p.w, p.h, page);
      charts_[t]->move(px(p.x), px(p.y - 480));
    } else {
      auto* g = make_stat_grid(page);
      g->setGeometry(px(p.x), px(p.y - 480), px(p.w), px(p.h));
      grids_[t] = g;
    }
  }
  // Whatever makes a row current (a click, the arrow keys, Page Up), the charts and the printout
  // take the read it belongs to.
  for (int t : {0, 2, 4, 6, 7, 8})
    connect(grids_[t], &QTableWidget::currentCellChanged, this,
            [this, t](int r, int, int, int) { follow_row(t, r); });
  // A click into a grid of read groups makes the group's first row current.
  connect(grids_[0], &QTableWidget::cellClicked, this, [this](int r, int) {
    model_.click_counts(r);
    grids_[0]->setCurrentCell(model_.counts.current_row, 0);
  });
  connect(grids_[4], &QTableWidget::cellClicked, this, [this](int r, int) {
    model_.click_imp(r);
    grids_[4]->setCurrentCell(model_.imp.current_row, 0);
  });

  const std::pair<QString, int> buttons[] = {{load_lang_string(st, 79), 240},
                                             {load_lang_string(st, 110), 1320},
                                             {"Exit", 2880},
                                             {load_lang_string(st, 126), 4080}};
  for (const auto& [text, left] : buttons) {
    auto* b = new FlatButton(text, this);
    b->setGeometry(px(left), px(6600), px(855), px(495));
    buttons_.push_back(b);
  }
  read_ = buttons_[0];
  connect(buttons_[0], &FlatButton::clicked, this, &FstatNWindow::read);
  connect(buttons_[1], &FlatButton::clicked, this, &FstatNWindow::reset);
  connect(buttons_[2], &FlatButton::clicked, this, &FstatNWindow::close);
  connect(buttons_[3], &FlatButton::clicked, this, &FstatNWindow::print);

  QString error;
  if (const auto file = host.read_command_log(kPlusRecordLength, error)) {
    model_.replay(st, *file);
  } else {
    // Shown once; the window then opens with nothing replayed.
    show_replay_error(error);
  }
  st.is_stat_replay = false;
  refresh_grids();
  fit_tabs();
  connect(tabs_, &QTabWidget::currentChanged, this, &FstatNWindow::tab_changed);
  tabs_->setCurrentIndex(0);
  activate();
  show_offered_commands();
}

// Every tab in view, none behind the tab bar's scroll arrows: the window widens for the tab bar
// as far as the screen allows, the tab captions get a smaller font where even that is not enough,
// and the grids take the page's new width, so that fewer of their columns sit behind sideways
// scrolling.
void FstatNWindow::fit_tabs() {
  QTabBar* bar = tabs_->tabBar();
  tabs_->setUsesScrollButtons(false);
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const int room = screen ? screen->availableGeometry().width() - 16 : width();
  const int margin = width() - tabs_->width();
  auto needed = [&] { return bar->sizeHint().width() + margin + 8; };
  if (needed() > room) {
    QFont f = bar->font();
    f.setPointSizeF(8);
    bar->setFont(f);
  }
  const int w = std::min(room, std::max(width(), needed()));
  const int grow = w - width();
  if (grow <= 0) return;
  setFixedSize(w, height());
  tabs_->resize(tabs_->width() + grow, tabs_->height());
  for (QTableWidget* g : grids_)
    if (g) g->resize(g->width() + grow, g->height());
}

QTableWidget* FstatNWindow::grid(int tab) const {
  return tab >= 0 && tab < 9 ? grids_[tab] : nullptr;
}
ChartBox* FstatNWindow::chart(int tab) const {
  return tab >= 0 && tab < 9 ? charts_[tab] : nullptr;
}

void FstatNWindow::follow_row(int tab, int row) {
  switch (tab) {
    case 0:
      model_.click_counts(row);
      break;
    case 4:
      model_.click_imp(row);
      break;
    default: {
      // The other grids have no read groups: the current row is the read.
      StatGrid& g = tab == 2 ? model_.av : tab == 6 ? model_.at : tab == 7 ? model_.af : model_.other;
      if (row >= g.fixed_rows && row < g.rows()) g.current_row = row;
    }
  }
}

void FstatNWindow::refresh_grids() {
  // Rebuilding a table moves its current cell on the way; the model's rows stay as they are.
  const std::pair<int, const StatGrid*> shown[] = {{0, &model_.counts}, {2, &model_.av},
                                                   {4, &model_.imp},    {6, &model_.at},
                                                   {7, &model_.af},     {8, &model_.other}};
  for (const auto& [t, g] : shown) {
    const QSignalBlocker quiet(grids_[t]);
    show_grid(grids_[t], *g, false, t == 0 || t == 4 || t == 6 || t == 7);
  }
  widen_for_grids(this, tabs_, std::vector<QTableWidget*>(std::begin(grids_), std::end(grids_)));
}

void FstatNWindow::activate() {
  const QSize main = host_.main_window_size();
  move((main.width() - width()) / 2, (main.height() - height()) / 2);
  // A tab the family lacks is hidden and disabled: the tab bar's keys and wheel step over
  // disabled tabs only, so a hidden one that stayed enabled could still be reached by them.
  for (int t = 0; t < 9; ++t) {
    tabs_->setTabVisible(t, model_.tab_visible(t));
    tabs_->setTabEnabled(t, model_.tab_visible(t));
  }
  if (!model_.tab_visible(tabs_->currentIndex())) tabs_->setCurrentIndex(0);
}

void FstatNWindow::showEvent(QShowEvent* event) {
  activate();
  QDialog::showEvent(event);
}

void FstatNWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) activate();
  QDialog::changeEvent(event);
}

void FstatNWindow::tab_changed(int tab) {
  // While a request waits, the tab that decides what it fills stays current.
  if (busy_) {
    if (tab != busy_tab_) tabs_->setCurrentIndex(busy_tab_);
    return;
  }
  if (!model_.tab_visible(tab)) {
    tabs_->setCurrentIndex(0);
    return;
  }
  show_offered_commands();
  switch (tab) {
    case 1:
      charts_[1]->set_drawing(model_.draw_rate_histogram(8895, 4935, charts_[1]->text_size()));
      break;
    case 3:
      charts_[3]->set_drawing(model_.draw_av_counts(8775, 5175, charts_[3]->text_size()));
      break;
    case 5:
      charts_[5]->set_drawing(
          model_.draw_imp_graph(st_, 9015, 4935, charts_[5]->text_size()));
      break;
    case 6: {
      model_.fill_at_grid(st_, QDateTime::currentDateTime());
      const QSignalBlocker quiet(grids_[6]);
      show_grid(grids_[6], model_.at, false, true);
      break;
    }
  }
}

void FstatNWindow::set_busy(bool on) {
  busy_ = on;
  busy_tab_ = tabs_->currentIndex();
  // The tab decides what a read fills: it stays put until the read has ended.
  tabs_->tabBar()->setEnabled(!on);
  show_offered_commands();
}

void FstatNWindow::show_offered_commands(bool main_offers, const QString& held_by) {
  main_offers_ = main_offers;
  held_by_ = held_by;
  show_offered_commands();
}

void FstatNWindow::show_offered_commands() {
  // A viewed log's statistics: only looked at. Exit and Print (the log's page) stay.
  if (viewed()) {
    for (FlatButton* b : buttons_) b->setEnabled(!busy_ && b != buttons_[0] && b != buttons_[1]);
    setWindowTitle(viewed_stats_window_title(st_, host_.viewed_log()));
    return;
  }
  const bool offered = implant_commands_offered(st_);
  for (FlatButton* b : buttons_) b->setEnabled(!busy_ && (offered || b == buttons_[2]));
  // Read and Reset are implant commands: not offered while the main window offers none.
  for (FlatButton* b : {buttons_[0], buttons_[1]})
    if (!main_offers_) b->setEnabled(false);
  // The impedance graph is drawn from the grid's reads: it has nothing to read itself.
  if (tabs_->currentIndex() == 5) read_->setEnabled(false);
  setWindowTitle(stats_window_title(st_, offered, main_offers_, held_by_));
}

void FstatNWindow::read() {
  if (viewed() || busy_ || !main_offers_ || !implant_commands_offered(st_)) return;
  const int tab = tabs_->currentIndex();
  // Nothing is read for a page the family does not have.
  if (tab == 5 || !model_.tab_visible(tab)) return;
  if ((tab == 4) && st_.pm.ldmon_only_on == 0) {
    MessageRequest box;
    box.text = load_lang_string(st_, 177).toStdString();
    box.icon = "";
    message_box().ask(box);
    return;
  }
  const int group = tab == 1 ? 0 : tab == 3 ? 2 : tab;
  set_busy(true);
  CommandContext c{st_, host_.port(), host_.effects(), host_.command_log()};
  const StatResult r = read_plus_statistics(c, group);
  set_busy(false);
  if (r != StatResult::Done) return;
  host_.release_stat_button();
  model_.after_read(st_, tab, QDateTime::currentDateTime());
  refresh_grids();
  if (tab == 0 || tab == 1)
    charts_[1]->set_drawing(model_.draw_rate_histogram(8895, 4935, charts_[1]->text_size()));
  if (tab == 2 || tab == 3)
    charts_[3]->set_drawing(model_.draw_av_counts(8775, 5175, charts_[3]->text_size()));
}

void FstatNWindow::reset() {
  if (viewed() || busy_ || !main_offers_ || !implant_commands_offered(st_)) return;
  set_busy(true);
  CommandContext c{st_, host_.port(), host_.effects(), host_.command_log()};
  reset_statistics(c);
  set_busy(false);
}

bool FstatNWindow::print_to(QPrinter& printer) {
  const int tab = tabs_->currentIndex();
  if (!model_.tab_visible(tab)) return false;
  const auto doc = model_.printout(st_, tab, kTabCaptions[tab], serial_text_,
                                   main_caption_, QDateTime::currentDateTime());
  if (!doc) return false;
  return print_page(printer, *doc, is_chart_tab(tab) ? charts_[tab] : nullptr);
}

void FstatNWindow::print() {
  // Asked while an urgent call runs or is owed: taken once the call has ended (and the implant's
  // values are confirmed again, as the check below asks).
  if (blocking::put_off_for_urgent(this, [this] { print(); })) return;
  if (busy_ || !implant_commands_offered(st_)) return;
  // No pacemaker identified, or no read shown (none read or replayed yet, or an empty row):
  // nothing to print, so no printer to choose; the box says why.
  if (const QString why = nothing_to_print(serial_text_, model_.holds_read(tabs_->currentIndex())); !why.isEmpty()) {
    MessageRequest box;
    box.text = why.toStdString();
    message_box().ask(box);
    return;
  }
  print_with_dialog(this, [this](QPrinter& p) { return print_to(p); });
}

void FstatNWindow::closeEvent(QCloseEvent* event) {
  // A read still waiting for its pages must not fill a closed window.
  if (!may_close()) {
    event->ignore();
    return;
  }
  // A viewed log's window was never the implant in hand's: its closing leaves the main window's
  // commands and Statistics button as they are.
  if (!viewed()) release_stats_button(st_, host_);
  event->accept();
}

bool FstatNWindow::may_close() const {
  // A read or reset still waiting for its reply, or a box or dialog of this window still open
  // (its loop runs in it), keeps the window: it would be deleted under them.
  return !busy_ && !blocking::loop_runs_in(this);
}

void FstatNWindow::reject() {
  if (!may_close()) return;
  // As the close button: the statistics button comes up with the window.
  close();
}
