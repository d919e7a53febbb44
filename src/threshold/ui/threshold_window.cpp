/*
 * Builds the window's widgets once at fixed places, then keeps them in step with model_. A click
 * goes to the run, which works on the model, and after() then calls refresh() to copy the model
 * into the widgets; nothing is read back from the widgets into the model. Row buttons differ: they
 * may open a picker, and the row is redrawn through refresh_row(). Closing goes through
 * closeEvent(), which unloads the run once and puts off deleting the window while the run is still
 * busy.
 */
#include "threshold/ui/threshold_window.h"

#include <QCloseEvent>
#include <QFont>
#include <QShortcut>

#include "common/lang_strings.h"
#include "link/unknown_outcome.h"

namespace {

constexpr int kTwipsPerPixel = 15;
// Integer division drops the remainder: 855 twips give 57 pixels, but 50 give 3.
int px(int twips) { return twips / kTwipsPerPixel; }

// Same order as flats_, so an index found here also picks the widget there.
constexpr ThrCtl kFlat[] = {ThrCtl::rate_row, ThrCtl::mode_row, ThrCtl::pulse_width_row, ThrCtl::amplitude_row,
                            ThrCtl::sensitivity_row};
// The order is relied on by index: 0 to 2 are row buttons, 2 is the one Escape presses, 3 is Start
// and 4 is End. Moving an entry means changing the constructor too.
constexpr ThrCtl kPush[] = {ThrCtl::paced_av_delay_row, ThrCtl::sensed_av_delay_row, ThrCtl::upper_rate_row, ThrCtl::start_button,
                            ThrCtl::end_button};
// Row places (twips): left of each button, all at top 840, 855 x 495.
constexpr int kRowLeft[] = {120, 1200, 2400, 3720, 5040, 6240, 7440, 8760};
constexpr int kRowTop = 840;
constexpr int kLabelTop = 480;
constexpr int kOptionTops[] = {1800, 2400, 3000};

// Gives the column in kRowLeft, or -1 for a control that is not a row button. Callers that may
// pass other controls must test for -1 before indexing.
int row_index(ThrCtl c) {
  switch (c) {
    case ThrCtl::rate_row:
      return 0;
    case ThrCtl::mode_row:
      return 1;
    case ThrCtl::pulse_width_row:
      return 2;
    case ThrCtl::amplitude_row:
      return 3;
    case ThrCtl::sensitivity_row:
      return 4;
    case ThrCtl::paced_av_delay_row:
      return 5;
    case ThrCtl::sensed_av_delay_row:
      return 6;
    case ThrCtl::upper_rate_row:
      return 7;
    default:
      return -1;
  }
}

QFont arial(double points, bool bold) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

}  // namespace

