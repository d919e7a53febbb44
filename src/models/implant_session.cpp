#include "models/implant_session.h"

#include "models/identification.h"

namespace {

// What the state holds of the implant in hand, gone with its session.
void end_session_data(ProgramState& st) {
  static_cast<StatCounts&>(st) = StatCounts{};
  static_cast<StatCounts_N&>(st) = StatCounts_N{};
  st.stat_entry_data.fill(0);
  st.rec_cnt = {};
  // A lead impedance measured on it is that implant's: no report of another one shows it.
  st.imp_a_txt.clear();
  st.imp_v_txt.clear();
  st.imp_lv_txt.clear();
  for (QString* t : {&st.thr_amp_a_text, &st.thr_sens_a_text, &st.thr_amp_v_text,
                     &st.thr_sens_v_text, &st.thr_amp_lv_text})
    t->clear();
  // Its record paths: the patient and follow-up records of the next implant are never read or
  // written through them. The next implant's own entry or the application names its own.
  st.log_base_path.clear();
  st.log_path.clear();
  st.log_name.clear();
  // A report saved was that implant's: the next one's values are asked about at the close.
  st.is_report_saved = false;
  ++st.implant_session;
  st.session_end_owed = true;
}

}  // namespace

bool confirm_implant_in_hand(ProgramState& st) {
  const ImplantIdentity who = implant_identity(st);
  st.in_hand_ended_by.reset();
  if (st.session_implant == who) return false;
  end_session_data(st);
  st.session_implant = who;
  return true;
}

void leave_implant_in_hand(ProgramState& st) {
  end_session_data(st);
  // No implant is in hand for a stream a command paused to come back to.
  st.marker_paused = false;
  st.session_implant.reset();
  st.in_hand_ended_by.reset();
}

void end_implant_in_hand_unread(ProgramState& st, const NamedImplant& named) {
  if (!st.in_hand_ended_by) end_session_data(st);
  st.session_implant.reset();
  // The marker stream a command paused was the implant before's: it does not come back for an
  // implant that nobody read (its request would name the one no longer in hand).
  st.marker_paused = false;
  st.in_hand_ended_by = named;
  // Nothing the panel shows is any implant's values: only a read may offer commands again.
  st.implant_unconfirmed = true;
}

void implant_named_not_read(ProgramState& st, const NamedImplant& named) {
  st.unread_implant_named = named;
  ++st.namings_of_unread;
  st.other_implant_unread = true;
  // Nothing confirms that the implant before is under the wand: no entry is filed under it.
  st.answered_implant.reset();
  end_implant_in_hand_unread(st, named);
}

QString unread_implant_notice(const ProgramState& st) {
  if (!st.in_hand_ended_by) return {};
  return QStringLiteral(
             "Another pacemaker is under the wand (identification byte %1, serial number %2) and "
             "it could not be read: the values shown are not its values.")
      .arg(st.in_hand_ended_by->model_id)
      .arg(st.in_hand_ended_by->serial_no());
}
