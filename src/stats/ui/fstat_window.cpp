#include "stats/ui/fstat_window.h"


#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>

#include "common/ui/blocking_windows.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"
#include "link/unknown_outcome.h"
#include "mainwin/core/twips.h"
#include "mainwin/flat_button.h"
#include "stats/stat_commands.h"
#include "stats/stat_log_entries.h"
#include "stats/print_refusal.h"
#include "stats/ui/stat_views.h"

namespace {

int px(double twips) { return int(twips_to_px(twips)); }

QFrame* make_shape(QWidget* parent, int left, QColor colour) {
  auto* f = new QFrame(parent);
  f->setAutoFillBackground(true);
  QPalette p = f->palette();
  p.setColor(QPalette::Window, colour);
  f->setPalette(p);
  f->setGeometry(px(left), px(5040), px(735), 1);
  return f;
}

QLabel* make_label(QWidget* parent, const QString& text, int left, int top, int width) {
  auto* l = new QLabel(text, parent);
  l->move(px(left), px(top));
  if (width > 0) l->setFixedWidth(px(width));
  return l;
}

}  // namespace

FstatWindow::FstatWindow(ProgramState& st, StatsHost& host, QWidget* parent)
    : QDialog(parent),
      st_(st),
      host_(host),
      serial_text_(host.serial_label()),
      main_caption_(host.main_caption()),
      model_(st.model_code) {
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(px(10740), px(7245));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(224, 224, 224));
  setPalette(pal);
  const QSize main = host.main_window_size();
  move((main.width() - width()) / 2, (main.height() - height()) / 2);
  setWindowTitle(load_lang_string(st, 106));

  tabs_ = new QTabWidget(this);
  tabs_->setGeometry(px(120), px(120), px(10335), px(6135));
  auto* counts = new QWidget;
  auto* histo = new QWidget;
  tabs_->addTab(counts, load_lang_string(st, 57));
  tabs_->addTab(histo, load_lang_string(st, 95));
  tabs_->setCurrentIndex(0);

  grid_ = make_stat_grid(counts);
  grid_->setGeometry(px(240), px(720 - 360), px(9735), px(4335));
  // Whatever moves the current row (a click, the arrow keys, Page Up), the bars, the counters and
  // the printout follow it: the window shows one read at a time.
  connect(grid_, &QTableWidget::currentCellChanged, this,
          [this](int r, int, int, int) { show_row(r, false); });
  connect(grid_, &QTableWidget::cellClicked, this, [this](int r, int) { show_row(r, true); });

  const QColor shadow = palette().color(QPalette::Dark);
  for (QWidget** w : {&histo1_, &histo2_}) {
    *w = new QWidget(histo);
    (*w)->setAutoFillBackground(true);
    QPalette p = (*w)->palette();
    p.setColor(QPalette::Window, shadow);
    (*w)->setPalette(p);
  }
  // Below the bars' base line the frames hold the captions, two lines of them where needed.
  const int frame_h = px(5055) + 2 * QFontMetrics(QFont(font().family(), 8)).lineSpacing() + 4;
  histo1_->setGeometry(px(240), px(480 - 360), px(2415), frame_h);
  histo2_->setGeometry(px(3000), px(480 - 360), px(7215), frame_h);
  const QColor red(255, 192, 192), green(192, 255, 192), grey(192, 192, 192);
  shapes_["Pace"] = make_shape(histo1_, 240, red);
  shapes_["Sense"] = make_shape(histo1_, 1320, green);
  labels_["Pace"] = make_label(histo1_, "", 240, 120, 0);
  labels_["Sense"] = make_label(histo1_, "", 1440, 120, 0);
  const std::pair<const char*, int> right[] = {{"S80", 240},   {"S100", 1200}, {"S120", 2160},
                                               {"S140", 3120}, {"S160", 4080}, {"Ncnt", 5040},
                                               {"Np", 6000}};
  for (auto [name, left] : right) {
    shapes_[name] = make_shape(histo2_, left, QString(name).startsWith('S') ? green : grey);
    labels_[name] = make_label(histo2_, "", left, 120, 700);
  }
  labels_["Les"] = make_label(histo2_, "", 6960, 120, 700);
  // One caption under each bar, centred on it and no wider than the bars' pitch: captions
  // spaced out with blanks in one line drift off their bars in any font but the one they were
  // spaced for, and a caption wider than the pitch runs into its neighbour. A longer caption
  // takes two lines.
  auto caption = [&](QWidget* f, const QString& t, int bar_left, bool shown) {
    constexpr int kPitch = 960, kWidth = kPitch - 30;
    QLabel* l = make_label(f, t, bar_left + 735 / 2 - kWidth / 2, 5055, kWidth);
    QFont small = l->font();
    small.setPointSizeF(8);
    l->setFont(small);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const QFontMetrics fm(small);
    if (fm.horizontalAdvance(t) > l->width() && t.contains(' '))
      l->setText(QString(t).replace(t.lastIndexOf(' '), 1, '\n'));
    l->setFixedHeight(int(l->text().count('\n') + 1) * fm.lineSpacing() + 2);
    l->setStyleSheet("color: palette(highlighted-text);");
    l->setVisible(shown);
  };
  const bool dual = model_.dual();
  caption(histo1_, "Pace", 240, !dual);
  caption(histo1_, "Sense", 1320, !dual);
  const std::pair<const char*, int> single_bars[] = {
      {"<80", 240}, {"<100", 1200}, {"<120", 2160}, {"<140", 3120}, {">140", 4080}};
  for (auto [t, left] : single_bars) caption(histo2_, t, left, !dual);
  const std::pair<const char*, int> dual_bars[] = {
      {"A Pace", 240}, {"A Sens", 1200}, {"VPace", 2160}, {"Vsens", 3120}};
  for (auto [t, left] : dual_bars) caption(histo2_, t, left, dual);
  caption(histo2_, "Noise Count", 5040, true);
  caption(histo2_, "Noise Pacing", 6000, true);
  histo1_->setVisible(!dual);
  // The dual layout has no fifth rate bar: its shape would stand as a stray line without caption.
  shapes_["S160"]->setVisible(!dual);
  labels_["S160"]->setVisible(!dual);

  const std::pair<QString, int> buttons[] = {{load_lang_string(st, 79), 480},
                                             {load_lang_string(st, 110), 1680},
                                             {"Exit", 2880},
                                             {load_lang_string(st, 126), 6120}};
  for (const auto& [text, left] : buttons) {
    auto* b = new FlatButton(text, this);
    b->setGeometry(px(left), px(6360), px(975), px(375));
    buttons_.push_back(b);
  }
  connect(buttons_[0], &FlatButton::clicked, this, &FstatWindow::read);
  connect(buttons_[1], &FlatButton::clicked, this, &FstatWindow::reset);
  connect(buttons_[2], &FlatButton::clicked, this, &FstatWindow::close);
  // Print acts on mouse-down.
  connect(buttons_[3], &FlatButton::mouseDown, this, [this] { print(); });

  if (!(st.sn_hi == 255 && st.sn_lo == 255)) {
    QString error;
    if (const auto file = host.read_command_log(kOlderRecordLength, error)) {
      model_.replay(st, *file);
    } else {
      show_replay_error(error);
    }
  }
  st.is_stat_replay = false;
  refresh();
  show_offered_commands();
}

