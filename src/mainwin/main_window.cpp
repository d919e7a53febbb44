#include "mainwin/main_window.h"

#include "common/box_origin.h"

#include "link/unknown_outcome.h"

#include <algorithm>
#include <utility>
#include <QMouseEvent>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QTableWidget>
#include <QTime>
#include <QToolBar>
#include <QWindow>
#include <cstdlib>

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "common/owed_store.h"
#include "common/owed_temp_pacing.h"
#include "link/unknown_outcome.h"
#include "mainwin/core/screen_geometry.h"
#include "mainwin/core/twips.h"
#include "mainwin/click_run.h"
#include "mainwin/flat_button.h"
#include "mainwin/lock_key_state.h"
#include "mainwin/panel_colours.h"
#include "mainwin/param_panel.h"
#include "mainwin/toolbar_icons.h"
#include "models/implant_session.h"
#include "models/model_family.h"
#include "models/param_twins.h"

namespace {

constexpr int kTxtGain = 61;
constexpr int kTxtSensitivity = 62;

// The highlight rules over the panel model; the window itself is the only other window known.
class WindowRegistry : public PanelControlRegistry {
 public:
  WindowRegistry(PanelModel& pm, const QMainWindow& main,
                 const std::vector<QPointer<QWidget>>* windows = nullptr)
      : PanelControlRegistry(pm), main_(main), windows_(windows) {}
  bool main_maximised() const override { return main_.isMaximized(); }
  QString window_name(WinId w) const override {
    const QWidget* f = at(w);
    return f ? f->objectName() : QString();
  }
  bool window_visible(WinId w) const override {
    const QWidget* f = at(w);
    return f && f->isVisible();
  }
  void unload_window(WinId w) override {
    if (QWidget* f = at(w)) f->close();
  }

 private:
  QWidget* at(WinId w) const {
    if (!windows_ || w < 0 || w >= static_cast<WinId>(windows_->size())) return nullptr;
    return (*windows_)[static_cast<std::size_t>(w)].data();
  }
  const QMainWindow& main_;
  const std::vector<QPointer<QWidget>>* windows_;
};

QRect window_rect(const PanelModel& pm, Ctl c) {
  const PanelControl& p = pm[c];
  return QRect(qRound(p.left - pm.window_origin_x), qRound(p.top), qRound(p.width),
               qRound(p.height));
}

void say(const QString& text) {
  MessageRequest r;
  r.text = text.toStdString();
  message_box().ask(r);
}

// Families whose temporary pacing is refused while Auto Measure is on (no family included, as
// ever).
bool auto_measure_family(int code) {
  return code <= 0 || is_old_single_family(code) || is_dual_rr_or_plus_family(code);
}

// The implant's Auto Measure as programmed (not an edit on the screen): it is the implant that
// would measure while pacing fast.
bool implant_auto_measure_on(const ProgramState& st) {
  const ParamSet& p = st.pm;
  if (is_dual_rr_or_plus_family(st.model_code)) return p.am_a_on == 1 || p.am_v_on == 1;
  return p.am_on == -1;
}

// Counts the mouse presses that land in one window, whichever of its widgets takes them.
class PressCounter : public QObject {
 public:
  PressCounter(QWidget* window, int& count) : QObject(window), window_(window), count_(count) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_)
      ++count_;
    return false;
  }

 private:
  QWidget* window_;
  int& count_;
};

}  // namespace

MainWindow::MainWindow(ProgramState& st, QWidget* parent) : QMainWindow(parent), st_(st) {
  setWindowTitle(view_.caption);
  setWindowIcon(window_icon());
  build_menus();
  build_toolbar();
  build_status_bar();
  build_central();

  // Counts the presses inside this window (see activate_main).
  qApp->installEventFilter(new PressCounter(this, presses_));
  timer1_.setSingleShot(true);
  timer1_.setInterval(100);
  connect(&timer1_, &QTimer::timeout, this, [this] { set_command_states(false, false); });

  clock_.setInterval(1000);
  connect(&clock_, &QTimer::timeout, this, [this] {
    view_.status[5] = QTime::currentTime().toString(QStringLiteral("h:mm AP"));
    status_[5]->setText(view_.status[5]);
    show_lock_keys();
  });
}

MainWindow::~MainWindow() = default;

TextLookup MainWindow::text() const {
  const ProgramState* st = &st_;
  return [st](int n) { return load_lang_string(*st, n); };
}

FlatButton* MainWindow::command_button(Ctl c) const {
  switch (c) {
    case Ctl::interrogate_button:
      return command_buttons_[0];
    case Ctl::program_button:
      return command_buttons_[1];
    case Ctl::cancel_button:
      return command_buttons_[2];
    default:
      return nullptr;
  }
}

namespace {
// Interrogate and Program exchange with the implant; Cancel (the third) does not.
bool exchanges_with_implant(int command_button) { return command_button < 2; }
}  // namespace

void MainWindow::run(const std::function<void()>& handler) {
  if (std::find(running_handlers_.begin(), running_handlers_.end(), &handler) !=
      running_handlers_.end())
    return;
  running_handlers_.push_back(&handler);
  struct Done {
    std::vector<const std::function<void()>*>& running;
    const std::function<void()>* handler;
    ~Done() { std::erase(running, handler); }
  } done{running_handlers_, &handler};
  if (handler) handler();
  refresh();
}

