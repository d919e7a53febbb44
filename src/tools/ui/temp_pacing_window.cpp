#include "tools/ui/temp_pacing_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>

#include "link/unknown_outcome.h"
#include "mainwin/core/twips.h"
#include "mainwin/flat_button.h"
#include "tools/ui/place_over_owner.h"

TempPacingWindow::TempPacingWindow(ToolContext ctx, QWidget* owner)
    : QDialog(owner), ctx_(ctx), model_(ctx.st, ctx.port, ctx.fx, ctx.log, *this) {
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  setWindowTitle(tools::temp_window_caption(ctx_.st));
  auto* grid = new QGridLayout(this);
  // A fixed window: its size is always what its controls need.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  temp_rate_button = new FlatButton(this);
  temp_rate_button->setObjectName(QStringLiteral("temprt"));
  temp_rate_button->setForeColour(PanelColour::Blue);
  temp_rate_button->setFontSize(12);
  temp_rate_button->setMinimumSize(int(twips_to_px(1455)), int(twips_to_px(525)));
  start_pacing_button = new QPushButton("Program", this);
  end_pacing_button = new QPushButton(this);
  atrium_option = new QRadioButton("Atrium", this);
  ventricle_option = new QRadioButton("Ventricle", this);
  grid->addWidget(temp_rate_button, 0, 0, 1, 2);
  grid->addWidget(atrium_option, 1, 0);
  grid->addWidget(ventricle_option, 1, 1);
  grid->addWidget(start_pacing_button, 2, 0);
  grid->addWidget(end_pacing_button, 2, 1);
  // The click point inside the rate button places the rate list.
  connect(temp_rate_button, &FlatButton::mouseDown, this,
          [this](Qt::MouseButton, Qt::KeyboardModifiers, double x, double y) {
            ctx_.st.mouse_x = x;
            ctx_.st.mouse_y = y;
          });
  connect(temp_rate_button, &FlatButton::clicked, this, [this] { on_temp_rate_clicked(); });
  connect(start_pacing_button, &QPushButton::clicked, this, [this] {
    model_.op_atr = atrium_option->isChecked();
    model_.op_vtr = ventricle_option->isChecked();
    model_.on_start_temp_pacing_clicked();
  });
  connect(end_pacing_button, &QPushButton::clicked, this, [this] { model_.end_temp_prog(); });
  model_.load();
  refresh();
  place_over_owner(*this, 4);
}

TempPacingWindow::~TempPacingWindow() = default;

void TempPacingWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Shown, the window has its frame: placed again by its outer size.
  place_over_owner(*this, 4);
}

void TempPacingWindow::on_temp_rate_clicked() {
  if (!model_.temprt_enabled || !open_rate_picker) return;
  close_rate_picker();
  ctx_.st.sel_param = 3;
  tools::TempRateListPlace p;
  const QRect button = temp_rate_button->geometry();
  p.button_left_px = button.left();
  p.button_top_px = button.top();
  if (main_panel) {
    const MainPanel m = main_panel();
    p.panel_left_px = m.left_px;
    p.panel_top_px = m.top_px;
    p.toolbar_height_px = m.toolbar_height_px;
  }
  p.window_left_twips = px_to_twips(frameGeometry().left());
  p.window_top_twips = px_to_twips(frameGeometry().top());
  p.mouse_x = ctx_.st.mouse_x;
  p.mouse_y = ctx_.st.mouse_y;
  p.twips_px_x = kTwipsPerPixel;
  const tools::ScreenTwips at = tools::temp_rate_list_at(p);
  picker_ = open_rate_picker(at.left, at.top);
}

QWidget* TempPacingWindow::rate_picker() const {
  return picker_ && picker_->isVisible() && picker_->parentWidget() == this ? picker_.data() : nullptr;
}

void TempPacingWindow::close_rate_picker() {
  // Only while this window still owns it: the main window may have opened its rate list since.
  if (QWidget* p = rate_picker()) p->close();
}

void TempPacingWindow::flash_caption() { QApplication::alert(this, 500); }

void TempPacingWindow::bring_to_front() { raise(); }

void TempPacingWindow::refresh() {
  temp_rate_button->setCaption(model_.temprt_caption);
  // While the implant's values are not confirmed only the end of pacing is offered, as in the
  // main window.
  const bool offered = implant_commands_offered(ctx_.st);
  temp_rate_button->setEnabled(model_.temprt_enabled && offered);
  start_pacing_button->setEnabled(model_.tempprg_enabled && offered);
  end_pacing_button->setEnabled(model_.end_pacing_enabled);
  end_pacing_button->setText(model_.end_pacing_caption);
  atrium_option->setVisible(model_.op_atr_visible);
  ventricle_option->setVisible(model_.op_vtr_visible);
  atrium_option->setChecked(model_.op_atr);
  ventricle_option->setChecked(model_.op_vtr);
}

void TempPacingWindow::unload_window() {
  unloaded_ = true;
  hide();
  close();
}

void TempPacingWindow::closeEvent(QCloseEvent* e) {
  if (!unloaded_) {
    unloaded_ = true;
    model_.unload();
  }
  // Program's loop (or the end's exchange) is still on the stack: the window goes once it has
  // returned, never under it.
  if (testAttribute(Qt::WA_DeleteOnClose) && model_.busy()) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    model_.when_idle([this] { deleteLater(); });
  }
  e->accept();
}

void TempPacingWindow::mousePressEvent(QMouseEvent* e) {
  close_rate_picker();
  QDialog::mousePressEvent(e);
}
