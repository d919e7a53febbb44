/*
 * Works out how much of a fixed design size the screen can hold, moves a window's controls into a
 * scrolled page of that design, and places the window clear of a line above it. fit_in_screen
 * builds the page once; refit_in later resizes only the window and the scroll area, using the
 * FittedWindow that call returned. centre_clear_of takes the resizing as a callback, so it needs
 * no knowledge of the page.
 */
#include "common/ui/fit_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace {
// Room left for the title bar and the frame, which the window system adds around the client.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 40;
}  // namespace

QSize fitted_size(const QWidget& window, QSize design) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return design;
  return fitted_size(window, design, screen->availableGeometry());
}

QSize fitted_size(const QWidget& window, QSize design, const QRect& room) {
  const int max_w = room.width() - kFrameWidth, max_h = room.height() - kFrameHeight;
  QSize size(std::min(design.width(), max_w), std::min(design.height(), max_h));
  // A scroll bar in one direction takes room from the other: the window grows by it where the
  // screen has the room, so that only the cut direction scrolls.
  const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // With a design of 1000x800, a room of 1200x700 and a 16-pixel bar, the limits are 1184x660: the
  // height is cut to 660 and the width grows to 1016.
  if (size.height() < design.height()) size.setWidth(std::min(size.width() + bar, max_w));
  if (size.width() < design.width()) size.setHeight(std::min(size.height() + bar, max_h));
  return size;
}

FittedWindow fit_in_screen(QWidget& window, QSize design, QWidget* top_bar,
                           std::initializer_list<QWidget*> stay) {
  FittedWindow f;
  // QRect's bottom() is the last row inside the bar, so one more gives the first free row.
  const int bar = top_bar ? top_bar->geometry().bottom() + 1 : 0;
  f.page = new QWidget;
  f.page->setObjectName(QStringLiteral("page"));
  f.page->setFixedSize(design.width(), design.height() - bar);
  const QList<QWidget*> children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* c : children) {
    if (c == top_bar || std::find(stay.begin(), stay.end(), c) != stay.end()) continue;
    if (c->isWindow()) continue;
    const QRect g = c->geometry();
    // Read before setParent, which hides the widget and moves it to the page's origin; geometry
    // and hidden state are both put back afterwards.
    const bool hidden = c->isHidden();
    c->setParent(f.page);
    c->setGeometry(g.translated(0, -bar));
    c->setHidden(hidden);
  }
  f.scroll = new QScrollArea(&window);
  f.scroll->setObjectName(QStringLiteral("pageScroll"));
  f.scroll->setFrameShape(QFrame::NoFrame);
  f.scroll->setWidget(f.page);
  const QSize size = fitted_size(window, design);
  window.setFixedSize(size);
  f.scroll->setGeometry(0, bar, size.width(), size.height() - bar);
  // The scroll area was created last and so lies above its siblings; whatever stayed outside the
  // page must be raised over it.
  if (top_bar) top_bar->raise();
  for (QWidget* w : stay) w->raise();
  return f;
}

void refit_in(QWidget& window, const FittedWindow& fitted, QSize design, const QRect& room) {
  if (!fitted.scroll) return;
  const QSize size = fitted_size(window, design, room);
  // The scroll area's y still holds the top bar's height from fit_in_screen.
  const int bar = fitted.scroll->y();
  window.setFixedSize(size);
  fitted.scroll->setGeometry(0, bar, size.width(), size.height() - bar);
}

void centre_clear_of(QWidget& window, const QWidget& over, int clear_below,
                     const std::function<void(const QRect&)>& fit) {
  const QRect area = over.frameGeometry();
  QPoint at(area.x() + (area.width() - window.width()) / 2,
            area.y() + (area.height() - window.height()) / 2);
  if (at.y() <= clear_below) {
    const QScreen* screen = over.screen() ? over.screen() : QGuiApplication::primaryScreen();
    if (screen && fit) {
      QRect room = screen->availableGeometry();
      room.setTop(clear_below + 1);
      fit(room);
    }
    // Worked out again because fit may have changed the window's width.
    at = QPoint(area.x() + (area.width() - window.width()) / 2, clear_below + 1);
  }
  window.move(at);
}
