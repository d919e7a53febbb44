#pragma once
// The program's own message box: a text, one or two buttons and an icon, blocking the main
// window. Each question gets a fresh box; the service keeps the one on screen so that the
// wand's keys (through the receive event) can answer it.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <vector>

#include "common/message_box.h"

class QLabel;
class QPushButton;
class Billboard;

// One box (fmsg). Lays itself out for its request; result 1 first button, 2 second, 0 otherwise.
class MessageBoxDialog : public QDialog {
  Q_OBJECT

 public:
  // Inside size of the box before it is laid out for its text (pixels).
  static constexpr int kInitialWidth = 320;
  static constexpr int kInitialHeight = 120;
  static constexpr int kIconLeft = 9;
  static constexpr int kIconTop = 9;
  static constexpr int kIconSize = 32;
  static constexpr int kButtonWidth = 81;
  static constexpr int kButtonHeight = 25;
  static constexpr int kButtonGap = 6;

  MessageBoxDialog(const MessageRequest& request, QWidget* owner);

  int answer() const { return answer_; }
  QPushButton* first_button() const { return cretry_; }
  QPushButton* second_button() const { return ccncl_; }
  QLabel* text_label() const { return label1_; }
  // The icon shown, nullptr when the icon name is none of "info", "crit", "excl".
  QLabel* shown_icon() const;

  void press_first();
  void press_second();
  // Whether the box confirms a change of the implant (answered by a click only).
  bool confirms_change() const { return confirms_change_; }
  // Whether its first button sends again a command that changes the implant.
  bool retry_changes_implant() const { return retry_changes_implant_; }
  // Whether it asks about closing the program (no wand key answers it).
  bool about_closing() const { return about_closing_; }
  // Whether it is a question the clinician answers himself (closing, a change, YES/NO): no wand
  // key answers or closes it, and the urgent call stacks above it.
  bool is_question() const { return question_; }
  // Whether the read after the interface's urgent set waits for its OK (it tells an answer void).
  bool waits_for_clinician() const { return waits_for_clinician_; }

 protected:
  void showEvent(QShowEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void lay_out(const MessageRequest& request);

  QPushButton* cretry_;
  QPushButton* ccncl_;
  QLabel* iinfo_;
  QLabel* icritical_;
  QLabel* iexclam_;
  QLabel* label1_;
  int answer_ = 0;
  bool confirms_change_ = false;
  bool second_default_ = false;
  bool retry_changes_implant_ = false;
  bool about_closing_ = false;
  bool question_ = false;
  bool waits_for_clinician_ = false;
};

class MessageBoxWindow : public MessageBoxService {
 public:
  explicit MessageBoxWindow(QWidget* owner = nullptr) : owner_(owner) {}

  void set_owner(QWidget* owner) { owner_ = owner; }
  // The billboard is taken down before a box shows, so the two never share the screen.
  void set_billboard(Billboard* billboard) { billboard_ = billboard; }
  // Runs just before the box shows: the application sets the port's receive threshold there so
  // the receive event (and the wand's keys) keep working while the box is open.
  void set_before_show(std::function<void()> hook) { before_show_ = std::move(hook); }

  int ask(const MessageRequest& request) override;

  bool visible() const;
  // The wand's interrogate key: the first button (result 1), except on a box that confirms a
  // change of the implant, which a key never answers, and on one whose first button sends again
  // a command that changes the implant.
  void press_first_button();
  // The box on screen sends a change again with its first button (no wand key presses it).
  bool retry_changes_implant() const;
  // The box on screen asks about closing the program: no wand key answers or closes it.
  bool about_closing() const;
  // The box on screen is a question: no wand key answers or closes it.
  bool question_open() const;
  // The box on screen tells that an answer was void: only the clinician (or his Urgent) closes it.
  bool waits_for_clinician() const;
  // The wand's program key: the box goes away unanswered (result 0).
  void close_unanswered();
  // While held (the urgent call ends the tests open on the implant), a notice (a box with one
  // button) does not stop the urgent set: it answers at once as a box closed unanswered (0) and
  // waits for show_held_notices.
  void hold_notices(bool on);
  // The notices held, shown in turn once no box loop runs.
  void show_held_notices();
  // The box on screen, if any (tests look at its layout).
  MessageBoxDialog* current() const { return current_; }
  // Every open question whose `stands` no longer holds (the implant it was asked for is no
  // longer in hand) ends as a box closed without an answer, wherever it stands in the stack. Its
  // asker learns so when its loop returns.
  void end_questions_no_longer_standing();

 private:
  QWidget* owner_;
  Billboard* billboard_ = nullptr;
  std::function<void()> before_show_;
  // The box on top; boxes stack: one asked while another is open stands above it and leaves it
  // standing, so a question is only ever answered by the clinician.
  QPointer<MessageBoxDialog> current_;
  bool notices_held_ = false;
  std::vector<MessageRequest> held_;
  struct Bound {
    QPointer<MessageBoxDialog> box;
    std::function<bool()> stands;
  };
  std::vector<Bound> bound_;  // the open questions that stand only while their `stands` holds
};