ThresholdWindow::ThresholdWindow(ProgramState& st, PortIo& port, CommandEffects& fx,
                                 CommandLog& log, ThresholdHost& host, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      st_(st),
      host_(host) {
  // model_ is declared before run_, so it is built before the run that works on it and destroyed
  // after it.
  run_ = std::make_unique<ThresholdRun>(st, port, fx, log, host, model_);
  setWindowTitle(QStringLiteral("Threshold Measurement"));
  setFixedSize(px(10125), px(4185));

  for (std::size_t k = 0; k < 5; ++k) {
    auto* b = new FlatButton(this);
    b->setGeometry(px(kRowLeft[row_index(kFlat[k])]), px(kRowTop), px(855), px(495));
    const ThrCtl c = kFlat[k];
    // The press comes before the click, so the pointer position is already in st_ when row_click()
    // copies it into the picker's placement.
    connect(b, &FlatButton::mouseDown, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, double x, double y) {
              st_.mouse_x = float(x);
              st_.mouse_y = float(y);
            });
    connect(b, &FlatButton::clicked, this, [this, c] { row_click(c); });
    flats_[k] = b;
  }
  for (std::size_t k = 0; k < 5; ++k) {
    auto* b = new QPushButton(this);
    b->setFont(arial(8.25, true));
    const ThrCtl c = kPush[k];
    // Only the three row buttons are placed and connected here; Start and End get their geometry
    // and handlers further down.
    if (k < 3) {
      b->setGeometry(px(kRowLeft[row_index(c)]), px(kRowTop), px(855), px(495));
      connect(b, &QPushButton::clicked, this, [this, c] { row_click(c); });
    }
    pushes_[k] = b;
  }
  for (int n = 1; n <= 8; ++n) {
    auto* l = new QLabel(this);
    // Centred over its button and no wider than the gap to the next one; a caption longer than
    // that ("Pacing AV Interval") wraps upwards onto a second line instead of running into its
    // neighbour.
    l->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    l->setWordWrap(true);
    l->setFont(arial(9, false));
    const int left = n == 1 ? kRowLeft[0] : kRowLeft[n - 1];
    const int line = px(360);
    // For the first label this gives left 1, top 12, width 71 and height 44. It ends at 56, just
    // where the buttons begin (840 / 15), and stays inside the narrowest button spacing of 72
    // pixels.
    l->setGeometry(px(left) - 7, px(kLabelTop) - line + 4, px(855) + 14, 2 * line - 4);
    labels_[std::size_t(n - 1)] = l;
  }
  const ThrOption opts[] = {ThrOption::Amplitude, ThrOption::PulseWidth, ThrOption::Sensitivity};
  for (std::size_t k = 0; k < 3; ++k) {
    auto* r = new QRadioButton(this);
    r->setGeometry(px(120), px(kOptionTops[k]), px(1900), px(360));
    const ThrOption o = opts[k];
    connect(r, &QRadioButton::clicked, this, [this, o] {
      if (!rendering_) after([this, o] { run_->option_clicked(o); });
    });
    options_[k] = r;
  }
  chamber_ = new QComboBox(this);
  chamber_->setGeometry(px(2400), px(kOptionTops[0]), px(1900), px(360));
  // activated is emitted for a user's choice and not for setCurrentIndex(), so refresh() can set
  // the index without calling the run.
  connect(chamber_, &QComboBox::activated, this,
          [this](int index) { after([this, index] { run_->chamber_clicked(index); }); });
  auto_ = new QCheckBox(this);
  auto_->setFont(arial(8.25, true));
  // Start at sensitivity_row's left and amplitude_option's top, End below at pulse_width_option's, Automatic at sensitivity_option's.
  pushes_[3]->setGeometry(px(5040), px(kOptionTops[0]), px(1500), px(450));
  pushes_[4]->setGeometry(px(5040), px(kOptionTops[1]), px(1500), px(450));
  auto_->setGeometry(px(5040), px(kOptionTops[2]), px(1900), px(360));
  connect(auto_, &QCheckBox::clicked, this, [this](bool on) {
    if (!rendering_) after([this, on] { run_->auto_clicked(on); });
  });
  connect(pushes_[3], &QPushButton::clicked, this,
          [this] { after([this] { run_->on_start_step_clicked(); }); });
  // End does not go through after(), so this handler touches nothing of the window once the run
  // returns.
  connect(pushes_[4], &QPushButton::clicked, this, [this] { run_->on_end_test_clicked(); });
  // upper_rate_row is the window's cancel button: Escape presses it.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] {
    // Uses click() so that Escape takes the same path as the mouse; with the button hidden or
    // disabled the key does nothing.
    if (pushes_[2]->isVisible() && pushes_[2]->isEnabled()) pushes_[2]->click();
  });
  // Shows the model's starting captions and states; load() draws again once the run has filled the
  // model.
  refresh();
}

ThresholdWindow::~ThresholdWindow() = default;

void ThresholdWindow::load() {
  run_->load();
  refresh();
}

void ThresholdWindow::place_below_panel(const QPoint& panel) {
  // The offset comes to 3 and 133 pixels after px() has truncated it.
  move(panel + QPoint(px(50), px(2000)));
}

// The result is in pixels, unlike kRowLeft; a control outside the row gives a null point.
QPoint ThresholdWindow::button_pos(ThrCtl c) const {
  const int i = row_index(c);
  return i < 0 ? QPoint() : QPoint(px(kRowLeft[i]), px(kRowTop));
}

FlatButton* ThresholdWindow::flat(ThrCtl c) const {
  for (std::size_t k = 0; k < 5; ++k)
    if (kFlat[k] == c) return flats_[k];
  return nullptr;
}

QPushButton* ThresholdWindow::push(ThrCtl c) const {
  for (std::size_t k = 0; k < 5; ++k)
    if (kPush[k] == c) return pushes_[k];
  return nullptr;
}

// None falls to the default and gives the Amplitude button, as option_control() does in the model.
QRadioButton* ThresholdWindow::option(ThrOption o) const {
  switch (o) {
    case ThrOption::PulseWidth:
      return options_[1];
    case ThrOption::Sensitivity:
      return options_[2];
    default:
      return options_[0];
  }
}

// The action may close this window, so unloaded_ is tested after it and not before. Once the run
// has unloaded, the widgets are left as they are.
void ThresholdWindow::after(const std::function<void()>& action) {
  action();
  if (!unloaded_) refresh();
}

void ThresholdWindow::row_click(ThrCtl c) {
  if (rendering_) return;
  PickerPlace place;
  place.mouse_x = float(st_.mouse_x);
  place.mouse_y = float(st_.mouse_y);
  place.window_left = float(x() * kTwipsPerPixel);
  place.window_top = float(y() * kTwipsPerPixel);
  const QPoint b = button_pos(c);
  place.button_left = float(b.x());
  place.button_top = float(b.y());
  const auto req =
      row_button_click(st_, model_, c, host_.main_caption("mode_button"), load_lang_string(st_, 5), place);
  // An empty result means that no picker is to open. Nothing is redrawn here; that waits for
  // refresh_row() after the picker has closed.
  if (req) host_.open_picker(*req);
}

