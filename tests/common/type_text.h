#pragma once
// Typing into a window's box as a keyboard would, one character at a time, in any script
// (QTest's key clicks take ASCII only).

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

inline void type_text(QWidget* box, const QString& text) {
  for (char32_t u : text.toUcs4()) {
    const QString ch = QString::fromUcs4(&u, 1);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, ch);
    QCoreApplication::sendEvent(box, &release);
  }
}