OnePress* MainWindow::one_press(QObject* button) {
  return new OnePress(button, [this] { return !running_handlers_.empty() || st_.command_running; });
}

void MainWindow::run_urgent() {
  if (handlers_.urgent) handlers_.urgent();
  refresh();
}

// ---------------------------------------------------------------------------------------------
// Building the window

void MainWindow::build_menus() {
  QHash<QString, QMenu*> menus;
  for (const MenuItemInfo& e : menu_entries()) {
    const QString name = QString::fromLatin1(e.name);
    const QString caption = QString::fromUtf8(e.caption);
    if (QString::fromLatin1(e.menu).isEmpty() &&
        (name == u"file" || name == u"tbtool" || name == u"Slog" || name == u"TBECG" ||
         name == u"models")) {
      QMenu* m = name == u"models" ? menuBar()->addMenu(caption) : new QMenu(caption, this);
      menus.insert(name, m);
      actions_.insert(name, m->menuAction());
      continue;
    }
    QAction* a = nullptr;
    if (QString::fromLatin1(e.menu).isEmpty()) {
      a = name == u"ab" ? menuBar()->addAction(caption) : new QAction(caption, this);
    } else {
      a = menus.value(QString::fromLatin1(e.menu))->addAction(caption);
    }
    if (name == u"MRI" || name == u"AFCNT" || name == u"ecgon" || name == u"ecgoff")
      a->setCheckable(true);
    actions_.insert(name, a);
    connect(a, &QAction::triggered, this, [this, name] {
      const Handlers& h = handlers_;
      if (name == u"MRI") {
        on_mri_safe_clicked(st_, view_, *this, text());
      } else if (name == u"ecgon" || name == u"ecgoff") {
        tick_ecg_menu(view_.cmds, name == u"ecgon");
        refresh();
      } else if (name == u"AFCNT") {
        on_af_counts_clicked(st_, view_, *this, text());
      } else if (name == u"ab") {
        say(about_text(text()));
      } else if (name == u"TBint") {
        run(h.interrogate);
      } else if (name == u"tbprog") {
        run(h.program);
      } else if (name == u"ugp") {
        run_urgent();
      } else if (name == u"tbimpd") {
        run(h.impedance);
      } else if (name == u"tbmark") {
        run(h.marker);
      } else if (name == u"tbstat") {
        toolbar_clicked(6);
      } else if (name == u"tbtemp") {
        toolbar_clicked(8);
      } else if (name == u"tbthresh") {
        run(h.threshold);
      } else if (name == u"act") {
        run(h.activity);
      } else if (name == u"rst") {
        run(h.reset);
      } else if (name == u"ecgrec") {
        run(h.ecg_record);
      } else if (name == u"iv") {
        run(h.interface_version);
      } else if (name == u"stDTTM") {
        run(h.set_date_time);
      } else if (name == u"openlog") {
        run(h.open_command_log);
      } else if (name == u"prtlog") {
        run(h.print_command_log);
      } else if (name == u"eclog") {
        run(h.open_ecg_log);
      } else if (name == u"thrlog") {
        run(h.open_threshold_log);
      } else if (name == u"life") {
        run(h.life);
      } else if (name == u"Opn") {
        run(h.open_patient_info);
      } else if (name == u"implant_data_menu") {
        run(h.implant_data);
      } else if (name == u"pinfo") {
        run(h.patient_info);
      }
      refresh();
    });
  }
  tools_ = menus.value(QStringLiteral("tbtool"));
  slog_ = menus.value(QStringLiteral("Slog"));
  models_ = menus.value(QStringLiteral("models"));
  for (int i = 0; i < kModelMenuEntries; ++i) {
    QAction* a = models_->addAction(QString());
    a->setCheckable(true);
    actions_.insert(CommandStates::model_entry(i), a);
    connect(a, &QAction::triggered, this, [this, i] { choose_model(i); });
  }
}

void MainWindow::build_toolbar() {
  tb1_ = addToolBar(QStringLiteral("Tb1"));
  tb1_->setMovable(false);
  tb1_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  tb1_->setIconSize(QSize(24, 24));
  // A click anywhere on the toolbar takes the highlight off, as a status bar panel does.
  tb1_->installEventFilter(this);
  tb1_->setProperty("stbar_panel", 0);
  for (const ToolbarButton& b : toolbar_buttons()) {
    QAction* a = b.separator ? tb1_->addSeparator()
                             : tb1_->addAction(toolbar_icon(b.index), QString::fromUtf8(b.text));
    actions_.insert(CommandStates::toolbar(b.index), a);
    if (b.separator) continue;
    a->setToolTip(QString::fromUtf8(b.tooltip));
    // Buttons that stay down while their stream, recording or window runs.
    if (b.index == 5 || (b.index >= 6 && b.index <= 9) || b.index == 15) a->setCheckable(true);
    const int index = b.index;
    OnePress* press = toolbar_press(index, tb1_->widgetForAction(a));
    connect(a, &QAction::triggered, this, [this, index, press] {
      if (press && !press->take()) {
        refresh();  // a button that stays down shows its command's state again
        return;
      }
      toolbar_clicked(index);
    });
    // The hint in status panel 1 follows the pointer over buttons 1 to 14.
    connect(a, &QAction::hovered, this, [this, index, a] {
      if (index > 14) return;
      view_.status[0] = a->toolTip();
      status_[0]->setText(view_.status[0]);
    });
  }
}

