#include "mainwin/param_panel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <climits>

#include "mainwin/core/panel_captions.h"
#include "mainwin/core/panel_placement.h"

#include "mainwin/core/twips.h"
#include "mainwin/flat_button.h"
#include "mainwin/panel_colours.h"

namespace {

// Edges rounded, not sizes: controls that touch or keep a gap of less than a pixel in layout
// units never overlap on the screen.
QRect edges(double left, double top, double width, double height) {
  const int x = qRound(left), y = qRound(top);
  return QRect(x, y, qRound(left + width) - x, qRound(top + height) - y);
}

QRect frame_rect(const PanelControl& c) { return edges(c.left, c.top, c.width, c.height); }

QRect twips_rect(const PanelControl& c) {
  return edges(twips_to_px(c.left), twips_to_px(c.top), twips_to_px(c.width),
               twips_to_px(c.height));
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
  setMouseTracking(true);
  for (Ctl frame : PanelModel::children(Ctl::parameter_panel)) {
    if (ctl_info(frame).kind != CtlKind::Frame) continue;
    auto* box = new QGroupBox(this);
    // Opaque: a frame that folds out over others hides what lies under it.
    box->setAutoFillBackground(true);
    if (panel_hint(frame)) {
      box->setMouseTracking(true);
      box->installEventFilter(this);
    }
    box->setObjectName(PanelModel::key(frame));
    widgets_[static_cast<std::size_t>(frame)] = box;
    for (Ctl c : PanelModel::children(frame)) {
      QWidget* w = create(c, box);
      w->setObjectName(PanelModel::key(c));
      widgets_[static_cast<std::size_t>(c)] = w;
    }
  }
  refresh();
}

bool ParamPanel::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseMove)
    for (Ctl frame : PanelModel::children(Ctl::parameter_panel))
      if (widget(frame) == watched) {
        if (const auto text = panel_hint(frame)) {
          emit hint(*text);
          return true;  // the bare panel under the group does not answer it with "Ready"
        }
        break;
      }
  return QWidget::eventFilter(watched, e);
}

void ParamPanel::mouseMoveEvent(QMouseEvent* e) {
  emit hint(*panel_hint(Ctl::parameter_panel));
  QWidget::mouseMoveEvent(e);
}

void ParamPanel::mousePressEvent(QMouseEvent* e) {
  emit bareClicked();
  QWidget::mousePressEvent(e);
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
      // A box keeps its drawn width where its text fits, and takes what its text needs, up to
      // its frame's edge, where it does not.
      QRect r = twips_rect(m);
      const int room = box->parentWidget()->width() - 2 - r.x();
      r.setWidth(std::max(r.width(), std::min(room, box->sizeHint().width())));
      box->setGeometry(r);
      break;
    }
    default: {
      auto* label = static_cast<QLabel*>(w);
      label->setText(m.caption);
      label->setFont(panel_font(m, false));
      set_text_colour(label, m.colour);
      label->setToolTip(m.tooltip);
      label->setWordWrap(m.word_wrap);
      label->setGeometry(twips_rect(m));
      break;
    }
  }
  w->setEnabled(m.enabled);
  w->setVisible(m.visible);
}

void ParamPanel::refresh() {
  const PanelControl& parameter_panel = model_[Ctl::parameter_panel];
  if (parameter_panel.width > 0 && parameter_panel.height > 0) resize(qRound(parameter_panel.width), qRound(parameter_panel.height));
  for (std::size_t i = 0; i < kCtlCount; ++i) apply(static_cast<Ctl>(i));
  for (Ctl frame : PanelModel::children(Ctl::parameter_panel))
    if (ctl_info(frame).kind == CtlKind::Frame) fit_frame(frame);
  flow_features();
  // The frames that fold out over others lie on top of them.
  for (Ctl c : {Ctl::features_frame, Ctl::rate_response_frame, Ctl::atrial_tachy_frame, Ctl::night_rate_frame})
    if (QWidget* w = widget(c)) w->raise();
}

int ParamPanel::title_height(const QGroupBox* box) {
  return box->title().isEmpty() ? 0 : QFontMetrics(box->font()).height() + 2;
}

// What the screen's units cannot know: the title's height and width in its font. A title wider
// than its frame gets a smaller font, never below the legible size; the controls that would lie
// under the title move down by what they lack, all together, so the frame's rows keep their
// spacing.
void ParamPanel::fit_frame(Ctl frame) {
  auto* box = static_cast<QGroupBox*>(widget(frame));
  QFont f = box->font();
  while (f.pointSizeF() > kMinPanelFont &&
         QFontMetrics(f).horizontalAdvance(box->title()) > box->width() - 10)
    f.setPointSizeF(std::max(kMinPanelFont, f.pointSizeF() - 0.5));
  box->setFont(f);
  const std::vector<Ctl> inside = PanelModel::children(frame);
  int top = INT_MAX;
  for (Ctl c : inside)
    if (model_[c].visible) top = std::min(top, widget(c)->y());
  const int lack = title_height(box) - top;
  if (top == INT_MAX || lack <= 0) return;
  for (Ctl c : inside) widget(c)->move(widget(c)->x(), widget(c)->y() + lack);
}

// The feature boxes that the family shows, in their order, in as many columns as the frame's
// width takes, under the title.
void ParamPanel::flow_features() {
  auto* frame = static_cast<QGroupBox*>(widget(Ctl::features_frame));
  std::vector<QWidget*> shown;
  int widest = 0, tallest = 0;
  for (Ctl c : PanelModel::children(Ctl::features_frame)) {
    if (!model_[c].visible) continue;
    QWidget* w = widget(c);
    shown.push_back(w);
    widest = std::max(widest, w->sizeHint().width());
    tallest = std::max(tallest, w->sizeHint().height());
  }
  if (shown.empty()) return;
  constexpr int kMargin = 6;
  const int columns = std::max(1, std::min<int>(static_cast<int>(shown.size()),
                                                (frame->width() - kMargin) / (widest + kMargin)));
  const int rows = (static_cast<int>(shown.size()) + columns - 1) / columns;
  const int column_w = (frame->width() - kMargin) / columns - kMargin;
  const int top = title_height(frame);
  // Rows as tall as a box asks for, or a little less (the box's own margins) where the frame
  // is short.
  const int step = std::max(tallest - 2, std::min(tallest, (frame->height() - top - 2) / rows));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int col = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
    shown[i]->setGeometry(kMargin + col * (column_w + kMargin), top + row * step, column_w,
                          step);
  }
}
