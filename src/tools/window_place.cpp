/*
 * Integer arithmetic places one window over another, and a share of zero or less divides by 1.
 */
#include "tools/window_place.h"

namespace tools {

QPoint place_over(const QRect& main_frame, const QSize& own_frame, int share) {
  const int left = main_frame.left() + (main_frame.width() - own_frame.width()) / 2;
  const int top = main_frame.top() + (main_frame.height() - own_frame.height()) / (share > 0 ? share : 1);
  return {left, top};
}

}  // namespace tools
