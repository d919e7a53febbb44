#pragma once
// Escape over a window with its date picker open: the picker closes, no day is picked, and the
// window with what was typed in it stays.

#include <QKeyEvent>
#include <QWidget>

// True when the key was Escape and closed the open picker (the key is then taken).
inline bool escape_hides(QWidget* calendar, QKeyEvent* e) {
  if (e->key() != Qt::Key_Escape || !calendar || !calendar->isVisible()) return false;
  calendar->hide();
  e->accept();
  return true;
}