QLabel* FstatWindow::bar_label(const QString& name) const {
  auto it = labels_.find(name);
  return it == labels_.end() ? nullptr : it->second;
}

QFrame* FstatWindow::bar_shape(const QString& name) const {
  auto it = shapes_.find(name);
  return it == shapes_.end() ? nullptr : it->second;
}

void FstatWindow::refresh() {
  {
    // Rebuilding the table moves its current cell on the way; the model's row is put back.
    const QSignalBlocker quiet(grid_);
    show_grid(grid_, model_.grid(), true, false);
    // "    Date" spans the two header rows.
    grid_->setSpan(0, 1, 2, 1);
  }
  widen_for_grids(this, tabs_, {grid_});
  refresh_bars();
}

void FstatWindow::refresh_bars() {
  for (const auto& [name, bar] : model_.bars()) {
    QFrame* s = shapes_.at(name);
    QLabel* l = labels_.at(name);
    if (!bar.drawn) continue;
    s->setGeometry(s->x(), px(bar.top), s->width(), std::max(0, px(bar.height)));
    l->setText(bar.label);
    // As wide as its text: a value is never cut.
    const int need = l->fontMetrics().horizontalAdvance(bar.label) + 2 * l->margin() + 2;
    l->setFixedWidth(name != "Pace" && name != "Sense" ? std::max(need, px(700)) : need);
    l->move(l->x(), px(bar.label_top));
    l->raise();
  }
}

