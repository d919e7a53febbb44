#pragma once
// A fixed-layout window that also fits a small screen: everything below its top bar moves into a
// page of the design size inside a scroll area, and the window takes the design size or, where
// the screen is smaller, the room the screen has. Every control stays reachable and the page
// keeps its design geometry (pictures of it are the whole page, whatever the screen).

#include <QRect>
#include <QSize>
#include <functional>

class QScrollArea;
class QWidget;

struct FittedWindow {
  QWidget* page = nullptr;        // the design page; parent of the moved controls
  QScrollArea* scroll = nullptr;  // shows the page below the top bar
};

// `design` is the window's client size as laid out; `top_bar` (may be null) stays at the top,
// outside the page, and so do the widgets in `stay` (for example a notice centred on the window).
FittedWindow fit_in_screen(QWidget& window, QSize design, QWidget* top_bar,
                           std::initializer_list<QWidget*> stay = {});

// The window's client size on its screen: the design size, or less where the screen's available
// room (less the window frame) is smaller.
QSize fitted_size(const QWidget& window, QSize design);

// The same in a part of the screen: `room` in global pixels, the window frame included.
QSize fitted_size(const QWidget& window, QSize design, const QRect& room);

// Sizes a fitted window again for `room` (global pixels): its client size, and the scroll area
// below its top bar.
void refit_in(QWidget& window, const FittedWindow& fitted, QSize design, const QRect& room);

// Centres the top-level `window` over `over`. Where it would then reach above the global y
// `clear_below` (the bottom of the main window's toolbar, whose Urgent must stay in reach), it
// goes just below that line, still centred across, and `fit` is given the room from there to
// the screen's bottom to size it in first.
void centre_clear_of(QWidget& window, const QWidget& over, int clear_below,
                     const std::function<void(const QRect&)>& fit);