bool ThresholdWindow::step_offered() const {
  return implant_commands_offered(st_) && !st_.rules_refuse;
}

// Applies the same Start condition as refresh() without drawing the rest of the window. The two
// places must stay alike, or Start would change state at the next redraw.
void ThresholdWindow::show_offered_commands() {
  for (std::size_t k = 0; k < 5; ++k)
    if (kPush[k] == ThrCtl::start_button)
      pushes_[k]->setEnabled(model_[kPush[k]].enabled && step_offered());
}

void ThresholdWindow::refresh() {
  // Set while the widgets are being changed, so that the row, option and Automatic handlers ignore
  // a signal raised by the drawing itself.
  rendering_ = true;
  for (std::size_t k = 0; k < 5; ++k) {
    const ThrControl& m = model_[kFlat[k]];
    flats_[k]->setCaption(m.caption);
    flats_[k]->setVisible(m.visible);
    flats_[k]->setEnabled(m.enabled);
  }
  for (std::size_t k = 0; k < 5; ++k) {
    const ThrControl& m = model_[kPush[k]];
    pushes_[k]->setText(m.caption);
    pushes_[k]->setVisible(m.visible);
    // While the implant's values are not confirmed, or a rule refuses the set, no new step is
    // offered, as Program is not in the main window; an owed End stays.
    pushes_[k]->setEnabled(m.enabled && (kPush[k] != ThrCtl::start_button || step_offered()));
  }
  for (int n = 1; n <= 8; ++n) {
    const ThrControl& m = model_[ThresholdWindowModel::label(n)];
    label(n)->setText(m.caption);
    label(n)->setVisible(m.visible);
  }
  for (ThrOption o : {ThrOption::Amplitude, ThrOption::PulseWidth, ThrOption::Sensitivity}) {
    const ThrControl& m = model_[ThresholdWindowModel::option_control(o)];
    QRadioButton* r = option(o);
    r->setText(m.caption);
    r->setVisible(m.visible);
    r->setEnabled(m.enabled);
    // Radio buttons with one parent exclude each other, so checking the new option also unchecks
    // the old one, whichever the loop reaches first.
    r->setChecked(m.value);
  }
  const ThrControl& cm = model_[ThrCtl::chamber_list];
  // The list is refilled only when its length or a text differs. Comparing the counts first keeps
  // i within chamber_items in the loop.
  if (chamber_->count() != model_.chamber_items.size() || [&] {
        for (int i = 0; i < chamber_->count(); ++i)
          if (chamber_->itemText(i) != model_.chamber_items[i]) return true;
        return false;
      }()) {
    chamber_->clear();
    chamber_->addItems(model_.chamber_items);
  }
  // Comes after the refill because clear() loses the current index. An index beyond the list, such
  // as 2 with two items, shows no selection.
  chamber_->setCurrentIndex(model_.chamber < chamber_->count() ? model_.chamber : -1);
  chamber_->setVisible(cm.visible);
  chamber_->setEnabled(cm.enabled);
  const ThrControl& am = model_[ThrCtl::automatic_box];
  auto_->setText(am.caption);
  auto_->setVisible(am.visible);
  auto_->setEnabled(am.enabled);
  auto_->setChecked(am.value);
  rendering_ = false;
}

void ThresholdWindow::refresh_row(bool screen_current) {
  // Not while a step or the end exchanges: the step rebuilds the row itself.
  if (unloaded_ || run_->busy()) return;
  run_->update_test_rows(screen_current);
  refresh();
}

void ThresholdWindow::close_by_test() {
  // Must be set before close(), which runs closeEvent() before it returns; otherwise a busy run
  // would make the window refuse to close.
  closing_by_test_ = true;
  close();
}

void ThresholdWindow::closeEvent(QCloseEvent* event) {
  // While a step or the end exchanges with the interface the user cannot close the window: the
  // exchange ends first, with its own messages.
  if (run_->busy() && !closing_by_test_) {
    event->ignore();
    return;
  }
  if (!unloaded_) {
    // Set before the run is called, so a second close arriving during these calls does not unload
    // again, and after() or refresh_row() no longer redraws.
    unloaded_ = true;
    run_->query_unload();
    run_->unload();
  }
  // Closed from inside one of the run's own handlers (a step whose link was lost, an automatic
  // step that found the threshold): the window, and the run with it, goes once that returns.
  if (testAttribute(Qt::WA_DeleteOnClose) && run_->busy()) {
    // Qt looks at this attribute after closeEvent() returns, so clearing it stops the deletion
    // there and leaves it to when_idle(). It also keeps a repeated close from registering a second
    // deletion.
    setAttribute(Qt::WA_DeleteOnClose, false);
    run_->when_idle([this] { deleteLater(); });
  }
  event->accept();
}
