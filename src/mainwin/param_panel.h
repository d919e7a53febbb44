#pragma once
// The parameter panel: renders the frames of the panel model and the flat buttons, labels and
// check boxes in them, and reports presses. It keeps no value of its own: whoever handles a
// press writes the model and calls refresh().

#include <QMetaType>
#include <QWidget>
#include <array>

#include "mainwin/core/panel_model.h"

class FlatButton;
class QGroupBox;

Q_DECLARE_METATYPE(Ctl)

class ParamPanel : public QWidget {
  Q_OBJECT

 public:
  explicit ParamPanel(const PanelModel& model, QWidget* parent = nullptr);

  // Brings every frame and control in line with the model.
  void refresh();

  // The widget that renders a control of the panel (nullptr for controls outside it).
  QWidget* widget(Ctl c) const { return widgets_[static_cast<std::size_t>(c)]; }
  FlatButton* button(Ctl c) const;

 signals:
  void clicked(Ctl c);
  // Mouse down and up on a flat button, the point in twips of the button.
  void mouseDown(Ctl c, Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);
  void mouseUp(Ctl c, Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);
  // A check box was clicked; `value` is the state it asks for (0 or 1).
  void checkClicked(Ctl c, int value);
  // The mouse moved over a group that has a status-bar hint, or over the bare panel.
  void hint(const QString& text);
  // A press on the bare panel between the groups.
  void bareClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  QWidget* create(Ctl c, QWidget* frame);
  void apply(Ctl c);
  void fit_frame(Ctl frame);
  void flow_features();
  static int title_height(const QGroupBox* box);

  const PanelModel& model_;
  std::array<QWidget*, kCtlCount> widgets_{};
};
