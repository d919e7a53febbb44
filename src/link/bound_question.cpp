#include "link/bound_question.h"

#include "common/families.h"
#include "common/numbers.h"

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
  q.stands = [&st, asked] { return still_in_hand(st, asked); };
  const int answer = message_box().ask(q);
  if (!still_in_hand(st, asked)) {
    MessageRequest told;
    told.text = question_ended_text(what, asked.serial).toStdString();
    told.icon = "excl";
    message_box().ask(told);
    return BoundAnswer::not_in_hand;
  }
  return answer == 1 ? BoundAnswer::first : BoundAnswer::other;
}
