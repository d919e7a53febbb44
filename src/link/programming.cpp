#include "link/programming.h"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

#include "common/families.h"
#include "common/diagnostics.h"
#include "common/owed_threshold_end.h"
#include "common/state/param_fields.h"

#include "link/bound_question.h"
#include "link/implant_history.h"
#include "link/implant_requests.h"
#include "link/interrogation.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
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

// The working set as Program was pressed: the values the panel showed, which of them as the
// implant's, and for which implant.
struct ShownSet {
  ParamSet par, pm;
  int rate_hyst_on = 0, pm_rate_hyst_on = 0;
  std::optional<HeldHysteresis> hyst_held_by_mode;
  std::optional<int> arc_held_by_mode;
  int model_code = 0, serial_no = 0;
  static ShownSet of(const ProgramState& st) {
    return {st.par, st.pm, st.rate_hyst_on, st.pm_rate_hyst_on, st.hyst_held_by_mode, st.arc_held_by_mode,
            st.model_code, st.serial_no};
  }
};

// The clinician's edits a threshold test set aside at its start. The close of its window gives
// them back into the working set, though the panel showed the implant's values in their place
// while the window was open: Program pressed over the window sends what the panel showed, and
// these come back pending after it, as the window's own close gives them back.
class EditsSetAside {
 public:
  // Takes out of the working set each value the close put back over one the panel showed as the
  // implant's. Nothing when a read came between (other twins, another implant).
  static EditsSetAside take(ProgramState& st, const ShownSet& shown) {
    EditsSetAside a;
    if (st.model_code != shown.model_code || st.serial_no != shown.serial_no || st.pm != shown.pm) return a;
    a.shown_ = shown;
    a.given_ = ShownSet::of(st);
    a.screen_changes_ = st.screen_changes;
    const ParamSet shown_twins = twins_of(shown.par);
    int f = 0;
    for_each_param_field([&](auto member) {
      const int i = f++;
      if (shown_twins.*member != st.pm.*member || st.par.*member == shown.par.*member) return;
      a.aside_[std::size_t(i)] = true;
      a.any_ = true;
      st.par.*member = shown.par.*member;
    });
    // Where it is the implant's own switch, the hysteresis as well.
    if (is_single_rr_family(st.model_code) && shown.rate_hyst_on == st.pm_rate_hyst_on &&
        st.rate_hyst_on != shown.rate_hyst_on) {
      a.hyst_aside_ = true;
      a.any_ = true;
      st.rate_hyst_on = shown.rate_hyst_on;
    }
    if (!a.any_) return a;
    // What a mode set aside held back goes with it; so do the screens' changes of the values set
    // aside (the display update works out those of what stays).
    if (a.aside(&ParamSet::mode_idx)) {
      st.hyst_held_by_mode = shown.hyst_held_by_mode;
      st.arc_held_by_mode = shown.arc_held_by_mode;
    }
    std::erase_if(st.screen_changes, [&](const ScreenChange& c) { return a.aside(c.field); });
    st.params_reloaded = true;
    return a;
  }

  bool any() const { return any_; }

  // Back over the working set, pending: each value the programming (or a choice made since) left
  // as the panel showed it. Not after a read, which drops every edit not programmed.
  void give_back(ProgramState& st) const {
    if (!any_ || st.model_code != shown_.model_code || st.serial_no != shown_.serial_no) return;
    std::array<bool, kParamFieldCount> back{};
    int f = 0;
    for_each_param_field([&](auto member) {
      const int i = f++;
      if (!aside_[std::size_t(i)] || st.par.*member != shown_.par.*member) return;
      st.par.*member = given_.par.*member;
      back[std::size_t(i)] = true;
    });
    const bool hyst_back = hyst_aside_ && st.rate_hyst_on == shown_.rate_hyst_on;
    if (hyst_back) st.rate_hyst_on = given_.rate_hyst_on;
    const auto is_back = [&](int ParamSet::*field) {
      if (!field) return hyst_back;
      const int i = index_of(field);
      return i >= 0 && back[std::size_t(i)];
    };
    if (is_back(&ParamSet::mode_idx)) {
      st.hyst_held_by_mode = given_.hyst_held_by_mode;
      st.arc_held_by_mode = given_.arc_held_by_mode;
    }
    for (const ScreenChange& c : screen_changes_) {
      const bool noted = std::any_of(st.screen_changes.begin(), st.screen_changes.end(),
                                     [&](const ScreenChange& n) { return n.field == c.field; });
      if (is_back(c.field) && !noted) st.screen_changes.push_back(c);
    }
    st.params_reloaded = true;
  }

 private:
  static int index_of(int ParamSet::*field) {
    int f = 0, at = -1;
    for_each_param_field([&](auto member) {
      if constexpr (std::is_same_v<decltype(member), int ParamSet::*>)
        if (member == field) at = f;
      ++f;
    });
    return at;
  }
  // Whether the value of `field` (none: the hysteresis switch) was set aside.
  bool aside(int ParamSet::*field) const {
    if (!field) return hyst_aside_;
    const int i = index_of(field);
    return i >= 0 && aside_[std::size_t(i)];
  }

  ShownSet shown_, given_;
  std::vector<ScreenChange> screen_changes_;  // as the close left them
  std::array<bool, kParamFieldCount> aside_{};
  bool hyst_aside_ = false;
  bool any_ = false;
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
  const bool test_open = st.thr_test_open;
  fx.unload_temp_pacing_window();
  fx.unload_threshold_window();
  // A value the test's row was set to goes with the test when its window closes, though the
  // panel showed it pending: sending the rest under "Programming OK" would pass over a value the
  // clinician saw waiting. Nothing goes out; the clinician is told and sees what stands now.
  if (pending_value_dropped(shown.par, shown.pm, st.par)) {
    fx.but_stat(true, true);
    fx.update_screen();
    ask(test_values_given_back_text(), "OK", "", "excl");
    return CommandEnd::NotAllowed;
  }
  // The close gave back the edits the test set aside, which the panel did not show: what goes
  // out is what it showed, checked as it stands now; they come back pending afterwards.
  const EditsSetAside aside = test_open ? EditsSetAside::take(st, shown) : EditsSetAside{};
  const auto give_back = [&] {
    if (!aside.any()) return;
    aside.give_back(st);
    fx.set_mri_menu_checked(st.par.mri_on == -1);
    fx.update_screen();
  };
  if (aside.any()) {
    fx.set_mri_menu_checked(st.par.mri_on == -1);
    fx.update_screen();
  }
  if (!program_allowed(st)) {
    aside.give_back(st);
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
