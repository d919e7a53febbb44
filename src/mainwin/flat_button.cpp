/*
 * Draws the button from its stored state and turns mouse events into signals. The setters record a
 * state and request a repaint, apply() passes a whole panel control through them, and paintEvent()
 * reads the result. A left press and a release inside the button make a click, reported after the
 * raw mouseUp.
 */
#include "mainwin/flat_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "mainwin/core/twips.h"
#include "mainwin/panel_colours.h"

FlatButton::FlatButton(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::ClickFocus);
  // Brings the widget's font in line with the default size at once; apply() skips the font when
  // the model's size equals font_size_, so a control of 8.25 would otherwise keep the inherited
  // font.
  setFontSize(font_size_);
}

FlatButton::FlatButton(const QString& caption, QWidget* parent) : FlatButton(parent) {
  setCaption(caption);
}

void FlatButton::setCaption(const QString& caption) {
  // An unchanged value asks for no repaint, so the model can be applied repeatedly at little cost;
  // the state setters below do the same.
  if (caption_ == caption) return;
  caption_ = caption;
  update();
}

void FlatButton::setForeColour(PanelColour colour) {
  if (fore_ == colour) return;
  fore_ = colour;
  update();
}

void FlatButton::setFontSize(double points) {
  // Keeps the size as asked for, even where the drawn font is raised to 1 pt, so that apply() can
  // compare it with the model's.
  font_size_ = points;
  QFont f(QString::fromLatin1(kPanelFontFamily));
  f.setPointSizeF(points > 1 ? points : 1);  // a size the font system can draw
  f.setBold(true);
  setFont(f);
  update();
}

void FlatButton::setSelected(bool on) {
  if (selected_ == on) return;
  selected_ = on;
  update();
}

void FlatButton::setHighlighted(bool on) {
  if (highlighted_ == on) return;
  highlighted_ = on;
  update();
}

void FlatButton::setImplantMark(bool on) {
  if (implant_mark_ == on) return;
  implant_mark_ = on;
  update();
}

void FlatButton::setOptionButton(bool on) {
  if (option_button_ == on) return;
  option_button_ = on;
  update();
}

void FlatButton::setButSel(bool on) {
  if (but_sel_ == on) return;
  but_sel_ = on;
  update();
}

void FlatButton::apply(const PanelControl& c) {
  setCaption(c.caption);
  setForeColour(c.colour);
  if (c.font_size != font_size_) setFontSize(c.font_size);
  setTag(c.tag);
  setToolTip(c.tooltip);
  setSelected(c.selected);
  setHighlighted(c.highlighted);
  setImplantMark(c.implant_mark);
  setOptionButton(c.option_button);
  setButSel(c.but_sel);
  setEnabled(c.enabled);
  setVisible(c.visible);
}

QSize FlatButton::sizeHint() const {
  const QFontMetrics fm(font());
  // Measured in the button's own font. A caption 60 wide asks for 76, which leaves drawnFont() 70
  // to fit it in, so no shrinking is needed at this width.
  return QSize(fm.horizontalAdvance(caption_) + 16, fm.height() + 10);
}

QFont FlatButton::drawnFont() const {
  QFont f = font();
  const int room = width() - 6;
  constexpr double kLegible = 8.0;
  // Goes down in half points and stops at 8: 8.25 becomes 8, not 7.75. A font already at 8 or
  // smaller is returned unchanged, however long the caption.
  while (f.pointSizeF() > kLegible && QFontMetrics(f).horizontalAdvance(caption_) > room)
    f.setPointSizeF(std::max(kLegible, f.pointSizeF() - 0.5));
  return f;
}

QColor FlatButton::captionColour() const {
  return isEnabled() ? colour_of(fore_) : disabled_colour_of(fore_);
}

void FlatButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QRect r = rect().adjusted(0, 0, -1, -1);
  const QPalette& pal = palette();

  // Face: the working value is filled, a highlighted button is lighter.
  QColor face = pal.color(QPalette::Button);
  // Selected wins over highlighted when both are set.
  if (selected_) face = QColor(255, 236, 160);
  else if (highlighted_) face = face.lighter(112);
  p.fillRect(r, face);

  // Edge: flat, sunken while pressed or selected.
  const bool sunken = pressed_ || selected_;
  p.setPen(sunken ? pal.color(QPalette::Dark) : pal.color(QPalette::Light));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(sunken ? pal.color(QPalette::Light) : pal.color(QPalette::Dark));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());

  // The implant's value: a dark corner mark.
  if (implant_mark_) {
    // A third of the shorter side, at least 5: a button of 60 x 24 gets a mark of 8.
    const int s = qMax(5, qMin(width(), height()) / 3);
    QPainterPath corner;
    corner.moveTo(1, 1);
    corner.lineTo(1 + s, 1);
    corner.lineTo(1, 1 + s);
    corner.closeSubpath();
    p.fillPath(corner, QColor(40, 40, 40));
  }

  // The active parameter button: a heavy frame.
  if (option_button_ && but_sel_) {
    QPen pen(QColor(0, 0, 128));
    pen.setWidth(2);
    p.setPen(pen);
    // Inset by 1 because the pen, 2 wide, also draws outside its line and would be cut off at the
    // edge.
    p.drawRect(rect().adjusted(1, 1, -1, -1));
  }

  p.setFont(drawnFont());
  p.setPen(captionColour());
  // The caption moves one pixel right and down with the sunken edge. A caption still too wide at 8
  // pt wraps at word breaks.
  const QRect text = rect().adjusted(2, 1, -2, -1).translated(sunken ? 1 : 0, sunken ? 1 : 0);
  p.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, caption_);
}

void FlatButton::mousePressEvent(QMouseEvent* event) {
  // Another mouse button clears the pressed state but is still reported through mouseDown.
  pressed_ = event->button() == Qt::LeftButton;
  update();
  const QPointF at = event->position();
  emit mouseDown(event->button(), event->modifiers(), px_to_twips(at.x()), px_to_twips(at.y()));
}

void FlatButton::mouseReleaseEvent(QMouseEvent* event) {
  const bool was_pressed = pressed_;
  pressed_ = false;
  update();
  const QPointF at = event->position();
  emit mouseUp(event->button(), event->modifiers(), px_to_twips(at.x()), px_to_twips(at.y()));
  // Qt sends the release to the widget that took the press even when the pointer has left it, so
  // the position decides whether it was a click. Handlers of mouseUp must not delete the button,
  // as it is still read here.
  if (was_pressed && event->button() == Qt::LeftButton && rect().contains(at.toPoint()))
    emit clicked();
}
