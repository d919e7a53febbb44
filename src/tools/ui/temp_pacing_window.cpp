#include "tools/ui/temp_pacing_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>

#include "link/unknown_outcome.h"

TempRatePicker::TempRatePicker(int model_code, int selected, QWidget* owner) : QDialog(owner) {
  setWindowFlag(Qt::Tool);
  setModal(false);
  auto* grid = new QGridLayout(this);
  const int n = tools::temp_rate_count(model_code);
  for (int k = 0; k < n; ++k) {
    auto* b = new QPushButton(QString::number(tools::temp_rate_bpm(model_code, k)), this);
    b->setCheckable(true);
    b->setChecked(k == selected);
    connect(b, &QPushButton::clicked, this, [this, k] {
      emit chosen(k);
      close();
    });
    grid->addWidget(b, k / 9, k % 9);
    sp.push_back(b);
  }
}

TempPacingWindow::TempPacingWindow(ToolContext ctx, QWidget* owner)
    : QDialog(owner), ctx_(ctx), model_(ctx.st, ctx.port, ctx.fx, ctx.log, *this) {
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  setWindowTitle(tools::temp_window_caption(ctx_.st));
  auto* grid = new QGridLayout(this);
  temp_rate_button = new QPushButton(this);
  start_pacing_button = new QPushButton("Program", this);
  end_pacing_button = new QPushButton(this);
  atrium_option = new QRadioButton("Atrium", this);
  ventricle_option = new QRadioButton("Ventricle", this);
  grid->addWidget(temp_rate_button, 0, 0, 1, 2);
  grid->addWidget(atrium_option, 1, 0);
  grid->addWidget(ventricle_option, 1, 1);
  grid->addWidget(start_pacing_button, 2, 0);
  grid->addWidget(end_pacing_button, 2, 1);
  connect(temp_rate_button, &QPushButton::clicked, this, [this] { on_temp_rate_clicked(); });
  connect(start_pacing_button, &QPushButton::clicked, this, [this] {
    model_.op_atr = atrium_option->isChecked();
    model_.op_vtr = ventricle_option->isChecked();
    model_.on_start_temp_pacing_clicked();
  });
  connect(end_pacing_button, &QPushButton::clicked, this, [this] { model_.end_temp_prog(); });
  model_.load();
  if (owner) {
    const QSize o = owner->size();
    move((o.width() - width()) / 2, (o.height() - height()) / 4);
  }
  refresh();
}

TempPacingWindow::~TempPacingWindow() = default;

void TempPacingWindow::on_temp_rate_clicked() {
  close_rate_picker();
  if (open_rate_picker) {
    ctx_.st.sel_param = 3;
    open_rate_picker(*this);
    return;
  }
  picker_ = new TempRatePicker(ctx_.st.model_code, ctx_.st.temp_rate_idx, this);
  picker_->setAttribute(Qt::WA_DeleteOnClose);
  connect(picker_, &TempRatePicker::chosen, this, [this](int k) { model_.choose_rate(k); });
  picker_->show();
  picker_->raise();
}

void TempPacingWindow::close_rate_picker() {
  if (picker_) picker_->close();
}

void TempPacingWindow::flash_caption() { QApplication::alert(this, 500); }

void TempPacingWindow::bring_to_front() { raise(); }

void TempPacingWindow::refresh() {
  temp_rate_button->setText(model_.temprt_caption);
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
