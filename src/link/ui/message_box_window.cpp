#include "link/ui/message_box_window.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "common/ui/blocking_windows.h"
#include "link/ui/billboard.h"
#include "link/ui/ui_fonts.h"

namespace {

QLabel* make_icon(QWidget* parent, QStyle::StandardPixmap which) {
  auto* icon = new QLabel(parent);
  const int s = MessageBoxDialog::kIconSize;
  icon->setPixmap(parent->style()->standardIcon(which, nullptr, parent).pixmap(s, s));
  icon->setGeometry(MessageBoxDialog::kIconLeft, MessageBoxDialog::kIconTop, s, s);
  icon->hide();
  return icon;
}

// A box of a question the clinician answers himself: the urgent call stacks above it and never
// takes it away. Retry boxes and notices go as Cancel takes them.
// Only a failure's Retry/Cancel is the wand keys' to answer; every other choice of two buttons
// (YES/NO, OK/Cancel) is the clinician's own.
bool asks_a_question(const MessageRequest& r) {
  return r.about_closing || r.confirms_change ||
         (!r.button2.empty() && !(r.button1 == "Retry" && r.button2 == "Cancel"));
}

}  // namespace

MessageBoxDialog::MessageBoxDialog(const MessageRequest& request, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("fmsg"));
  setWindowTitle(request.title.empty() ? QStringLiteral("Information")
                                       : QString::fromStdString(request.title));
  // Shown blocking the rest of the program by hand (common/ui/blocking_windows.h): the toolbar's
  // Urgent still takes a click while the box is open.

  confirms_change_ = request.confirms_change && !request.button2.empty();
  second_default_ = (request.confirms_change || request.enter_answers_second) && !request.button2.empty();
  retry_changes_implant_ = request.retry_changes_implant;
  waits_for_clinician_ = request.waits_for_clinician;
  about_closing_ = request.about_closing;
  question_ = asks_a_question(request);
  cretry_ = new QPushButton(this);
  cretry_->setObjectName(QStringLiteral("Cretry"));
  ccncl_ = new QPushButton(this);
  ccncl_->setObjectName(QStringLiteral("Ccncl"));
  // Enter answers with the default button: on a box that confirms a change of the implant, or
  // whose first button destroys something, it is the one that changes nothing.
  QPushButton* const safe = second_default_ ? ccncl_ : cretry_;
  for (QPushButton* b : {cretry_, ccncl_}) {
    b->setAutoDefault(b == safe);
    b->setDefault(b == safe);
  }
  iinfo_ = make_icon(this, QStyle::SP_MessageBoxInformation);
  iinfo_->setObjectName(QStringLiteral("Iinfo"));
  icritical_ = make_icon(this, QStyle::SP_MessageBoxCritical);
  icritical_->setObjectName(QStringLiteral("Icritical"));
  iexclam_ = make_icon(this, QStyle::SP_MessageBoxWarning);
  iexclam_->setObjectName(QStringLiteral("Iexclam"));
  label1_ = new QLabel(this);
  label1_->setObjectName(QStringLiteral("message_label"));
  // The caller's text as it is: never read as markup.
  label1_->setTextFormat(Qt::PlainText);
  label1_->setAlignment(Qt::AlignCenter);

  connect(cretry_, &QPushButton::clicked, this, &MessageBoxDialog::press_first);
  connect(ccncl_, &QPushButton::clicked, this, &MessageBoxDialog::press_second);

  lay_out(request);
}

QLabel* MessageBoxDialog::shown_icon() const {
  for (QLabel* icon : {iinfo_, icritical_, iexclam_})
    if (!icon->isHidden()) return icon;
  return nullptr;
}

