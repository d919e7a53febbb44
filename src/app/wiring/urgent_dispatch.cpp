#include "app/wiring/urgent_dispatch.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/diagnostics.h"
#include "link/exchange_gate.h"
#include "link/frames.h"
#include "link/owed_urgent_entries.h"

namespace {
// How often an owed urgent call looks whether the gate has freed.
constexpr int kLookAgainMs = 50;
}  // namespace

UrgentDispatch::UrgentDispatch(CommandState& st, Hooks hooks) : st_(st), hooks_(std::move(hooks)) {
  look_.setInterval(kLookAgainMs);
  connect(&look_, &QTimer::timeout, this, [this] { look(); });
}

void UrgentDispatch::urgent_asked() {
  const bool clicked_owed =
      std::any_of(owed_.begin(), owed_.end(), [](const Owed& o) { return o.clicked; });
  // The urgent call running (the clinician's, or the read after the interface's own set) waits
  // on a box it opened (its Retry after no whole answer or a refusal, its question whether to read
  // the implant, its read's question whether this implant took a set): the set may not stand, and
  // this press asks for one again. The box goes as its Cancel takes it and a new call follows,
  // aimed afresh at the implant under the wand. A press while the clinician's call is still on its
  // way (a double click's second), or with only a box it stacked above on screen, is dropped.
  const bool asks_again = running_ && !clicked_owed && hooks_.box_open && hooks_.box_open() &&
                          hooks_.box_on_top && hooks_.box_on_top() != box_at_start_;
  if ((clicked_running_ || clicked_owed) && !asks_again) {
    qCInfo(lcCommands) << "urgent press dropped: the urgent call asked before has not ended";
    return;
  }
  Owed o;
  o.task = [this] {
    if (hooks_.urgent) hooks_.urgent();
  };
  o.clicked = true;
  owe(std::move(o));
  // The clinician's click: with the gate free it runs now, as any command does.
  if (!st_.command_running) look();
}

void UrgentDispatch::result_came(int entry) {
  Owed o;
  o.task = [this] {
    if (hooks_.interrogate) hooks_.interrogate();
  };
  o.result_read = true;
  // Right after the set only when nothing stands or runs before its read: no exchange (another
  // command, an urgent call, a command whose reply carried the result), no box or dialog, no call
  // owed ahead of it.
  const bool at_once = !st_.command_running && !running_ && owed_.empty() &&
                       !(hooks_.box_loops_running && hooks_.box_loops_running());
  if (at_once)
    o.entry = entry;
  else if (entry)
    read_not_right_after(st_, entry);
  owe(std::move(o));
}

void UrgentDispatch::bytes_taken(std::span<const std::uint8_t> bytes) {
  for (std::vector<std::uint8_t>& frame : watch_.feed(bytes)) {
    qCInfo(lcCommands) << "urgent result read with a command's reply: owed now, its read once the gate is free";
    // Owed on disk now, and in the implant's history: a kill while the gate stays held (a read's
    // question the urgent call stacked above) loses no set the implant took.
    const FrameSplit split = parse_frames(frame);
    if (!split.frames.empty() && hooks_.owe_result) hooks_.owe_result(split.frames[0]);
    Owed o;
    o.task = [this, frame = std::move(frame)] {
      if (hooks_.receive) hooks_.receive(frame);
    };
    o.result_with_reply = true;
    owe(std::move(o));
  }
}

void UrgentDispatch::run_on_end_owed_again() {
  Owed o;
  o.task = [this] {
    if (hooks_.pacing_owed && hooks_.end_owed_pacing && hooks_.pacing_owed()) hooks_.end_owed_pacing();
    if (hooks_.interface_test_owed && hooks_.end_interface_test && hooks_.interface_test_owed())
      hooks_.end_interface_test();
  };
  // Waits behind boxes as the read after the set does, its end going out above them.
  o.result_read = true;
  owe(std::move(o));
}

void UrgentDispatch::reads_held(const Owed* running) {
  for (Owed& o : owed_) {
    if (&o == running || !o.entry) continue;
    read_not_right_after(st_, o.entry);
    o.entry = 0;
  }
}

