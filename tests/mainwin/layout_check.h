#pragma once
// What a user sees of a window, checked against the rules of a legible layout: every visible
// control inside its parent and the window, no two visible siblings overlapping, no control under
// its frame's title, every caption fitting its control in the font it is drawn in, no text below
// 8 points. Returns one line per fault, naming the control.

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QSlider>
#include <QStringList>
#include <QWidget>

#include "mainwin/flat_button.h"

namespace layout_check {

inline QString name_of(const QWidget* w) {
  QString n = w->objectName();
  if (n.isEmpty()) n = QString::fromLatin1(w->metaObject()->className());
  if (w->parentWidget() && !w->parentWidget()->objectName().isEmpty())
    n = w->parentWidget()->objectName() + u'/' + n;
  return n;
}

inline QString rect_text(const QRect& r) {
  return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The text a control shows and the font it is drawn in; false for controls without a caption.
inline bool caption_of(const QWidget* w, QString& text, QFont& font) {
  if (auto* b = qobject_cast<const FlatButton*>(w)) {
    text = b->caption();
    font = b->drawnFont();
    return true;
  }
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    text = l->text();
    font = l->font();
    return !l->pixmap().isNull() ? false : true;
  }
  if (auto* c = qobject_cast<const QCheckBox*>(w)) {
    text = c->text();
    font = c->font();
    return true;
  }
  return false;
}

struct Options {
  // Pairs of sibling names allowed to overlap: the upper one folds out over the lower one.
  QSet<QString> covering;   // controls that may lie over their siblings
  QSet<QString> unchecked;  // controls whose caption is not checked (pictures drawn as text)
};

inline void check_widget(const QWidget* w, const QWidget* window, const Options& o,
                         QStringList& faults) {
  const QRect in_window(w->mapTo(window, QPoint(0, 0)), w->size());
  if (!window->rect().contains(in_window))
    faults << name_of(w) + QStringLiteral(" outside the window ") + rect_text(in_window);
  if (const QWidget* parent = w->parentWidget(); parent && parent != window) {
    if (!parent->rect().contains(w->geometry()))
      faults << name_of(w) + QStringLiteral(" outside its frame ") + rect_text(w->geometry()) +
                    QStringLiteral(" in ") + rect_text(parent->rect());
    if (auto* box = qobject_cast<const QGroupBox*>(parent); box && !box->title().isEmpty()) {
      const QFontMetrics fm(box->font());
      const QRect title(0, 0, fm.horizontalAdvance(box->title()) + 12, fm.height());
      if (title.intersects(w->geometry()))
        faults << name_of(w) + QStringLiteral(" under the title of ") + name_of(box);
    }
  }
  QString text;
  QFont font;
  if (!o.unchecked.contains(w->objectName()) && caption_of(w, text, font) && !text.isEmpty()) {
    if (font.pointSizeF() > 0 && font.pointSizeF() < 8)
      faults << name_of(w) + QStringLiteral(" font %1 pt").arg(font.pointSizeF());
    const QFontMetrics fm(font);
    const QSize need = qobject_cast<const FlatButton*>(w)
                           ? QSize(fm.horizontalAdvance(text) + 4, fm.height())
                           : w->sizeHint();
    if (need.width() > w->width() + 1 || need.height() > w->height() + 2)
      faults << name_of(w) + QStringLiteral(" caption \"%1\" needs %2x%3 in %4x%5")
                                 .arg(text)
                                 .arg(need.width())
                                 .arg(need.height())
                                 .arg(w->width())
                                 .arg(w->height());
  }
  if (auto* box = qobject_cast<const QGroupBox*>(w)) {
    const QFontMetrics fm(box->font());
    if (box->font().pointSizeF() < 8)
      faults << name_of(w) + QStringLiteral(" title font %1 pt").arg(box->font().pointSizeF());
    if (fm.horizontalAdvance(box->title()) + 10 > box->width())
      faults << name_of(w) + QStringLiteral(" title \"%1\" cut").arg(box->title());
  }
}

// Every visible control below `root`, checked; lists, sliders and their inner parts are taken
// as one control.
inline void walk(const QWidget* root, const QWidget* window, const Options& o,
                 QStringList& faults) {
  QList<const QWidget*> shown;
  for (QObject* child : root->children()) {
    auto* w = qobject_cast<const QWidget*>(child);
    if (!w || w->isWindow() || !w->isVisible()) continue;
    shown << w;
    check_widget(w, window, o, faults);
    if (!qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QSlider*>(w))
      walk(w, window, o, faults);
  }
  for (int i = 0; i < shown.size(); ++i)
    for (int j = i + 1; j < shown.size(); ++j) {
      const QWidget* a = shown[i];
      const QWidget* b = shown[j];
      if (!a->geometry().intersects(b->geometry())) continue;
      if (o.covering.contains(a->objectName()) || o.covering.contains(b->objectName())) continue;
      faults << name_of(a) + QStringLiteral(" overlaps ") + name_of(b) + u' ' +
                    rect_text(a->geometry()) + u' ' + rect_text(b->geometry());
    }
}

inline QStringList faults(const QWidget* window, const QWidget* root, const Options& o) {
  QStringList out;
  walk(root, window, o, out);
  return out;
}

}  // namespace layout_check
