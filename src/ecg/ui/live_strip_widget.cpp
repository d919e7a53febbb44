#include "ecg/ui/live_strip_widget.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>

LiveStripWidget::LiveStripWidget(LiveStrip& strip, QWidget* parent)
    : QWidget(parent), strip_(strip) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  unsaved_ = new QLabel(this);
  unsaved_->setObjectName(QStringLiteral("recording_unsaved"));
  unsaved_->setStyleSheet(
      QStringLiteral("QLabel { color: red; background: white; border: 1px solid red; "
                     "font-weight: bold; padding: 1px 4px; }"));
  unsaved_->move(2, 1);
  unsaved_->hide();
}

void LiveStripWidget::show_unsaved(const QString& why) {
  if (why == unsaved_->text() && unsaved_->isHidden() == why.isEmpty()) return;
  unsaved_->setText(why);
  unsaved_->adjustSize();
  unsaved_->setVisible(!why.isEmpty());
  update();
}

QRect LiveStripWidget::view_rect() const {
  const int band = unsaved_->isHidden() ? 0 : std::min(height() / 2, unsaved_->height() + 2);
  return {0, band, strip_.width(), std::max(1, height() - band)};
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
  // The view as set up, stretched to the picture's present height (the size button changes it)
  // less the notice's band.
  const QRect target = view_rect();
  // Squeezed below the notice, the view is resampled so that no row of a label is dropped.
  if (target.height() < strip_.height()) p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, view, QRect(0, 0, strip_.width(), strip_.height()));
  p.setPen(Qt::black);
  p.drawLine(strip_.cursor_x(), target.top(), strip_.cursor_x(), contentsRect().height());
}