OnePress* MainWindow::toolbar_press(int index, QWidget* button) {
  if (!button) return nullptr;
  switch (index) {
    case 2:   // Interrogate
    case 3:   // Program
    case 5:   // Marker
    case 7:   // Impedance
      // An exchange with the implant, as the panel's Interrogate and Program.
      return one_press(button);
    case 6:   // Statistics
    case 8:   // Temporary
    case 9:   // Threshold
    case 15:  // ECG Recording
      // A window or a recording of its own, which waits on no exchange to open: only the clicks
      // of one double or triple click are one press.
    case 12:  // Urgent
      // Urgent sorts the presses that come while its call is owed or on its way (one of them may
      // ask for the set again); a double click's next click after a quick call is no press.
      return new OnePress(button, nullptr);
    default:
      // The others open a menu or a window and start nothing.
      return nullptr;
  }
}

int MainWindow::toolbar_width() const {
  int w = 2 * tb1_->contentsMargins().left() + 16;
  for (QAction* a : tb1_->actions()) {
    if (!a->isVisible()) continue;
    if (QWidget* b = tb1_->widgetForAction(a)) w += b->sizeHint().width() + tb1_->layout()->spacing();
  }
  return w;
}

// Every toolbar button stays in view, none behind the overflow arrow: on a narrow screen the
// names of two or more words break onto two lines, then the text and the icons get smaller.
void MainWindow::fit_toolbar(int width) {
  const QList<QAction*> actions = tb1_->actions();
  for (QAction* a : actions) a->setIconText(a->text());
  if (toolbar_width() <= width) return;
  for (QAction* a : actions) {
    const QString t = a->text();
    const qsizetype mid = t.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < t.size(); ++i)
      if (t[i] == u' ' && (best < 0 || std::abs(i - mid) < std::abs(best - mid))) best = i;
    if (best > 0) a->setIconText(t.left(best) + u'\n' + t.mid(best + 1));
  }
  if (toolbar_width() <= width) return;
  QFont f = tb1_->font();
  f.setPointSizeF(8);
  tb1_->setFont(f);
  if (toolbar_width() <= width) return;
  tb1_->setIconSize(QSize(16, 16));
}

// The keyboard's lock state is polled with the clock: no key event reaches the window while
// another application has the focus.
void MainWindow::show_lock_keys() {
  const std::optional<LockKeys> keys = read_lock_keys();
  view_.status[2] = caps_lock_text(keys);
  view_.status[3] = num_lock_text(keys);
  status_[2]->setText(view_.status[2]);
  status_[3]->setText(view_.status[3]);
}

void MainWindow::build_status_bar() {
  for (int i = 0; i < 6; ++i) {
    auto* label = new QLabel(this);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->installEventFilter(this);
    label->setProperty("stbar_panel", i + 1);
    status_[i] = label;
    if (i == 0)
      statusBar()->addWidget(label, 1);
    else
      statusBar()->addPermanentWidget(label);
  }
}

