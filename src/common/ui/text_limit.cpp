/*
 * Holds a text box to what its stored field can take. text_refusal makes the decision for both
 * kinds of box: a line edit asks it through a validator before the edit lands, while a plain text
 * box is checked after the change and put back to its last accepted text. Either way the reason
 * ends in TextLimiter::refuse, which keeps it, shows it and emits refused. The limiter is a child
 * of its box under a fixed object name, by which of() finds it again.
 */
#include "common/ui/text_limit.h"

#include <QLineEdit>
#include <QList>
#include <algorithm>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>
#include <QValidator>

#include "common/win1252.h"

// The first failing check gives the reason: control characters, then characters without a byte,
// then length.
QString text_refusal(const QString& text, const TextLimit& limit) {
  // A tab or another control character would be stored and printed as if it were a letter;
  // only the line break of a box of several lines is kept.
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != u'\n') || u == 0x7F)
      return QStringLiteral("%1 cannot store tabs or other control characters").arg(limit.field);
  }
  const QString bad = win1252::unencodable(text);
  if (!bad.isEmpty()) {
    QStringList chars;
    for (char32_t u : bad.toUcs4()) chars << QString::fromUcs4(&u, 1);
    return QStringLiteral("%1 cannot store these characters: %2")
        .arg(limit.field, chars.join(QStringLiteral(" ")));
  }
  // Every character that gets this far has one Windows-1252 byte, so this is the stored length.
  // With line_break_is_two, "ab\ncd" counts 5 + 1 = 6.
  qsizetype stored = text.toUcs4().size();
  if (limit.line_break_is_two) stored += text.count(QLatin1Char('\n'));
  // A max_chars of 0 leaves the length unchecked.
  if (limit.max_chars > 0 && stored > limit.max_chars)
    return QStringLiteral("%1 holds at most %2 characters").arg(limit.field).arg(limit.max_chars);
  return {};
}

QString blank_controls(QString text) {
  // Replaces one for one, so the length stays the same; "a\r\nb\rc" becomes "a\r\nb c", as a lone
  // CR is no line break.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (u == u'\n' || (u == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')))
      continue;
    if (u < 0x20 || u == 0x7F) text[i] = QLatin1Char(' ');
  }
  return text;
}

namespace {

QString tip(const TextLimit& limit) {
  return QStringLiteral("At most %1 characters, Western European letters only")
      .arg(limit.max_chars);
}

// Answers Acceptable or Invalid, never Intermediate, so a line edit drops a refused edit at once.
class LimitValidator : public QValidator {
 public:
  LimitValidator(TextLimiter* owner) : QValidator(owner), owner_(owner) {}
  State validate(QString& input, int&) const override {
    const QString why = text_refusal(input, owner_->limit());
    if (why.isEmpty()) return Acceptable;
    owner_->refuse(why);
    return Invalid;
  }

 private:
  TextLimiter* owner_;
};

}  // namespace

TextLimiter::TextLimiter(QWidget* box, const TextLimit& limit)
    : QObject(box), box_(box), limit_(limit) {
  setObjectName(QStringLiteral("text_limiter"));
  box->setToolTip(tip(limit));
}

TextLimiter* TextLimiter::attach(QLineEdit* box, const TextLimit& limit) {
  auto* l = new TextLimiter(box, limit);
  box->setValidator(new LimitValidator(l));
  return l;
}

TextLimiter* TextLimiter::attach(QPlainTextEdit* box, const TextLimit& limit) {
  auto* l = new TextLimiter(box, limit);
  // Tab moves on to the next box, as in every other box of the window.
  box->setTabChangesFocus(true);
  // The text already in the box counts as accepted, so a refused first edit returns to it.
  l->accepted_ = box->toPlainText();
  connect(box, &QPlainTextEdit::textChanged, l, [l, box] {
    const QString now = box->toPlainText();
    if (now == l->accepted_) return;
    const QString why = text_refusal(now, l->limit_);
    if (why.isEmpty()) {
      l->accepted_ = now;
      return;
    }
    // Undo the edit: the box goes back to its last text that the record can hold.
    const int at = box->textCursor().position();
    // Characters the edit added. A paste of 3 at position 4 leaves the cursor at 7, and 7 - 3 puts
    // it back at 4; after a deletion this is negative and counts as 0.
    const int back = int(now.size() - l->accepted_.size());
    {
      // Keeps setPlainText from running this handler again. It also resets the cursor, which is
      // why the position was read before.
      const QSignalBlocker block(box);
      box->setPlainText(l->accepted_);
    }
    QTextCursor c = box->textCursor();
    c.setPosition(std::clamp(at - std::max(back, 0), 0, int(l->accepted_.size())));
    box->setTextCursor(c);
    l->refuse(why);
  });
  return l;
}

TextLimiter* TextLimiter::of(QWidget* box) {
  return box ? box->findChild<TextLimiter*>(QStringLiteral("text_limiter"),
                                            Qt::FindDirectChildrenOnly)
             : nullptr;
}

void TextLimiter::refuse(const QString& why) {
  // Set before the signal, so a slot that reads last_refusal() gets this reason.
  last_refusal_ = why;
  QToolTip::showText(box_->mapToGlobal(QPoint(0, box_->height())), why, box_);
  emit refused(why);
}
