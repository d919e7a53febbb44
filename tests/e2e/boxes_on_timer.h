#pragma once
// The window's real boxes answered from a timer while their loops run, as a clinician would.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <utility>

#include "link/ui/message_box_window.h"

namespace e2e {

// From construction until stop() (or the end of its scope), every 20 ms: the box on top, if one
// shows, is handed to `answer` with its whole text (which may press a button or leave it
// standing), and the text of every box that shows is kept once, in the order they showed.
class BoxesOnTimer {
 public:
  using Answer = std::function<void(MessageBoxDialog* box, const QString& text)>;
  BoxesOnTimer(MessageBoxWindow& boxes, Answer answer) : boxes_(boxes), answer_(std::move(answer)) {
    tick_.setInterval(20);
    QObject::connect(&tick_, &QTimer::timeout, [this] { look(); });
    tick_.start();
  }
  BoxesOnTimer(const BoxesOnTimer&) = delete;
  BoxesOnTimer& operator=(const BoxesOnTimer&) = delete;

  void stop() { tick_.stop(); }
  // The texts of the boxes shown so far, each once.
  const QStringList& shown() const { return shown_; }

 private:
  void look() {
    if (!boxes_.visible()) return;
    MessageBoxDialog* box = boxes_.current();
    const QString text = box->text_label()->text();
    if (box != last_box_) shown_ << text;
    last_box_ = box;
    answer_(box, text);
  }

  MessageBoxWindow& boxes_;
  Answer answer_;
  QTimer tick_;
  QStringList shown_;
  // Guarded: each box lives on its asker's stack, so the next one may take a closed one's address.
  QPointer<MessageBoxDialog> last_box_;
};

}  // namespace e2e