void MainWindow::build_central() {
  // The controls keep the places the maximised window gives them; a smaller window scrolls to
  // them, so the command buttons and the log list stay reachable.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("central_scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  central_ = new QWidget;
  scroll->setWidget(central_);
  setCentralWidget(scroll);
  panel_ = new ParamPanel(view_.panel, central_);
  panel_->setObjectName(QStringLiteral("parameter_panel"));
  connect(panel_, &ParamPanel::hint, this, [this](const QString& text) {
    view_.status[0] = text;
    status_[0]->setText(text);
  });
  // A press on the bare panel takes the highlight off the last parameter button.
  connect(panel_, &ParamPanel::bareClicked, this, [this] {
    WindowRegistry reg(view_.panel, *this);
    chk_active_ctrl(reg, active_, ctrl_id(Ctl::parameter_panel));
    refresh();
  });
  connect(panel_, &ParamPanel::clicked, this, [this](Ctl c) {
    WindowRegistry reg(view_.panel, *this);
    // Switches and the options dialog's openers leave the highlight where it is.
    if (!services_.keeps_highlight || !services_.keeps_highlight(c))
      chk_active_ctrl(reg, active_, ctrl_id(c));
    panel_choice(c);
    refresh();
  });
  connect(panel_, &ParamPanel::mouseDown, this,
          [this](Ctl c, Qt::MouseButton, Qt::KeyboardModifiers, double x, double y) {
            if (services_.panel_mouse_down) services_.panel_mouse_down(c, x, y);
          });
  // A check box switches its flag and leaves the mark on the parameter button last used.
  connect(panel_, &ParamPanel::checkClicked, this, [this](Ctl c, int value) { check_box_choice(c, value); });
  // The serial label flashes red when clicked.
  if (QWidget* serial_text = panel_->widget(Ctl::serial_label)) {
    serial_text->installEventFilter(this);
    serial_text->setProperty("flash_label", true);
  }
  auto* blank = new QFrame(central_);
  blank->setFrameStyle(QFrame::Box);
  blank->setStyleSheet(QStringLiteral("background: black;"));
  strip_ = blank;
  unread_notice_ = new QLabel(central_);
  unread_notice_->setObjectName(QStringLiteral("unread_implant_notice"));
  unread_notice_->setWordWrap(true);
  unread_notice_->setAlignment(Qt::AlignCenter);
  unread_notice_->setFrameStyle(QFrame::Box);
  // In the panel's red, as a warning over the greyed values.
  unread_notice_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; padding: 4px;")
                                    .arg(colour_of(PanelColour::Red).name()));
  unread_notice_->setAutoFillBackground(true);
  unread_notice_->hide();
  strip_->setObjectName(QStringLiteral("ecg_picture"));
  watch_strip_clicks(strip_);
  ecg_ = std::make_unique<EcgFrames>(central_, load_lang_string(st_, kTxtGain),
                                     load_lang_string(st_, kTxtSensitivity));
  connect(ecg_->freeze, &FlatButton::clicked, this, &MainWindow::freeze_clicked);
  // The gain step waits for the interface's reply in a nested event loop; run from inside the
  // slider's own press handler, the button's release would be handled before the slider starts
  // its auto-repeat, which would then step on by itself to the end. Queued, the press is over
  // first and the release stops the repeat.
  connect(ecg_->gain, &QSlider::valueChanged, this, &MainWindow::gain_slider_moved,
          Qt::QueuedConnection);
  connect(ecg_->level, &QSlider::valueChanged, this, [this](int position) {
    if (services_.level_slider) services_.level_slider(position);
  });
  // A click on either frame takes the highlight off the last parameter button, as the toolbar does.
  for (QWidget* frame :
       {static_cast<QWidget*>(ecg_->settings), static_cast<QWidget*>(ecg_->intervals)}) {
    frame->setProperty("keeps_highlight", true);
    frame->installEventFilter(this);
  }
  // The legend's "AS" hides the settings frame until the next layout pass shows it again.
  ecg_->as_legend->setProperty("hides_ecg_frame", true);
  ecg_->as_legend->installEventFilter(this);
  connect(ecg_->close, &FlatButton::clicked, this, &MainWindow::hide_ecg_settings);
  connect(ecg_->show_settings, &FlatButton::clicked, this, [this] {
    view_.panel[Ctl::ecg_frame].visible = true;
    ecg_->apply(view_.panel);
    ecg_->settings->raise();
  });
  size_button_ = new FlatButton(QStringLiteral("\u2195"), central_);
  size_button_->setObjectName(QStringLiteral("ecg_size_button"));
  connect(size_button_, &FlatButton::clicked, this, [this] {
    if (services_.toggle_strip_size) services_.toggle_strip_size();
    refresh();
  });
  list1_ = new QTableWidget(0, 1, central_);  // until the log list's own grid is set
  list1_->setObjectName(QStringLiteral("command_log_list"));
  list1_->horizontalHeader()->hide();
  list1_->verticalHeader()->hide();
  list1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list1_->setWordWrap(true);
  pacer_frame_ = new QFrame(central_);
  pacer_frame_->setObjectName(QStringLiteral("implant_info_frame"));
  pacer_frame_->setFrameStyle(QFrame::Box);
  pacer_info_ = new QLabel(pacer_frame_);
  pacer_info_->setObjectName(QStringLiteral("implant_info_label"));
  pacer_info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A threshold line is wider than the frame on a small screen: its value goes to the next line
  // rather than past the frame's edge.
  pacer_info_->setWordWrap(true);
  const Ctl buttons[] = {Ctl::interrogate_button, Ctl::program_button, Ctl::cancel_button};
  for (int i = 0; i < 3; ++i) {
    auto* b = new FlatButton(central_);
    b->setObjectName(PanelModel::key(buttons[i]));
    command_buttons_[i] = b;
    const Ctl c = buttons[i];
    // Cancel only puts back the edits: it exchanges nothing and is taken at any time.
    OnePress* press = exchanges_with_implant(i) ? one_press(b) : nullptr;
    connect(b, &FlatButton::clicked, this, [this, c, press] {
      if (press && !press->take()) return;
      if (c == Ctl::interrogate_button) {
        run(handlers_.interrogate);
      } else if (c == Ctl::program_button) {
        run(handlers_.program);
      } else if (handlers_.cancel) {
        run(handlers_.cancel);
      } else {
        cancel(st_);
      }
    });
  }
}

void MainWindow::set_log_grid(QTableView* grid) {
  if (!grid || grid == list1_) return;
  grid->setParent(central_);
  grid->setObjectName(QStringLiteral("command_log_list"));
  delete list1_;
  list1_ = grid;
  if (loaded_) place_widgets();
  grid->show();
}

void MainWindow::clear_log_grid() {
  if (services_.clear_log_grid) {
    services_.clear_log_grid();
    return;
  }
  if (auto* plain = qobject_cast<QTableWidget*>(list1_)) {
    plain->clearContents();
    plain->setRowCount(0);
  }
}