void MessageBoxDialog::lay_out(const MessageRequest& request) {
  const int inside_height = kInitialHeight;

  cretry_->hide();
  ccncl_->hide();
  cretry_->setText(QString::fromStdString(request.button1));
  cretry_->show();
  const bool two = !request.button2.empty();
  if (two) {
    ccncl_->setText(QString::fromStdString(request.button2));
    ccncl_->show();
  }
  if (request.icon == "info")
    iinfo_->show();
  else if (request.icon == "crit")
    icritical_->show();
  else if (request.icon == "excl")
    iexclam_->show();

  answer_ = 0;

  QFont font = ui_arial_font(10.0);
  label1_->setFont(font);
  label1_->setWordWrap(false);
  // The program's texts break their lines with carriage returns, which a label would not show.
  QString text = QString::fromStdString(request.text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  label1_->setText(text);
  label1_->adjustSize();
  // A text wider than the screen leaves room for (a list of broken rules on one line) wraps at
  // its blanks to the widest line that keeps the box on the screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int widest = screen ? screen->availableGeometry().width() * 4 / 5 - 2 * kIconSize : 640;
  if (label1_->width() > widest) {
    label1_->setWordWrap(true);
    label1_->setFixedWidth(widest);
    label1_->setFixedHeight(label1_->heightForWidth(widest));
  }
  const int label_w = label1_->width();
  const int label_h = label1_->height();
  const int label_left = kIconSize + kIconLeft + 9;
  const int label_top = (inside_height - label_h) / 9;
  label1_->move(label_left, label_top);

  const int button_top = label_h + label_top + 6;
  cretry_->resize(kButtonWidth, kButtonHeight);
  ccncl_->resize(kButtonWidth, kButtonHeight);

  int width = kIconSize + kIconLeft + label_left + label_w;
  const int height = label_h + label_top + button_top + kButtonHeight;
  if (two) {
    // A short text must not push the second button out of the box: widen until it ends a gap
    // inside the right edge.
    while ((width - kButtonWidth) / 3 + 2 * kButtonWidth + kButtonGap > width - kButtonGap) ++width;
    const int left = (width - kButtonWidth) / 3;
    cretry_->move(left, button_top);
    ccncl_->move(kButtonWidth + left + kButtonGap, button_top);
  } else {
    width = std::max(width, kButtonWidth + 2 * kButtonGap);
    cretry_->move((width - kButtonWidth) / 2, button_top);
  }
  setFixedSize(width, height);
}

void MessageBoxDialog::press_first() {
  answer_ = 1;
  done(1);
}

void MessageBoxDialog::press_second() {
  answer_ = 2;
  done(2);
}

void MessageBoxDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  (second_default_ ? ccncl_ : cretry_)->setFocus();
}

bool MessageBoxDialog::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) (second_default_ ? ccncl_ : cretry_)->setFocus();
  return QDialog::event(e);
}

void MessageBoxWindow::hold_notices(bool on) { notices_held_ = on; }

void MessageBoxWindow::show_held_notices() {
  if (held_.empty()) return;
  std::vector<MessageRequest> shown = std::move(held_);
  held_.clear();
  blocking::defer(owner_ ? static_cast<QObject*>(owner_) : qApp, [this, shown] {
    for (const MessageRequest& r : shown) ask(r);
  });
}

int MessageBoxWindow::ask(const MessageRequest& request) {
  if (notices_held_ && request.button2.empty() && !request.about_closing) {
    held_.push_back(request);
    return 0;
  }
  if (billboard_ && billboard_->isVisible()) billboard_->unload();
  // A box already open stays open under the new one and gets its own answer later.
  const QPointer<MessageBoxDialog> below = current_;

  MessageBoxDialog box(request, owner_);
  const QSize size = box.size();
  QRect area;
  if (owner_ && owner_->isVisible())
    area = owner_->frameGeometry();
  else if (QScreen* screen = QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  if (!area.isEmpty()) {
    QPoint at(area.x() + (area.width() - size.width()) / 2,
              area.y() + (area.height() - size.height()) / 2);
    // Whole on the screen, whatever window it is centred on.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect room = screen->availableGeometry();
      at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
      at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - size.height())));
    }
    box.move(at);
  }

  if (before_show_) before_show_();
  current_ = &box;
  if (request.stands) bound_.push_back({&box, request.stands});
  // The toolbar's Urgent takes it away unanswered, as Cancel; never a question.
  blocking::run(box, asks_a_question(request) ? blocking::OnUrgent::question : blocking::OnUrgent::cancels);
  if (current_ == &box) current_ = below && below->isVisible() ? below : nullptr;
  std::erase_if(bound_, [&box](const Bound& b) { return b.box.isNull() || b.box == &box; });
  const int answer = box.answer();

  if (owner_) owner_->setEnabled(true);
  // The focus goes back to the window the box stood over: a blocking window still open under it,
  // or the main window.
  if (QWidget* under = blocking::top())
    under->activateWindow();
  else if (owner_)
    owner_->activateWindow();
  return answer;
}

bool MessageBoxWindow::visible() const { return current_ && current_->isVisible(); }

void MessageBoxWindow::press_first_button() {
  if (visible() && !current_->confirms_change() && !current_->retry_changes_implant() &&
      !current_->is_question())
    current_->press_first();
}

bool MessageBoxWindow::about_closing() const { return visible() && current_->about_closing(); }

bool MessageBoxWindow::question_open() const { return visible() && current_->is_question(); }

bool MessageBoxWindow::waits_for_clinician() const {
  return visible() && current_->waits_for_clinician();
}

bool MessageBoxWindow::retry_changes_implant() const {
  return visible() && current_->retry_changes_implant();
}

void MessageBoxWindow::close_unanswered() {
  if (visible() && !current_->about_closing()) current_->reject();
}

void MessageBoxWindow::end_questions_no_longer_standing() {
  // Copied first: a box ended here leaves the list as its loop returns.
  const std::vector<Bound> open = bound_;
  for (const Bound& b : open)
    if (b.box && b.box->isVisible() && !b.stands()) b.box->reject();
}
