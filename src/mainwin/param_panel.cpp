#include "mainwin/param_panel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include "mainwin/core/twips.h"
#include "mainwin/flat_button.h"
#include "mainwin/panel_colours.h"

namespace {

QRect frame_rect(const PanelControl& c) {
  return QRect(qRound(c.left), qRound(c.top), qRound(c.width), qRound(c.height));
}

QRect twips_rect(const PanelControl& c) {
  return QRect(qRound(twips_to_px(c.left)), qRound(twips_to_px(c.top)),
               qRound(twips_to_px(c.width)), qRound(twips_to_px(c.height)));
}

QFont panel_font(const PanelControl& c, bool bold) {
  QFont f(QString::fromLatin1(kPanelFontFamily));
  f.setPointSizeF(c.font_size > 1 ? c.font_size : 1);
  f.setBold(bold || c.font_bold);
  return f;
}

void set_text_colour(QWidget* w, PanelColour colour) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, colour_of(colour));
  pal.setColor(QPalette::Text, colour_of(colour));
  w->setPalette(pal);
}

}  // namespace

ParamPanel::ParamPanel(const PanelModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  for (Ctl frame : PanelModel::children(Ctl::fpar)) {
    if (ctl_info(frame).kind != CtlKind::Frame) continue;
    auto* box = new QGroupBox(this);
    widgets_[static_cast<std::size_t>(frame)] = box;
    for (Ctl c : PanelModel::children(frame)) widgets_[static_cast<std::size_t>(c)] = create(c, box);
  }
  refresh();
}

FlatButton* ParamPanel::button(Ctl c) const { return qobject_cast<FlatButton*>(widget(c)); }

QWidget* ParamPanel::create(Ctl c, QWidget* frame) {
  switch (ctl_info(c).kind) {
    case CtlKind::FlatButton: {
      auto* b = new FlatButton(frame);
      connect(b, &FlatButton::clicked, this, [this, c] { emit clicked(c); });
      connect(b, &FlatButton::mouseDown, this,
              [this, c](Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y) {
                emit mouseDown(c, button, shift, x, y);
              });
      connect(b, &FlatButton::mouseUp, this,
              [this, c](Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y) {
                emit mouseUp(c, button, shift, x, y);
              });
      return b;
    }
    case CtlKind::CheckBox: {
      auto* box = new QCheckBox(frame);
      // The model holds the state: report the click and show the model's value again.
      connect(box, &QCheckBox::clicked, this, [this, c, box] {
        const int asked = model_[c].value == 0 ? 1 : 0;
        box->setChecked(model_[c].value != 0);
        emit checkClicked(c, asked);
      });
      return box;
    }
    default: {
      auto* label = new QLabel(frame);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      return label;
    }
  }
}

void ParamPanel::apply(Ctl c) {
  QWidget* w = widget(c);
  if (!w) return;
  const PanelControl& m = model_[c];
  switch (ctl_info(c).kind) {
    case CtlKind::Frame: {
      auto* box = static_cast<QGroupBox*>(w);
      box->setTitle(m.caption);
      box->setFont(panel_font(m, false));
      box->setGeometry(frame_rect(m));
      break;
    }
    case CtlKind::FlatButton:
      static_cast<FlatButton*>(w)->apply(m);
      w->setGeometry(twips_rect(m));
      return;  // apply() has set visible and enabled
    case CtlKind::CheckBox: {
      auto* box = static_cast<QCheckBox*>(w);
      box->setText(m.caption);
      box->setChecked(m.value != 0);
      box->setFont(panel_font(m, false));
      set_text_colour(box, m.colour);
      box->setToolTip(m.tooltip);
      box->setGeometry(twips_rect(m));
      break;
    }
    default: {
      auto* label = static_cast<QLabel*>(w);
      label->setText(m.caption);
      label->setFont(panel_font(m, false));
      set_text_colour(label, m.colour);
      label->setToolTip(m.tooltip);
      label->setGeometry(twips_rect(m));
      break;
    }
  }
  w->setEnabled(m.enabled);
  w->setVisible(m.visible);
}

void ParamPanel::refresh() {
  const PanelControl& fpar = model_[Ctl::fpar];
  if (fpar.width > 0 && fpar.height > 0) resize(qRound(fpar.width), qRound(fpar.height));
  for (std::size_t i = 0; i < kCtlCount; ++i) apply(static_cast<Ctl>(i));
}