void MainWindow::set_strip_widget(QWidget* strip) {
  if (!strip || strip == strip_) return;
  strip->setParent(central_);
  strip->setObjectName(QStringLiteral("ecg_picture"));
  delete strip_;
  strip_ = strip;
  watch_strip_clicks(strip_);
  if (loaded_) place_widgets();
  strip->show();
}

void MainWindow::set_pacer_info(const QString& text) {
  view_.panel[Ctl::implant_info_label].caption = text;
  refresh();
}

void MainWindow::place_widgets() {
  const PanelModel& pm = view_.panel;
  panel_->setGeometry(window_rect(pm, Ctl::parameter_panel));
  strip_->setGeometry(window_rect(pm, Ctl::ecg_picture));
  list1_->setGeometry(window_rect(pm, Ctl::command_log_list));
  list1_->setColumnWidth(0, qRound(twips_to_px(pm.list1_col0_width)));
  for (Ctl c : {Ctl::interrogate_button, Ctl::program_button, Ctl::cancel_button})
    command_button(c)->setGeometry(window_rect(pm, c));
  // The notice lies over the foot of the parameter panel, below the model and serial labels.
  const QRect panel_rect = window_rect(pm, Ctl::parameter_panel);
  const int notice_height = 3 * unread_notice_->fontMetrics().lineSpacing() + 12;
  unread_notice_->setGeometry(panel_rect.left() + 8, panel_rect.bottom() - notice_height - 8,
                              std::max(0, panel_rect.width() - 16), notice_height);
  pacer_frame_->setGeometry(window_rect(pm, Ctl::implant_info_frame));
  ecg_->place(pm);
  size_button_->setGeometry(window_rect(pm, Ctl::ecg_size_button));
  size_button_->raise();
  const PanelControl& info = pm[Ctl::implant_info_label];
  // The label sizes itself to its text: it takes the frame's room right of and below its place.
  const int x = qRound(twips_to_px(info.left));
  const int y = qRound(twips_to_px(info.top));
  pacer_info_->setGeometry(x, y, std::max(0, pacer_frame_->width() - x - 2),
                           std::max(0, pacer_frame_->height() - y - 2));
  // Below this size the window scrolls rather than cutting controls off.
  const QRect used = central_->childrenRect();
  central_->setMinimumSize(used.right() + 1, used.bottom() + 1);
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void MainWindow::load() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  // The client area is what the screen leaves inside the window's frame.
  create();
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const QRect avail = screen->availableGeometry().marginsRemoved(frame);
  view_.screen = ScreenSize{double(screen->geometry().width()), double(screen->geometry().height()),
                            kTwipsPerPixel, kTwipsPerPixel};
  // The central area of the maximised window: the toolbar sits above it, so its coordinates
  // start below the toolbar.
  const int bars =
      menuBar()->sizeHint().height() + tb1_->sizeHint().height() + statusBar()->sizeHint().height();
  WindowMetrics win;
  win.client_width = avail.width();
  win.client_height = std::max(200, avail.height() - bars);
  win.toolbar_top = 0;
  win.toolbar_height = 0;
  win.statusbar_top = win.client_height;
  main_load(st_, view_, active_, win, QDate::currentDate());
  // Without a window manager "maximised" means nothing: take the screen's room ourselves.
  setGeometry(avail);
  fit_toolbar(avail.width());
  view_.status[5] = QTime::currentTime().toString(QStringLiteral("h:mm AP"));
  show_lock_keys();
  clear_log_grid();
  // Every family folder is made when missing, whatever else exists.
  if (services_.create_folders) services_.create_folders();
  loaded_ = true;
  place_widgets();
  refresh();
  clock_.start();
  timer1_.start();
}

WinId MainWindow::window_id(QWidget* window) {
  for (std::size_t i = 0; i < windows_.size(); ++i)
    if (windows_[i] == window) return static_cast<WinId>(i);
  windows_.emplace_back(window);
  return static_cast<WinId>(windows_.size() - 1);
}

void MainWindow::set_active_window(QWidget* window) {
  if (!window) return;
  opened_at_press_ = presses_;
  WindowRegistry reg(view_.panel, *this, &windows_);
  set_active_frm(reg, active_, window_id(window));
}

void MainWindow::activate_main() {
  if (!loaded_) load();
  // Coming back to the main window closes the secondary window left open (a value picker),
  // unless the click that brought the main window back opened that window: the window system
  // may report the activation only after the click's picker is up.
  WindowRegistry reg(view_.panel, *this, &windows_);
  const bool opened_by_this_click = presses_ > 0 && opened_at_press_ == presses_;
  opened_at_press_ = -1;
  // Nor does a box that hands the focus back: the user was in the secondary window, not here.
  const bool box_handing_back = box_answered_at_press_ == presses_;
  box_answered_at_press_ = -1;
  if (active_.active_frm != kNoWin && !opened_by_this_click && !box_handing_back)
    reg.unload_window(active_.active_frm);
  if (first_activation(st_, view_, active_, *this, *this, text())) refresh();
}

void MainWindow::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) activate_main();
}

