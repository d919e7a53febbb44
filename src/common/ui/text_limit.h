#pragma once
// Patient text inputs that hold no more than their stored field does: at most so many
// characters, and only characters the single-byte record format (Windows-1252) can store. A
// refused edit is undone and the reason shown beside the field, so nothing is cut or turned
// into '?' without a word when the record is written.

#include <QObject>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

struct TextLimit {
  QString field;               // the field's name as the window shows it
  int max_chars = 0;           // length of the stored field
  bool line_break_is_two = false;  // stored with CR LF: a line break takes two characters
};

// Why text cannot go into the field, or an empty text when it can.
QString text_refusal(const QString& text, const TextLimit& limit);

// A text read from a record, with every control character but the line break ("\r\n" or
// "\n") turned into a blank: what a box may show and a document print.
QString blank_controls(QString text);

class TextLimiter : public QObject {
  Q_OBJECT
 public:
  // Attaches a limiter to the box (owned by it) and gives the box a tool tip naming its limit.
  static TextLimiter* attach(QLineEdit* box, const TextLimit& limit);
  static TextLimiter* attach(QPlainTextEdit* box, const TextLimit& limit);
  // The limiter of a box, or null.
  static TextLimiter* of(QWidget* box);

  const TextLimit& limit() const { return limit_; }
  // The reason of the last refused edit (empty while none was refused).
  QString last_refusal() const { return last_refusal_; }

  // Used by the box's validator: reports a refusal beside the box.
  void refuse(const QString& why);

 signals:
  void refused(const QString& why);

 private:
  TextLimiter(QWidget* box, const TextLimit& limit);
  QWidget* box_;
  TextLimit limit_;
  QString last_refusal_;
  QString accepted_;  // the plain text box's last accepted text
};
