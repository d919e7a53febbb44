#include "ecg/ui/live_strip_widget.h"

#include <QPainter>

LiveStripWidget::LiveStripWidget(LiveStrip& strip, QWidget* parent)
    : QWidget(parent), strip_(strip) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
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