void MainWindow::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Platforms that activate no window (offscreen) still get the first activation.
  QTimer::singleShot(0, this, [this] {
    if (!st_.activated_once) activate_main();
  });
}

void MainWindow::update_screen() {
  ::update_screen(st_, view_, *this, text());
  refresh();
}

// A box a choice asks while an exchange waits is put off, and the choice made again once the
// exchange has ended (common/box_origin.h).
void MainWindow::panel_choice(Ctl c) {
  const box_origin::Choice choice([w = QPointer<MainWindow>(this), c] {
    if (!w) return;
    w->panel_choice(c);
    w->refresh();
  });
  if (services_.panel_clicked) services_.panel_clicked(c);
}

void MainWindow::check_box_choice(Ctl c, int value) {
  const box_origin::Choice choice([w = QPointer<MainWindow>(this), c, value] {
    if (w) w->check_box_choice(c, value);
  });
  view_.panel[c].value = value;
  if (services_.check_box_clicked) services_.check_box_clicked(c);
  refresh();
}

void MainWindow::set_command_states(bool enable, bool enable_interrogate) {
  but_stat(view_.panel, view_.cmds, enable, enable_interrogate);
  refresh();
}

void MainWindow::highlight_command(Ctl button) {
  WindowRegistry reg(view_.panel, *this);
  chk_active_ctrl(reg, active_, ctrl_id(button));
  clear_command_button_states(button);
}

int MainWindow::client_height_px() const { return central_->height(); }

void MainWindow::freeze_clicked() {
  WindowRegistry reg(view_.panel, *this, &windows_);
  chk_active_ctrl(reg, active_, kNoCtrl);  // the freeze button is no parameter button
  ecg_->freeze->setSelected(false);
  ecg_->freeze->setHighlighted(false);
  st_.ecg_freeze_on = !st_.ecg_freeze_on;
  if (!st_.ecg_freeze_on) strip_->update();
  refresh();
}

double MainWindow::client_top_px() const { return central_->mapToGlobal(QPoint(0, 0)).y(); }

void MainWindow::grid_clicked() {
  WindowRegistry reg(view_.panel, *this);
  chk_active_ctrl(reg, active_, ctrl_id(Ctl::command_log_list));
  refresh();
}

void MainWindow::strip_clicked() {
  WindowRegistry reg(view_.panel, *this);
  chk_active_ctrl(reg, active_, ctrl_id(Ctl::ecg_picture));
  refresh();
}

void MainWindow::watch_strip_clicks(QWidget* strip) {
  strip->setProperty("live_strip", true);
  strip->installEventFilter(this);
}

void MainWindow::clear_command_button_states(Ctl button) {
  view_.panel[button].selected = false;
  view_.panel[button].highlighted = false;
  refresh();
}

void MainWindow::chk_model_menu() {
  ::chk_model_menu(st_, view_);
  refresh();
}

void MainWindow::choose_model(int index) {
  if (st_.command_running) {
    refresh();  // the menu tick stays where it was
    return;
  }
  select_model(st_, index, *this);
  refresh();
}

void MainWindow::refresh() {
  if (services_.program_allowed && !services_.program_allowed()) {
    view_.panel[Ctl::program_button].enabled = false;
    view_.cmds[CommandStates::toolbar(3)].enabled = false;
    view_.cmds[u"tbprog"].enabled = false;
  }
  // Values not confirmed as the implant's: whoever set the commands, only Interrogate and Urgent
  // are offered, and Cancel cannot put back values the implant may no longer hold.
  if (st_.implant_unconfirmed) {
    but_stat(view_.panel, view_.cmds, false, view_.panel[Ctl::interrogate_button].enabled);
    // An end that is owed stays reachable, as the message about it says: the threshold test's
    // End and temporary pacing's Cancel.
    const bool idle = view_.panel[Ctl::interrogate_button].enabled;
    if (idle && st_.thr_end_outstanding) {
      view_.cmds[CommandStates::toolbar(9)].enabled = true;
      view_.cmds[u"tbthresh"].enabled = true;
    }
    if (idle && st_.temp_end_outstanding) {
      view_.cmds[CommandStates::toolbar(8)].enabled = true;
      view_.cmds[u"tbtemp"].enabled = true;
    }
  }
  // A viewed log is closed with Cancel, as the view's boxes say, also while no implant is in hand.
  const bool viewing = services_.view_shown && services_.view_shown();
  view_.panel[Ctl::cancel_button].enabled = !st_.implant_unconfirmed || viewing;
  // No implant in hand since another was named and not read: the panel's values are only a
  // view, greyed with the notice over it, and only what needs no implant is offered.
  const bool no_implant = st_.in_hand_ended_by.has_value();
  // An end the implant in hand owes is said until one is taken, once its values are read (until
  // then the title asks for the read).
  QString title = view_.caption;
  if (st_.implant_unconfirmed)
    title += unconfirmed_caption_mark();
  else if (st_.thr_end_outstanding && !st_.thr_test_open)
    title += owed_end_caption_mark();
  // Pacing that may run on is said until an end is taken, whichever implant it was started on;
  // not while the pacing window runs it.
  if (!st_.temp_pacing_owed.empty() && !view_.cmds[CommandStates::toolbar(8)].pressed)
    title += owed_pacing_caption_mark();
  // A set an implant may hold whose taker no read confirmed is said until evidence files it.
  if (unconfirmed_sets_owed(st_)) title += unconfirmed_set_caption_mark();
  setWindowTitle(title);
  panel_->setEnabled(view_.panel[Ctl::parameter_panel].enabled && !no_implant);
  unread_notice_->setText(unread_implant_notice(st_));
  unread_notice_->setVisible(no_implant);
  if (no_implant) unread_notice_->raise();
  panel_->refresh();
  for (Ctl c : {Ctl::interrogate_button, Ctl::program_button, Ctl::cancel_button})
    command_button(c)->apply(view_.panel[c]);
  for (const QString& name : view_.cmds.names()) {
    QAction* a = actions_.value(name);
    if (!a) continue;
    const CommandItem& s = view_.cmds[name];
    if (!name.startsWith(u"Tb1(")) a->setText(s.caption);
    a->setEnabled(s.enabled && (!no_implant || offered_without_implant(name)));
    a->setVisible(s.visible);
    if (a->isCheckable()) a->setChecked(name.startsWith(u"Tb1(") ? s.pressed : s.checked);
  }
  for (int i = 0; i < 6; ++i) status_[i]->setText(view_.status[i]);
  QString info = view_.panel[Ctl::implant_info_label].caption;
  info.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  pacer_info_->setText(info);
  ecg_->apply(view_.panel);
  ecg_->show_intervals(st_);
  if (services_.commands_shown) services_.commands_shown();
}

