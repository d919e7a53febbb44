#pragma once
// The flat button of the parameter panel, the pickers and the command buttons: a caption in a
// text colour, a tag and a tooltip, and three states drawn differently: selected (the working
// value), highlighted, and implant value; plus the active-button mark (OptionButton / ButSel).

#include <QString>
#include <QWidget>

#include "mainwin/core/panel_model.h"

class FlatButton : public QWidget {
  Q_OBJECT

 public:
  explicit FlatButton(QWidget* parent = nullptr);
  explicit FlatButton(const QString& caption, QWidget* parent = nullptr);

  QString caption() const { return caption_; }
  void setCaption(const QString& caption);
  PanelColour foreColour() const { return fore_; }
  void setForeColour(PanelColour colour);
  double fontSize() const { return font_size_; }
  void setFontSize(double points);
  QString tag() const { return tag_; }
  void setTag(const QString& tag) { tag_ = tag; }

  bool isSelected() const { return selected_; }
  void setSelected(bool on);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool on);
  bool isImplantMark() const { return implant_mark_; }
  void setImplantMark(bool on);
  bool optionButton() const { return option_button_; }
  void setOptionButton(bool on);
  bool butSel() const { return but_sel_; }
  void setButSel(bool on);

  // Takes caption, colour, font, tag, tooltip, visible, enabled and the states from the model.
  void apply(const PanelControl& c);

  QSize sizeHint() const override;
  // The font the caption is drawn in: the button's own, made smaller (never below 8 pt) while
  // the caption would not fit on one line between the edges.
  QFont drawnFont() const;
  // The colour the caption is drawn in: the text colour, paler while the button is disabled.
  QColor captionColour() const;

 signals:
  void clicked();
  // The mouse went down or up inside the button; x and y in twips of the button.
  void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);
  void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString caption_;
  PanelColour fore_ = PanelColour::Black;
  double font_size_ = 8.25;
  QString tag_;
  bool selected_ = false;
  bool highlighted_ = false;
  bool implant_mark_ = false;
  bool option_button_ = false;
  bool but_sel_ = false;
  bool pressed_ = false;
};
