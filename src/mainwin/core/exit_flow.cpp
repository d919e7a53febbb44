#include "mainwin/core/exit_flow.h"

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "common/owed_store.h"
#include "link/exchange_gate.h"
#include "link/implant_history.h"
#include "link/link_crc.h"
#include "models/implant_session.h"

namespace {

std::vector<std::uint8_t> control_frame(std::uint8_t code) {
  const std::uint8_t data[] = {12, 0, 0};
  return build_frame(code, data);
}

// A saved report documents the values the implant held when it was saved: once an urgent set (or
// any change the implant took) replaced them, or they are no longer known, it documents them no
// more.
bool saved_report_holds(const ProgramState& st) {
  return st.is_report_saved && !st.implant_unconfirmed && st.pm == st.report_saved_twins;
}

// An urgent call, the interface's own urgent set or any other set an implant took since the close
// began: the answers given before it are no answers for what the implant holds now.
bool urgent_came_during_close(const ProgramState& st, int urgent_calls_before, const HistoryMark& history) {
  return st.urgent_calls != urgent_calls_before || st.urgent_waits || st.command_running ||
         set_since(st, history);
}

}  // namespace

std::vector<std::uint8_t> temp_pacing_end_frame(int model_code) {
  const bool dual = is_dual_family(model_code);
  return control_frame(dual ? 29 : 26);
}

std::vector<std::uint8_t> closing_frame() { return control_frame(6); }

CloseOutcome close_main_window(ProgramState& st, CommandStates& cs, ExitEffects& fx) {
  // The implant must not be left on test values: a test or temporary pacing ends with its own
  // exchange before the closing frame goes out.
  if (!fx.end_running_tests()) return CloseOutcome::Cancelled;
  if (st.command_running) {
    // An exchange is still on the stack (its window has just ended it): the billboard's second
    // brings the close back once it has returned.
    st.exit_pending = true;
    fx.show_billboard_closing(load_lang_string(st, 148));
    return CloseOutcome::Postponed;
  }
  st.is_closing = true;
  const int urgent_calls_before = st.urgent_calls;
  const HistoryMark history = history_mark(st);

  if (fx.marker_running()) {
    st.exit_pending = true;
    if (!fx.switch_marker_off()) {
      st.exit_pending = false;
      st.is_closing = false;
      return CloseOutcome::Cancelled;
    }
    return CloseOutcome::Postponed;
  }

  CommandItem& temporary = cs[CommandStates::toolbar(8)];
  if (temporary.pressed) {
    st.exit_pending = true;
    temporary.pressed = false;
    st.tx_str = temp_pacing_end_frame(st.model_code);
    bool sent = false;
    {
      const CommandGuard guard(st, "exit: temporary pacing end");
      sent = guard.acquired() && fx.write_port(st.tx_str);
    }
    st.tx_str.clear();
    if (!sent) {
      // The port is gone: nothing more can reach the interface, so the exit ends here.
      st.exit_pending = false;
      if (fx.port_open()) fx.close_port();
      fx.unload_all();
      return CloseOutcome::Close;
    }
    fx.show_billboard_closing(load_lang_string(st, 147));
    return CloseOutcome::Postponed;
  }

  // An open report with typed data asks about it as it closes (close_report): one question.
  if ((!saved_report_holds(st) || st.params_changed == 1) && !fx.report_holds_typed_data()) {
    MessageRequest q;
    q.text = (load_lang_string(st, 187) + QStringLiteral(" ?")).toStdString();
    q.button1 = "YES";
    q.button2 = "NO";
    q.icon = "info";
    q.about_closing = true;
    const int answer = message_box().ask(q);
    if (answer == 1) {
      // The report opens and the program goes on: nothing of it is closing.
      st.is_closing = false;
      if (st.in_hand_ended_by) {
        // The values shown are no pacemaker's in hand: no report takes them. Said, not ignored.
        MessageRequest told;
        told.text = (unread_implant_notice(st) +
                     QStringLiteral("\nNothing can be saved: interrogate the pacemaker under the "
                                    "wand first, then save its report."))
                        .toStdString();
        told.icon = "excl";
        message_box().ask(told);
        return CloseOutcome::Cancelled;
      }
      fx.open_report();
      return CloseOutcome::Cancelled;
    }
    if (answer != 2 || urgent_came_during_close(st, urgent_calls_before, history)) {
      // Closed without an answer (its close button, Escape): only the clinician's NO ends the
      // program, so it goes on as it was; so does a NO given under an urgent call (below).
      st.is_closing = false;
      return CloseOutcome::Cancelled;
    }
  }
  if (!fx.close_report() || !fx.offer_kept_typed_data()) {
    // The program goes on: nothing of it is closing.
    st.is_closing = false;
    return CloseOutcome::Cancelled;
  }

  // What is owed outlives the program (it is on disk): the close names every implant owed, not
  // only the one in hand.
  if (const QString owed = owed_at_close_text(st); !owed.isEmpty()) {
    MessageRequest told;
    told.text = owed.toStdString();
    told.button1 = "OK";
    told.icon = "info";
    message_box().ask(told);
  }

  // Urgent comes first: one asked while the close's questions stood has gone out above them (or
  // is still owed). The program does not close on answers given before its outcome was seen: it
  // goes on showing what the urgent call left, and the clinician closes again.
  if (urgent_came_during_close(st, urgent_calls_before, history)) {
    st.is_closing = false;
    return CloseOutcome::Cancelled;
  }

  st.tx_str = closing_frame();
  if (st.link_seen) {
    const CommandGuard guard(st, "exit: closing frame");
    if (guard.acquired()) fx.write_port(st.tx_str);
    st.tx_str.clear();
  }
  if (fx.port_open()) fx.close_port();
  fx.unload_all();
  return CloseOutcome::Close;
}
