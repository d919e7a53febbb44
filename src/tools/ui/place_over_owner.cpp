#include "tools/ui/place_over_owner.h"

#include <QWidget>

#include "common/ui/keep_on_screen.h"
#include "tools/window_place.h"

void place_over_owner(QWidget& window, int share) {
  QWidget* owner = window.parentWidget();
  if (!owner) return;
  // Placed from the size its controls give it, not the size it had before they were laid out.
  window.adjustSize();
  window.move(tools::place_over(owner->frameGeometry(), window.frameGeometry().size(), share));
  keep_on_screen(window);
}
