#include "link/programming.h"

#include <optional>

#include "common/families.h"
#include "common/diagnostics.h"
#include "common/owed_threshold_end.h"

#include "link/bound_question.h"
#include "link/implant_history.h"
#include "link/implant_requests.h"
#include "link/interrogation.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/set_aside_edits.h"
#include "link/unknown_outcome.h"
#include "models/codecs.h"
#include "models/field_labels.h"
#include "models/model_family.h"
#include "models/mri_mode.h"
#include "models/param_twins.h"

namespace {

constexpr int kLastReplyPosition = 98;
constexpr int kAcceptLength = 1;  // the acceptance carries the echo only

// What the encoder makes its image from, and for which implant.
RefusedSet set_in_hand(const ProgramState& st) {
  return {st.model_code, st.serial_no, st.par, st.rate_hyst_on, st.av_hyst_on};
}

// LinkLostDone: a nested interrogation has already run the link-lost exit.
// Unanswered: ended by the user after a request that got no reply; the implant may or may not
// hold the values sent.
enum class Next { Retry, Accepted, End, Unanswered, Interrogated, LinkLost, LinkLostDone, LocalError };

// An error of the command itself (a value outside its list): reported, nothing sent, the link
// kept.
Next local_error(CommandContext& c, const std::string& detail) {
  QString body = text(c, 200);
  if (!detail.empty()) body += QStringLiteral(": ") + QString::fromStdString(detail);
  ask(body, "OK", "");
  return Next::LocalError;
}

Next programming_error(CommandContext& c) {
  const QString t = text(c, 200);
  write_log_entry(c, t, 0, true, c.st.model_code);
  release_port(c);
  return ask_retry_change(t) == 1 ? Next::Retry : Next::End;
}

const QString kCommandName = QStringLiteral("Programming");

// The request went out and no whole, positive reply came back while the interface still
// streams: the implant may hold the values sent. Retry sends them again; Cancel leaves them
// unconfirmed.
Next outcome_unknown(CommandContext& c) {
  note_unknown_outcome(c.st, c.log, kCommandName);
  release_port(c);
  return ask_retry_change(unknown_outcome_text(text(c, 200), MayHaveHappened::NewValues)) == 1
             ? Next::Retry
             : Next::Unanswered;
}

// The link went while the request was out: the outcome is noted, then the link-lost exit.
Next outcome_unknown_link_lost(CommandContext& c) {
  note_unknown_outcome(c.st, c.log, kCommandName);
  return Next::LinkLost;
}

// One attempt, steps 2 to 8.
Next attempt(CommandContext& c) {
  ProgramState& st = c.st;
  CommandEffects& fx = c.fx;
  fx.show_billboard(text(c, 148));
  if (stop_marker_stream(c)) st.marker_paused = true;
  fx.stop_watchdog();
  fx.show_billboard(text(c, 148));
  c.port.set_receive_threshold(0);

  const CodecResult coded = is_plus_family(st.model_code) ? encode_plus_params(st) : encode_params(st);
  if (!coded.ok()) {
    qCWarning(lcCommands) << "programming: image not made:" << coded.describe().c_str();
    st.refused_set = set_in_hand(st);  // withheld until the clinician changes the set
    return local_error(c, issues_text(coded, st.model_code));
  }
  // What goes out is the set as encoded now; a choice made while it is on the wire stays
  // pending, for the next Program.
  const SentSet sent = SentSet::of(st);
  if (coded.show_activity) fx.show_activity_entry();
  if (!build_programming(st) || !complete_request_frame(st)) return local_error(c, "");
  // The log names the mode only when the image that goes out sets it.
  const bool mri_sent = image_carries_mri(st);
  // From here until this attempt ends, a Cancel is noted against the set on the wire.
  struct OnWire {
    ProgramState& st;
    explicit OnWire(ProgramState& s) : st(s) {
      st.program_on_wire = true;
      st.cancelled_on_wire.reset();
    }
    ~OnWire() {
      st.program_on_wire = false;
      st.cancelled_on_wire.reset();
    }
  } on_wire(st);
  note_set(st, kCommandName);
  if (!send_request(c)) return Next::LinkLost;

  // No answer: while the interface still streams, the link is there and the implant may or may
  // not hold the values. Only a silent or closed port is a lost link.
  if (wait_for_reply(c, {kReqProgram}, kReplyWaitMs) == WaitOutcome::Nothing) {
    if (!c.port.is_open() || !interface_heard(c.port)) return outcome_unknown_link_lost(c);
    qCWarning(lcCommands) << "programming: no reply while the interface streams";
    return outcome_unknown(c);
  }
  const ReadOutcome r = read_reply(c, false, kLastReplyPosition);
  if (!r.crc_ok) return outcome_unknown(c);
  for (const RxFrame& f : r.frames) {
    if (f.status == kStatusAccepted && f.echo == kReqProgram) {
      // The acceptance is the echo alone; anything else is no whole reply.
      if (f.length != kAcceptLength) return outcome_unknown(c);
      st.implant_unconfirmed = false;  // the implant holds the whole set just sent
      implant_in_hand_named(st);       // addressed to it, and taken: it is under the wand
      // The implant addressed took it: a value it overwrote (the clinician's choice, or any value
      // that is not a test's) is owed nothing of a threshold test's End any more.
      const bool test_values_gone = settle_by_values_held(st, st.model_code, twins_of(sent.par), &st.pm);
      save_sent_para(st, sent);
      // Written as soon as the acceptance is heard: the screen's update below may open a rule
      // box, and the implant holds the set whether or not the program lives past it.
      QString msg = text(c, 161);
      if (mri_sent) msg += QStringLiteral("(MRI Safe)");
      write_log_entry(c, msg, 2, false, st.model_code);
      if (test_values_gone) write_log_entry(c, test_values_gone_entry(), 0, false, st.model_code);
      fx.update_screen();
      fx.show_billboard(text(c, 161));
      if (fx.temporary_button_pressed()) fx.show_temp_pacing_window();
      return Next::Accepted;
    }
    if (f.status == kStatusRefused && f.echo == kReqProgram) {
      st.marker_paused = false;  // the stream stays off after a refusal
      if (f.data(0) == kRefusedNotIdentified) {
        release_port(c);
        // Refused as addressed to another implant: the one under the wand is not the one shown.
        if (ask(not_the_implant_shown_text(st), "Yes", "No") != 1) return Next::End;
        const CommandEnd nested = run_interrogation(c);
        return nested == CommandEnd::LinkLost ? Next::LinkLostDone : Next::Interrogated;
      }
      return programming_error(c);
    }
  }
  // A frame that answers something else: the link works, the programming's own answer is
  // missing.
  return outcome_unknown(c);
}

// A pending choice that a rule pairs with a value shown as "---" could not be checked: the
// clinician is told which, before anything is sent, and decides. The question is the implant in
// hand's: an answer given after another implant came in hand, or after a set reached the implant
// while it stood (Urgent above it, the interface's own urgent key), sends nothing and says why; so
// does one given after the values shown changed under it.
bool unchecked_choices_accepted(CommandContext& c) {
  ProgramState& st = c.st;
  if (st.rules_unchecked.empty()) return true;
  QString body = QStringLiteral("Not checked against a value that could not be read (shown as ---):");
  for (const std::string& line : st.rules_unchecked) body += QStringLiteral("\n") + QString::fromStdString(line);
  body += QStringLiteral("\nProgram anyway?");
  const ParamSet par = st.par, pm = st.pm;
  MessageRequest q;
  q.text = body.toStdString();
  q.button1 = "Yes";
  q.button2 = "No";
  return ask_for_implant_in_hand(st, q, kCommandName) == BoundAnswer::first && st.par == par && st.pm == pm;
}

// The working set as Program was pressed: the values the panel showed, and which of them as the
// implant's.
struct ShownSet {
  ParamSet par, pm;
  static ShownSet of(const ProgramState& st) { return {st.par, st.pm}; }
};

QString test_values_given_back_text() {
  return QStringLiteral(
      "The threshold test's window closed, and the values chosen in its row went with the test: "
      "nothing was programmed.\nThe screen shows the values Program sends now; choose again and "
      "press Program.");
}

}  // namespace