void MainWindow::gain_slider_moved(int position) {
  WindowRegistry reg(view_.panel, *this, &windows_);
  chk_active_ctrl(reg, active_, kNoCtrl);  // the slider is no parameter button
  if (services_.gain_slider) services_.gain_slider(position);
}

void MainWindow::show_gain(int gain) { ecg_->show_gain(gain); }

void MainWindow::show_intervals() { ecg_->show_intervals(st_); }

void MainWindow::show_ecg_readings(const QString& heart_rate, bool beat) {
  ecg_->show_intervals(st_);
  ecg_->show_heart_rate(heart_rate, beat);
}

// ---------------------------------------------------------------------------------------------
// Toolbar, status bar

void MainWindow::toolbar_clicked(int index) {
  // A click on the toolbar takes the highlight off the last parameter button.
  status_bar_clicked();
  const Handlers& h = handlers_;
  switch (index) {
    case 2:
      run(h.interrogate);
      break;
    case 3:
      run(h.program);
      break;
    case 5:
      run(h.marker);
      break;
    case 6:
      if (h.statistics) {
        view_.cmds[CommandStates::toolbar(6)].pressed = true;
        run(h.statistics);
      }
      break;
    case 7:
      run(h.impedance);
      break;
    case 8:
      if (auto_measure_family(st_.model_code) && implant_auto_measure_on(st_)) {
        MessageRequest r;
        r.text = load_lang_string(st_, 158).toStdString();
        message_box().ask(r);
        break;
      }
      if (h.temporary) {
        view_.cmds[CommandStates::toolbar(8)].pressed = true;
        run(h.temporary);
      }
      break;
    case 9:
      run(h.threshold);
      break;
    case 10:
      chk_model_menu();
      break;
    case 12:
      run_urgent();
      break;
    case 14:
      run(h.life);
      break;
    case 15:
      run(h.ecg_record);
      break;
    case 17:
      run(h.patient_report ? h.patient_report : h.patient_info);
      break;
    case 18:
      run(h.open_patient_info);
      break;
    case 19:
      tools_->popup(QCursor::pos());
      break;
    case 20:
      slog_->popup(QCursor::pos());
      break;
    default:
      break;
  }
  refresh();
}

void MainWindow::status_bar_clicked() {
  active_.keep_active_ctrl = true;
  WindowRegistry reg(view_.panel, *this);
  chk_active_ctrl(reg, active_, active_.active_ctrl);
  panel_->refresh();
}

// ---------------------------------------------------------------------------------------------
// Services of the display update and the start-up

