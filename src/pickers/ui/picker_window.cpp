#include "pickers/ui/picker_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <algorithm>

#include "common/box_origin.h"
#include "mainwin/core/twips.h"
#include "mainwin/panel_colours.h"

namespace pickers {
namespace {

int px(double twips) { return static_cast<int>(twips_to_px(twips) + 0.5); }

}  // namespace

PanelColour panel_colour(Ink ink) {
  switch (ink) {
    case Ink::Black: return PanelColour::Black;
    case Ink::Red: return PanelColour::Red;
    case Ink::Blue: break;
  }
  return PanelColour::Blue;
}

PickerWindow::PickerWindow(PickerKind kind, PickerModel& model, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      kind_(kind),
      model_(model) {
  const auto& lay = pickers::layout(kind);
  setObjectName(QString::fromLatin1(lay.name.data(), static_cast<int>(lay.name.size())));
  for (int i = 0; i < lay.buttons; ++i) {
    auto* b = new FlatButton(this);
    b->setObjectName(QStringLiteral("%1(%2)").arg(objectName()).arg(i));
    b->setGeometry(px(button_left(kind, i)), px(button_top(kind, i)), px(lay.button_width),
                   px(lay.button_height));
    b->setFontSize(lay.font_size);
    connect(b, &FlatButton::clicked, this, [this, i] { on_click(i); });
    b->installEventFilter(this);
    buttons_.push_back(b);
  }
  if (kind == PickerKind::av_delay_picker) {
    lv_first_ = new QCheckBox(QStringLiteral("LV First"), this);
    lv_only_ = new QCheckBox(QStringLiteral("LV Only"), this);
    lv_first_->setObjectName(QStringLiteral("lv_first_box"));
    lv_only_->setObjectName(QStringLiteral("lv_only_box"));
    // Clicked is the user's click only; the picker's own writes store nothing.
    connect(lv_first_, &QCheckBox::clicked, this,
            [this](bool on) {
              model_.lv_box_clicked(true, on ? 1 : 0);
              paint_lv_boxes();
            });
    connect(lv_only_, &QCheckBox::clicked, this,
            [this](bool on) {
              model_.lv_box_clicked(false, on ? 1 : 0);
              paint_lv_boxes();
            });
  }
}

FlatButton* PickerWindow::button(int i) const {
  if (i < 0 || i >= static_cast<int>(buttons_.size())) return nullptr;
  return buttons_[static_cast<std::size_t>(i)];
}

QSize PickerWindow::client_size() const {
  const ClientTwips c = client_twips(model_.view());
  return {px(c.width), px(c.height)};
}

void PickerWindow::render() {
  const PickerView& v = model_.view();
  setWindowTitle(QString::fromStdString(v.title));
  for (std::size_t i = 0; i < buttons_.size() && i < v.buttons.size(); ++i) {
    const PickerButton& m = v.buttons[i];
    FlatButton* b = buttons_[i];
    const int idx = static_cast<int>(i);
    if (idx == v.moved_button)
      b->move(px(v.moved_left), px(v.moved_top));
    else
      b->move(px(button_left(kind_, idx)), px(button_top(kind_, idx)));
    b->setCaption(QString::fromStdString(m.caption));
    b->setTag(QString::fromStdString(m.tag));
    b->setToolTip(QString::fromStdString(m.tooltip));
    b->setForeColour(panel_colour(m.ink));
    b->setSelected(m.selected);
    b->setImplantMark(m.implant_mark);
    b->setHighlighted(false);
    b->setVisible(m.visible);
    b->setEnabled(m.enabled);
  }
  if (kind_ == PickerKind::av_delay_picker) {
    // In the VV delay layout the boxes sit in the third row; elsewhere below the buttons.
    const bool vv = v.selector == 8;
    const int top = vv ? px(button_top(kind_, 8)) : px(4560);
    lv_first_->setGeometry(px(120), top, px(975), px(375));
    lv_only_->setGeometry(lv_first_->geometry().right() + 2, top, px(975), px(375));
    lv_first_->setVisible(vv);
    lv_only_->setVisible(vv);
    sync_lv_boxes();
  }
  // The model hides every button the window cannot show whole: what shows is what is offered.
  setFixedSize(client_size());
}

QPoint place_on_screen(QPoint at, QSize outer, const QRect& room) {
  at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.left() + room.width() - outer.width())));
  at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.top() + room.height() - outer.height())));
  return at;
}