bool program_allowed(const ProgramState& st) {
  return !st.in_hand_ended_by && !is_unknown_model(st.model_code) &&
         find_family(st.model_code) != nullptr && st.serial_no != 65535 &&
         programming_byte_count(st.model_code) > 0 && !st.rules_refuse &&
         !(st.refused_set && *st.refused_set == set_in_hand(st));
}

CommandEnd on_program_clicked(CommandContext& c) {
  CommandGuard guard(c.st, "programming");
  if (!guard.acquired()) return CommandEnd::Busy;
  if (!program_allowed(c.st)) return CommandEnd::NotAllowed;
  ProgramState& st = c.st;
  CommandEffects& fx = c.fx;

  st.is_log_chosen = false;
  fx.highlight_command_button(CommandButton::Program);
  fx.but_stat(false, false);
  // What the clinician pressed Program over: the values shown, and which of them as pending.
  const ShownSet shown = ShownSet::of(st);
  fx.unload_temp_pacing_window();
  // The close of the threshold window gives back the edits its test set aside when it opened,
  // which the panel did not show: they stay out of what goes out, and come back pending afterwards.
  std::optional<SetAsideEdits> aside;
  if (st.thr_test_open)
    aside = fx.unload_threshold_window_edits_aside();
  else
    fx.unload_threshold_window();
  const auto give_back = [&] {
    if (!aside) return;
    aside->give_back(st);
    fx.set_mri_menu_checked(st.par.mri_on == -1);
    fx.update_screen();
  };
  // Where the panel showed pending a value the close took back with the test, and an edit set
  // aside holds that very value, it is the one shown: it goes out.
  if (aside && aside->take_as_shown(st, shown.par, shown.pm)) {
    fx.set_mri_menu_checked(st.par.mri_on == -1);
    fx.update_screen();
  }
  // A value the test's row was set to goes with the test when its window closes, though the
  // panel showed it pending: sending the rest under "Programming OK" would pass over a value the
  // clinician saw waiting. Nothing goes out; the clinician is told and sees what stands now.
  if (pending_value_dropped(shown.par, shown.pm, st.par)) {
    give_back();
    fx.but_stat(true, true);
    fx.update_screen();
    ask(test_values_given_back_text(), "OK", "", "excl");
    return CommandEnd::NotAllowed;
  }
  if (!program_allowed(st)) {
    give_back();
    fx.but_stat(true, true);
    fx.set_mri_menu_checked(st.par.mri_on == -1);
    fx.update_screen();
    return CommandEnd::NotAllowed;
  }
  if (!unchecked_choices_accepted(c)) {
    give_back();
    fx.but_stat(true, true);
    return CommandEnd::NotAllowed;
  }

  Next next = Next::Retry;
  while (next == Next::Retry) next = attempt(c);
  // A read inside the programming has dropped every edit not programmed.
  if (next != Next::Interrogated && next != Next::LinkLostDone) give_back();
  if (next == Next::LinkLost || next == Next::LinkLostDone) {
    if (next == Next::LinkLost) c.fx.link_lost();
    return CommandEnd::LinkLost;
  }
  // After a nested interrogation its own ending has set the commands: a failed one leaves
  // Program off, and enabling everything here would offer it for an implant not read.
  // After a request without an answer only Interrogate is offered: what the implant holds has
  // to be read before anything is programmed again.
  if (next == Next::Unanswered)
    fx.but_stat(false, true);
  else if (next != Next::Interrogated)
    fx.but_stat(true, true);
  fx.start_billboard_close_timer();
  if (st.marker_paused) {
    st.marker_paused = false;
    wait_billboard_closed(c);
    fx.toggle_marker_stream();
  }
  restore_link(c);
  switch (next) {
    case Next::Accepted: return CommandEnd::Done;
    case Next::LocalError: return CommandEnd::LocalError;
    default: return CommandEnd::Failed;
  }
}

void on_cancel_clicked(CommandContext& c) {
  c.fx.clear_button_states(CommandButton::Cancel);
  restore_from_twins(c.st);
  // Program's set on the wire: what this puts back becomes the set sent once the implant takes it.
  if (c.st.program_on_wire) c.st.cancelled_on_wire = CancelledOnWire{c.st.par, c.st.rate_hyst_on};
  c.fx.set_mri_menu_checked(c.st.par.mri_on == -1);
  c.fx.update_screen();
  c.fx.unload_active_form();
}
