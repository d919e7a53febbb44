#pragma once
// A fixed-layout window that also fits a small screen: everything below its top bar moves into a
// page of the design size inside a scroll area, and the window takes the design size or, where
// the screen is smaller, the room the screen has. Every control stays reachable and the page
// keeps its design geometry (pictures of it are the whole page, whatever the screen).

#include <QSize>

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