void UrgentDispatch::owe(Owed owed) {
  owed.number = ++owed_count_;
  owed_.push_back(std::move(owed));
  st_.urgent_waits = true;
  if (st_.command_running) qCInfo(lcCommands) << "urgent call owed: the exchange that holds the gate ends first";
  // From the event loop: never inside the receive event or the caller's own handler.
  look_.start(0);
}

void UrgentDispatch::look() {
  if (owed_.empty()) {
    look_.stop();
    return;
  }
  if (look_.interval() != kLookAgainMs) look_.start(kLookAgainMs);
  const bool clicked_owed =
      std::any_of(owed_.begin(), owed_.end(), [](const Owed& o) { return o.clicked; });
  // Whatever holds the calls back now stands between an interface's set and its read.
  if (st_.command_running || running_) reads_held(nullptr);
  if (st_.command_running) {
    // The holder waits on a box: it goes as Cancel takes it (a Retry would send an older change
    // after the urgent set). A question the holder asks (whether to read the implant) stays for
    // the clinician's answer: the interface has put its set in already, and its read follows the
    // answer; the clinician's Urgent runs above the question now, with the gate lent to it, and
    // the question's answer then acts on the state as the urgent call left it.
    const bool question = hooks_.question_open && hooks_.question_open();
    if (question && clicked_owed && !running_) {
      const GateLentToUrgent lent(st_);
      run_owed(true);
      return;
    }
    // The interface has put its set in, and its read waits for the clinician's answer to the
    // holder's question (or his OK): temporary pacing still owed does not run on over the set
    // meanwhile. Its end goes out now, above the box with the gate lent; the box stays.
    if ((question || waits_for_clinician()) && !running_ && end_run_on_for_held_reads()) return;
    // Only a box the holder opened goes: the one a running urgent call stacked above (a
    // question of a dialog, say) is not the holder's, and stays for the clinician's answer. A box
    // telling that an answer was void stays for the read after the interface's set too: the set is
    // in already, and the box is the only word that the clinician's answer did nothing.
    const bool holders_box = !(running_ && hooks_.box_on_top && hooks_.box_on_top() == box_at_start_);
    const bool told = waits_for_clinician();
    if (st_.urgent_waits && hooks_.box_open && hooks_.box_open() && hooks_.close_box && holders_box &&
        (clicked_owed || (!question && !told))) {
      hooks_.close_box();
      return;
    }
    // A dialog opened above the holder's wait (a recording's name asked while pacing runs) holds
    // that wait from returning: it goes as its Cancel takes it, so the holder can end.
    if (st_.urgent_waits && !(hooks_.box_open && hooks_.box_open()) && hooks_.top_ends_for_urgent &&
        hooks_.top_ends_for_urgent() && hooks_.end_top)
      hooks_.end_top();
    return;
  }
  if (running_) {
    // An urgent call runs: the next follows it. When the read after the interface's own set
    // waits on a box the clinician's Urgent ends (the test of the implant before not ended), that
    // box goes as its Cancel takes it, so that the clinician's call is not held by it.
    if (clicked_owed && !clicked_running_ && hooks_.top_ends_for_urgent && hooks_.top_ends_for_urgent() &&
        hooks_.end_top)
      hooks_.end_top();
    return;
  }
  // A box that no exchange waits on (a rule's, a tool's result) or a dialog (a file name, a
  // printer, a serial number) goes as its Cancel takes it, one at a time from the top; the
  // urgent call (the clinician's, or the read after the interface's own) runs once the code that
  // opened it has gone on, from the event loop. It stacks above a question and a window the
  // clinician works in, which stay for the clinician.
  if (hooks_.top_ends_for_urgent && hooks_.top_ends_for_urgent() && (clicked_owed || !waits_for_clinician())) {
    reads_held(nullptr);
    if (hooks_.end_top) hooks_.end_top();
    return;
  }
  // The read after the interface's own set is a read like any other: it never runs inside a
  // box's or dialog's loop (a question still open, a dialog the toolkit runs), and waits until
  // they have returned. The clinician's Urgent stacks above them.
  const bool boxes = hooks_.box_loops_running && hooks_.box_loops_running();
  if (boxes) reads_held(nullptr);
  if (boxes && !clicked_owed) {
    // The read waits, the end of owed pacing does not (it opens no box).
    end_run_on_for_held_reads();
    return;
  }
  run_owed(boxes);
}