void FstatWindow::set_busy(bool on) {
  busy_ = on;
  show_offered_commands();
}

void FstatWindow::show_offered_commands(bool main_offers, const QString& held_by) {
  main_offers_ = main_offers;
  held_by_ = held_by;
  show_offered_commands();
}

void FstatWindow::show_offered_commands() {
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
  grid_->setEnabled(!busy_);
  setWindowTitle(stats_window_title(st_, offered, main_offers_, held_by_));
}

void FstatWindow::read() {
  if (viewed() || busy_ || !main_offers_ || !implant_commands_offered(st_)) return;
  set_busy(true);
  CommandContext c{st_, host_.port(), host_.effects(), host_.command_log()};
  const int session = st_.implant_session;
  const StatResult r = read_statistics(c);
  set_busy(false);
  if (r == StatResult::LinkLost || r == StatResult::Busy) return;
  // The read's "Interrogate?" read another implant: this window was the one before's, and the
  // interrogation has set the commands for the one in hand.
  if (st_.implant_session != session) return;
  if (r == StatResult::Done) {
    show();
    raise();
    host_.release_stat_button();
    st_.is_stat_replay = false;
    model_.append_row(st_, QDateTime::currentDateTime());
    refresh();
    release_port(c);
  }
  c.port.set_receive_threshold(kReceiveThreshold);
  c.fx.but_stat(true, true);
  c.fx.start_watchdog(kWatchdogCommandMs);
}

void FstatWindow::reset() {
  if (viewed() || busy_ || !main_offers_ || !implant_commands_offered(st_)) return;
  set_busy(true);
  CommandContext c{st_, host_.port(), host_.effects(), host_.command_log()};
  reset_statistics(c);
  set_busy(false);
}

void FstatWindow::show_row(int row, bool clicked) {
  if (row < 0) return;
  if (clicked || row != model_.shown_row()) model_.click(st_, row);
  // A header row is no read: the current row goes back to the read shown.
  if (grid_->currentRow() != model_.shown_row()) {
    const QSignalBlocker quiet(grid_);
    grid_->setCurrentCell(model_.shown_row(), 1);
  }
  refresh_bars();
}

bool FstatWindow::print_to(QPrinter& printer) {
  const auto doc = model_.printout(st_, serial_text_, main_caption_,
                                   QDateTime::currentDateTime());
  if (!doc) return false;
  return print_page(printer, *doc);
}

void FstatWindow::print() {
  // Asked while an urgent call runs or is owed: taken once the call has ended (and the implant's
  // values are confirmed again, as the check below asks).
  if (blocking::put_off_for_urgent(this, [this] { print(); })) return;
  if (busy_ || !implant_commands_offered(st_)) return;
  // No pacemaker identified, or no read shown (none read or replayed yet, or an empty row):
  // nothing to print, so no printer to choose; the box says why.
  if (const QString why = nothing_to_print(serial_text_, model_.holds_read(model_.shown_row())); !why.isEmpty()) {
    MessageRequest box;
    box.text = why.toStdString();
    message_box().ask(box);
    return;
  }
  print_with_dialog(this, [this](QPrinter& p) { return print_to(p); });
}

void FstatWindow::closeEvent(QCloseEvent* event) {
  // A read or reset still waiting for its reply keeps the window open.
  if (!may_close()) {
    event->ignore();
    return;
  }
  // A viewed log's window was never the implant in hand's: its closing leaves the main window's
  // commands and Statistics button as they are.
  if (!viewed()) release_stats_button(st_, host_);
  event->accept();
}

bool FstatWindow::may_close() const {
  // A read or reset still waiting for its reply, or a box or dialog of this window still open
  // (its loop runs in it), keeps the window: it would be deleted under them.
  return !busy_ && !blocking::loop_runs_in(this);
}

void FstatWindow::reject() {
  if (!may_close()) return;
  // As the close button: the statistics button comes up with the window.
  close();
}