QSize PickerWindow::outer_size() const {
  // The window system's frame, once the window has been shown in it; before that, room for a
  // tool window's caption bar and borders.
  const QSize known = frameGeometry().size() - geometry().size();
  const QSize frame = known.width() > 0 || known.height() > 0
                          ? known
                          : QSize(2 * kAssumedBorderPx, px(kToolFrameTwips) + kAssumedBorderPx);
  return size() + frame;
}

void PickerWindow::show_at(double left_twips, double top_twips) {
  render();
  // Placed beside the click, but kept on the screen with its frame: a picker opened near the
  // screen's edge would show only part of its values.
  const QPoint click(px(left_twips), px(top_twips));
  const QScreen* screen = QGuiApplication::screenAt(click) ? QGuiApplication::screenAt(click)
                                                           : QGuiApplication::primaryScreen();
  const QPoint at = screen ? place_on_screen(click, outer_size(), screen->availableGeometry()) : click;
  move(at);
  show();
  raise();
  activateWindow();
  // Placed again with the frame the window system now tells (the assumed one may differ).
  if (screen) {
    const QPoint again = place_on_screen(click, frameGeometry().size(), screen->availableGeometry());
    if (again != frameGeometry().topLeft()) move(again);
  }
}

void PickerWindow::sync_lv_boxes() {
  if (!lv_first_) return;
  const auto [first, only] = model_.lv_boxes_on_activate();
  lv_first_->setChecked(first == 1);
  lv_only_->setChecked(only == 1);
  paint_lv_boxes();
}

void PickerWindow::paint_lv_boxes() {
  if (!lv_first_) return;
  // Blue while the box differs from the implant, as the panel marks a pending change.
  const auto [first, only] = model_.lv_boxes_changed();
  const auto paint = [](QCheckBox* box, bool changed) {
    QPalette p = box->palette();
    const QColor c = colour_of(changed ? PanelColour::Blue : PanelColour::Black);
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    box->setPalette(p);
  };
  paint(lv_first_, first);
  paint(lv_only_, only);
}

void PickerWindow::on_click(int i) {
  if (in_choice_ || !model_.is_open()) return;
  in_choice_ = true;
  bool stored = false;
  {
    // A box the choice asks while an exchange waits is put off, and the value chosen again once
    // the exchange has ended (common/box_origin.h).
    const box_origin::Choice choice([open = QPointer<PickerWindow>(this), i] {
      if (open && open->isVisible()) open->on_click(i);
    });
    stored = model_.choose(i);
  }
  in_choice_ = false;
  if (!stored) {
    // Nothing chosen (a box closed without its OK, or answered after the implant's values were
    // read again): the picker stays, in front and set up from the values now, to choose again.
    if (model_.is_open() && isVisible()) {
      model_.refresh();
      if (!model_.is_open()) {
        hide();
        return;
      }
      render();
      raise();
      activateWindow();
    } else if (!model_.is_open()) {
      hide();
    }
    return;
  }
  hide();
  // The second click of a double click on the value acts on nothing beneath the closed picker.
  second_click_.arm(released_at_, released_where_);
  emit chosen(i);
}

bool PickerWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    const auto* m = static_cast<QMouseEvent*>(e);
    released_at_ = m->timestamp();
    released_where_ = m->globalPosition();
  }
  return QWidget::eventFilter(watched, e);
}

void PickerWindow::closeEvent(QCloseEvent* e) {
  const bool was_open = model_.is_open();
  model_.close();
  e->accept();
  if (was_open) emit closed();
}

bool PickerWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && model_.is_open()) {
    // These pickers set themselves up each time they become active.
    const int sel = model_.view().selector;
    const bool rate_list = kind_ == PickerKind::Frt && sel != 3 && sel != 9 && sel != 10;
    if (kind_ == PickerKind::Fp || kind_ == PickerKind::Frtms || kind_ == PickerKind::furs ||
        rate_list) {
      model_.refresh();
      if (!model_.is_open()) {
        hide();
        return QWidget::event(e);
      }
      render();
    } else if (kind_ == PickerKind::av_delay_picker) {
      sync_lv_boxes();
    }
  }
  return QWidget::event(e);
}

}  // namespace pickers