void MainWindow::run_family_screen(std::string_view screen) {
  struct Running {
    int& n;
    explicit Running(int& count) : n(count) { ++n; }
    ~Running() { --n; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  } running(screens_running_);
  if (services_.family_screen) services_.family_screen(screen);
}

void MainWindow::check_rules() {
  // A box the screen ticks updates the panel inside the screen: the update that ran the screen
  // checks the set once the screen is done, so one change shows one rule box.
  if (screens_running_ > 0) return;
  if (services_.rule_check) {
    services_.rule_check();
    return;
  }
  const bool thr = services_.threshold_test_running && services_.threshold_test_running();
  states_without_broken_rules(st_, view_, thr);
}

std::optional<QString> MainWindow::patient_name() {
  return services_.patient_name ? services_.patient_name() : std::nullopt;
}

void MainWindow::show_main() { show(); }

void MainWindow::set_up_open_windows() {
  if (services_.set_up_open_windows) services_.set_up_open_windows();
}

void MainWindow::init_ecg() {
  if (services_.init_ecg) services_.init_ecg();
}
void MainWindow::list_command_log() {
  if (services_.list_command_log) services_.list_command_log();
}
void MainWindow::start_interface_search() {
  if (services_.start_interface_search) services_.start_interface_search();
}
void MainWindow::focus_main() { activateWindow(); }
void MainWindow::enable_watchdog() {
  if (services_.enable_watchdog) services_.enable_watchdog();
}

// ---------------------------------------------------------------------------------------------
// Exit

bool MainWindow::marker_running() const {
  return services_.marker_running && services_.marker_running();
}
bool MainWindow::switch_marker_off() {
  return services_.stop_marker_stream ? services_.stop_marker_stream() : false;
}
bool MainWindow::write_port(const std::vector<std::uint8_t>& bytes) {
  return port_ && port_->write(bytes);
}
bool MainWindow::port_open() const { return port_ && port_->is_open(); }
void MainWindow::close_port() {
  if (services_.close_port) services_.close_port();
}

void MainWindow::show_billboard_closing(const QString& text) {
  if (services_.billboard_closing) {
    services_.billboard_closing(text);
    return;
  }
  // Without a billboard window the close is retried after the billboard's second.
  QTimer::singleShot(1000, this, [this] { close_pending_exit(); });
}

void MainWindow::close_pending_exit() {
  if (!st_.exit_pending) return;
  st_.exit_pending = false;
  close();
}

void MainWindow::open_report() { run(handlers_.patient_info); }

void MainWindow::unload_all() {
  if (services_.unload_windows) services_.unload_windows();
}

bool MainWindow::close_report() {
  return !services_.close_report || services_.close_report();
}

bool MainWindow::offer_kept_typed_data() {
  return !services_.offer_kept_typed_data || services_.offer_kept_typed_data();
}

bool MainWindow::report_holds_typed_data() const {
  return services_.report_holds_typed_data && services_.report_holds_typed_data();
}

bool MainWindow::end_running_tests() {
  return !services_.end_running_tests || services_.end_running_tests();
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (closed_) {
    e->accept();
    return;
  }
  const CloseOutcome outcome = close_main_window(st_, view_.cmds, *this);
  refresh();
  if (outcome != CloseOutcome::Close) {
    e->ignore();
    return;
  }
  closed_ = true;
  e->accept();
  emit closed();
}

void MainWindow::hide_ecg_settings() {
  view_.panel[Ctl::ecg_frame].visible = false;
  ecg_->apply(view_.panel);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  // A click on the live strip (press and release on it) only moves the highlight.
  if (e->type() == QEvent::MouseButtonRelease && watched == strip_ &&
      watched->property("live_strip").isValid() &&
      strip_->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint()))
    strip_clicked();
  if (e->type() == QEvent::MouseButtonPress && (watched->property("stbar_panel").isValid() ||
                                                 watched->property("keeps_highlight").isValid()))
    status_bar_clicked();
  if (e->type() == QEvent::MouseButtonPress && watched->property("hides_ecg_frame").isValid())
    hide_ecg_settings();
  if (e->type() == QEvent::MouseButtonPress && watched->property("flash_label").isValid()) {
    auto* w = static_cast<QWidget*>(watched);
    QPalette pal = w->palette();
    const QColor face = pal.color(QPalette::Button);
    pal.setColor(QPalette::Window, Qt::red);
    w->setAutoFillBackground(true);
    w->setPalette(pal);
    pal.setColor(QPalette::Window, face);
    w->setPalette(pal);
  }
  return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Models menu

void MainWindow::stop_marker_stream() {
  if (services_.end_stream_and_recording) services_.end_stream_and_recording();
}

void MainWindow::close_implant_windows() {
  if (services_.close_implant_windows) services_.close_implant_windows();
}

void MainWindow::clear_panel_and_log_grid() {
  // The rate-response box unchecked, as its click leaves it: "Show", detail frame hidden.
  view_.panel[Ctl::rate_response_show_box].value = 0;
  view_.panel[Ctl::rate_response_show_box].caption = QStringLiteral("Show");
  view_.panel[Ctl::rate_response_frame].visible = false;
  align_antitachy_and_night_frames(view_.panel);
  clear_log_grid();
}

void MainWindow::show_no_implant() {
  view_.panel[Ctl::serial_label].caption = QStringLiteral("-----");
  set_battery_caption(st_, view_.panel, QStringLiteral("---"));
}

void MainWindow::move_menu_tick(int from, int to) { move_model_tick(view_.cmds, from, to); }

void MainWindow::cancel(ProgramState& st) {
  restore_from_twins(st);
  update_screen();
}

void MainWindow::reset_pacer_info() {
  view_.panel[Ctl::implant_info_label].caption = pacer_info_blank();
  // The threshold texts the report prints come from the panel's summary: they go with it.
  for (QString* t : {&st_.thr_amp_a_text, &st_.thr_sens_a_text, &st_.thr_amp_v_text,
                     &st_.thr_sens_v_text, &st_.thr_amp_lv_text})
    t->clear();
}

void MainWindow::load_offline_log(int, int) {
  if (services_.load_offline_log) services_.load_offline_log();
}

void MainWindow::reload_longevity() {
  if (services_.reload_longevity) services_.reload_longevity();
}
