#include "pickers/ui/options_window.h"

#include <QEvent>
#include <QGroupBox>
#include <QPointer>

#include "common/box_origin.h"
#include "mainwin/core/twips.h"

namespace pickers {
namespace {

int px(double twips) { return static_cast<int>(twips_to_px(twips) + 0.5); }

}  // namespace

OptionsWindow::OptionsWindow(OptionsModel& model, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      model_(model) {
  setObjectName(QStringLiteral("frmOptions"));
  auto* frame = new QGroupBox(this);
  frame->setGeometry(px(120), px(120), px(2295), px(1095));
  chk1_ = new QCheckBox(frame);
  chk1_->setObjectName(QStringLiteral("Chk1"));
  chk1_->setGeometry(px(120), px(240), px(1695), px(255));
  chk2_ = new QCheckBox(frame);
  chk2_->setObjectName(QStringLiteral("Chk2"));
  chk2_->setGeometry(px(120), px(600), px(1695), px(255));
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setGeometry(px(2520), px(240), px(735), px(375));
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setGeometry(px(2520), px(840), px(735), px(375));
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("options_label"));
  label_->move(px(120), px(1440));
  label_->hide();
  setFixedSize(px(3540), px(2475));

  connect(ok_, &QPushButton::clicked, this, [this] { confirm(chk1_->isChecked() ? 1 : 0, chk2_->isChecked() ? 1 : 0); });
  connect(cancel_, &QPushButton::clicked, this, &QWidget::hide);
}

void OptionsWindow::confirm(int chk1, int chk2) {
  // A box this OK asks while an exchange waits is put off, and the OK is given again with the
  // same ticks once the exchange has ended (common/box_origin.h).
  const box_origin::Choice choice([open = QPointer<OptionsWindow>(this), chk1, chk2] {
    if (open && open->isVisible()) open->confirm(chk1, chk2);
  });
  // Its box asks about these ticks, so they are what the dialog shows: given again, they come
  // after the exchange's end set the dialog up again from the values then.
  chk1_->setChecked(chk1 == 1);
  chk2_->setChecked(chk2 == 1);
  if (model_.ok(chk1, chk2)) {
    hide();
    return;
  }
  // The box closed without its OK undoes the choice: nothing stored, the dialog stays in
  // front with the ticks its OK was given, to be confirmed again.
  render();
  raise();
  activateWindow();
}

void OptionsWindow::render() {
  const OptionsView& v = model_.activate();
  setWindowTitle(QString::fromStdString(v.title));
  chk1_->setText(QString::fromStdString(v.chk1_caption));
  chk2_->setText(QString::fromStdString(v.chk2_caption));
  chk1_->setVisible(v.chk1_visible);
  chk2_->setVisible(v.chk2_visible);
  chk1_->setChecked(v.chk1 == 1);
  chk2_->setChecked(v.chk2 == 1);
  // Each announcement on a line of its own.
  QString text = QString::fromStdString(v.am_text);
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  label_->setText(text.trimmed().isEmpty() ? QString() : text);
  label_->adjustSize();
  label_->setVisible(v.label_visible);
}

void OptionsWindow::show_at(double left_twips, double top_twips) {
  model_.open();
  render();
  move(px(left_twips), px(top_twips));
  show();
  raise();
  activateWindow();
}

bool OptionsWindow::event(QEvent* e) {
  // Returning to the dialog re-reads the flags and amplitudes; ticks not confirmed are dropped.
  if (e->type() == QEvent::WindowActivate && isVisible()) render();
  return QWidget::event(e);
}

}  // namespace pickers
