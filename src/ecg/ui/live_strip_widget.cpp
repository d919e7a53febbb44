#include "ecg/ui/live_strip_widget.h"

#include <QLabel>
#include <QPainter>

LiveStripWidget::LiveStripWidget(LiveStrip& strip, QWidget* parent)
    : QWidget(parent), strip_(strip) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  unsaved_ = new QLabel(this);
  unsaved_->setObjectName(QStringLiteral("recording_unsaved"));
  unsaved_->setStyleSheet(
      QStringLiteral("QLabel { color: red; background: white; border: 1px solid red; "
                     "font-weight: bold; padding: 1px 4px; }"));
  unsaved_->move(2, 2);
  unsaved_->hide();
}

void LiveStripWidget::show_unsaved(const QString& why) {
  if (why == unsaved_->text() && unsaved_->isHidden() == why.isEmpty()) return;
  unsaved_->setText(why);
  unsaved_->adjustSize();
  unsaved_->setVisible(!why.isEmpty());
}

void LiveStripWidget::setup(ProgramState& st) {
  if (st.thr.running) return;
  strip_.init(st, width(), height(), contentsRect().width(), contentsRect().height());
  update();
}

void LiveStripWidget::refresh(const ProgramState& st) {
  if (!st.ecg_freeze_on) update();
}

void LiveStripWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  const QImage& view = strip_.view();
  if (view.isNull()) return;
  // The view as set up, stretched to the picture's present height (the size button changes it).
  p.drawImage(QRect(0, 0, strip_.width(), height()), view,
              QRect(0, 0, strip_.width(), strip_.height()));
  p.setPen(Qt::black);
  p.drawLine(strip_.cursor_x(), 0, strip_.cursor_x(), contentsRect().height());
}
