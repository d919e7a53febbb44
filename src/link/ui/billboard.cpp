/*
 * Shows a small frameless status window centred over its owner and takes it down again after a
 * result. show_text places and raises it with no time limit; show_result changes only the text and
 * starts a single-shot timer. The timeout clears the text, hides the window and, when an exit is
 * pending, closes the main window. Hiding does not destroy the object, so it can be shown again.
 */
#include "link/ui/billboard.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "link/ui/ui_fonts.h"

namespace {
// 15 twips to a pixel: 3900 by 1230 twips gives 260 by 82 pixels.
constexpr int twips_px(int twips) { return twips / 15; }
}  // namespace

Billboard::Billboard(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), owner_(owner) {
  setObjectName(QStringLiteral("Fbbord"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(twips_px(kWidthTwips), twips_px(kHeightTwips));
  bbord_ = new QLabel(this);
  bbord_->setObjectName(QStringLiteral("bbord"));
  bbord_->setTextFormat(Qt::PlainText);
  bbord_->setAlignment(Qt::AlignCenter);
  // A result that runs over its width (one that says where its entry went) is shown whole.
  bbord_->setWordWrap(true);
  bbord_->setFont(ui_arial_font(8.25, true));
  bbord_->setGeometry(kEdge, kEdge, width() - 2 * kEdge, height() - 2 * kEdge);
  timer1_.setSingleShot(true);
  timer1_.setInterval(kCloseMs);
  connect(&timer1_, &QTimer::timeout, this, &Billboard::on_timer1);
}

void Billboard::set_exit_handlers(std::function<bool()> take_exit_pending,
                                  std::function<void()> close_main) {
  take_exit_pending_ = std::move(take_exit_pending);
  close_main_ = std::move(close_main);
}

QString Billboard::text() const { return bbord_->text(); }

void Billboard::set_text(const QString& text) { bbord_->setText(text); }

void Billboard::show_text(const QString& text) {
  set_text(text);
  if (!isVisible()) place();
  show();
  raise();
}

void Billboard::show_result(const QString& text) {
  set_text(text);
  start_close_timer();
}

// Starting a running timer begins it anew, so a second result also stays for the full time.
void Billboard::start_close_timer() { timer1_.start(kCloseMs); }

void Billboard::place() {
  QRect area;
  if (owner_) area = owner_->frameGeometry();
  if (!owner_ || area.width() < width()) {
    QScreen* screen =
        owner_ && owner_->screen() ? owner_->screen() : QGuiApplication::primaryScreen();
    if (screen) area = screen->geometry();
  }
  move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void Billboard::on_timer1() {
  timer1_.stop();
  timer1_.setInterval(kCloseMs);
  set_text(QString());
  // An empty std::function throws when called, hence both tests. The main window is closed last,
  // after unload has hidden the billboard and made the owner visible.
  const bool exit_now = take_exit_pending_ && take_exit_pending_();
  unload();
  if (exit_now && close_main_) close_main_();
}

void Billboard::unload() {
  // Stopped here too, so a timeout left over from an early unload cannot close a billboard shown
  // afterwards.
  timer1_.stop();
  hide();
  if (owner_) owner_->setVisible(true);
}

void Billboard::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  QPainter p(this);
  const int w = width();
  const int h = height();
  const QColor face = palette().color(QPalette::Window);
  p.fillRect(0, 0, w, kEdge, face);               // top
  p.fillRect(0, 0, kEdge, h, face);               // left
  p.fillRect(0, h - kEdge, w, kEdge, Qt::black);  // bottom
  p.fillRect(w - kEdge, 0, kEdge, h, Qt::black);  // right
}
