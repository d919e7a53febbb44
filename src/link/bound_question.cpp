#include "link/bound_question.h"

#include "common/families.h"
#include "common/numbers.h"
#include "link/implant_history.h"

AskedFor implant_asked_for(const ProgramState& st) {
  const QString serial = QString::fromLatin1(family_serial_letter(st.model_code)) +
                         QString::fromStdString(num::str(st.serial_no));
  return AskedFor{st.implant_session, serial.trimmed()};
}

bool still_in_hand(const ProgramState& st, const AskedFor& asked) {
  return st.implant_session == asked.session;
}

QString question_ended_text(const QString& what, const QString& serial) {
  return QStringLiteral("%1 not sent: it was asked for the pacemaker with serial number %2, and "
                        "that pacemaker is no longer the one in hand.")
      .arg(what, serial);
}

BoundAnswer ask_for_implant_in_hand(ProgramState& st, MessageRequest q, const QString& what) {
  const AskedFor asked = implant_asked_for(st);
  const HistoryMark history = history_mark(st);
  q.stands = [&st, asked, history] { return still_in_hand(st, asked) && !set_since(st, history); };
  const int answer = message_box().ask(q);
  const auto tell = [](const QString& text) {
    MessageRequest told;
    told.text = text.toStdString();
    told.icon = "excl";
    // What was not sent is the clinician's to read: the read the set owes waits for the OK.
    told.waits_for_clinician = true;
    message_box().ask(told);
  };
  if (!still_in_hand(st, asked)) {
    tell(question_ended_text(what, asked.serial));
    return BoundAnswer::not_in_hand;
  }
  // A Yes that would act is void, and so is the question ended by the set: both are told. A No
  // sends nothing anyway.
  if (answer != 2 && set_since(st, history)) {
    tell(set_came_between_text(st, what));
    return BoundAnswer::set_came_between;
  }
  return answer == 1 ? BoundAnswer::first : BoundAnswer::other;
}