UrgentDispatch::RunOn UrgentDispatch::run_on_over_waiting_reads() const {
  const bool waiting = std::any_of(owed_.begin(), owed_.end(), [](const Owed& o) {
    return (o.result_read || o.result_with_reply) && !o.run_on_end_tried;
  });
  if (!waiting) return {};
  RunOn run_on;
  run_on.pacing = hooks_.pacing_owed && hooks_.end_owed_pacing && hooks_.pacing_owed();
  run_on.test = hooks_.interface_test_owed && hooks_.end_interface_test && hooks_.interface_test_owed();
  return run_on;
}

bool UrgentDispatch::end_run_on_for_held_reads() {
  // The interface's threshold test runs on over the set as pacing does, whichever implant is
  // under the wand: its end goes out above the box too.
  const RunOn run_on = run_on_over_waiting_reads();
  if (!run_on.any()) return false;
  for (Owed& o : owed_)
    // A refused end stays owed for the read itself.
    if (o.result_read || o.result_with_reply) o.run_on_end_tried = true;
  // As an urgent call: nothing else runs inside its waits, and the box on screen is not its own.
  running_ = true;
  box_at_start_ = hooks_.box_on_top ? hooks_.box_on_top() : nullptr;
  {
    std::optional<GateLentToUrgent> lent;
    if (st_.command_running) lent.emplace(st_);
    if (run_on.pacing) hooks_.end_owed_pacing();
    if (run_on.test) hooks_.end_interface_test();
  }
  running_ = false;
  return true;
}

bool UrgentDispatch::waits_for_clinician() const {
  return hooks_.box_waits_for_clinician && hooks_.box_waits_for_clinician();
}

void UrgentDispatch::run_owed(bool boxes) {
  running_ = true;
  look_.stop();
  // While boxes stand, only the clinician's own calls run.
  const auto runs_now = [boxes](const Owed& o) { return !boxes || o.clicked; };
  // The clinician's Urgent first: the interface's sets are in already, and their reads follow.
  const auto pick = [&]() {
    const auto clicked = std::find_if(owed_.begin(), owed_.end(), [&](const Owed& o) { return runs_now(o) && o.clicked; });
    return clicked != owed_.end() ? clicked : std::find_if(owed_.begin(), owed_.end(), runs_now);
  };
  while (std::any_of(owed_.begin(), owed_.end(), runs_now) && !st_.command_running) {
    // Only the call that runs next may still be right after a set of the interface's.
    reads_held(&*pick());
    // Still owed while the tests end: their Retry boxes are answered as Cancel, and their
    // notices wait until the urgent set has gone out.
    st_.urgent_waits = true;
    if (hooks_.hold_notices) hooks_.hold_notices(true);
    if (hooks_.end_open_tests) hooks_.end_open_tests();
    if (hooks_.hold_notices) hooks_.hold_notices(false);
    if (st_.command_running) break;
    const auto next = pick();
    if (next == owed_.end()) break;
    Owed owed = std::move(*next);
    owed_.erase(next);
    // A read after an interface's set that the clinician's urgent call, begun after the result
    // came, has followed with a read of its own: that read has shown what the implant under the
    // wand holds, and asked about the set.
    if (owed.result_read && owed.read_since) {
      qCInfo(lcCommands) << "read after the interface's urgent result dropped: an urgent call's read followed it";
      continue;
    }
    // The urgent call's own boxes are the clinician's to answer.
    st_.urgent_waits = false;
    ++st_.urgent_calls;
    clicked_running_ = owed.clicked;
    box_at_start_ = hooks_.box_on_top ? hooks_.box_on_top() : nullptr;
    const int identified_before = st_.replies_identified;
    const int owed_before = owed_count_;
    owed.task();
    // The clinician's call read the implant after every result owed before it began.
    if (owed.clicked && st_.replies_identified != identified_before)
      for (Owed& o : owed_)
        if (o.number <= owed_before) o.read_since = true;
    clicked_running_ = false;
    if (hooks_.show_held_notices) hooks_.show_held_notices();
  }
  if (hooks_.show_held_notices) hooks_.show_held_notices();
  st_.urgent_waits = !owed_.empty();
  running_ = false;
  if (!owed_.empty()) look_.start(kLookAgainMs);
}
