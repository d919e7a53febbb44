/*
 * Runs a lead-impedance measurement from button press to result box and repeats it while the user
 * answers Retry. Each round sends the request, waits for the reply, looks in rx_buf for the first
 * accepted or refused block and hands an accepted one to impedance_result, which converts it by
 * impedance group. The lead texts stay in ProgramState; the box and log texts live for one round.
 * Apart from a busy guard and a lost link, the exits go through end_sequence, which releases the
 * button and restarts the watchdog.
 */
#include "tools/impedance_command.h"

#include <QStringList>
#include <algorithm>

#include "common/families.h"
#include "common/lang_strings.h"
#include "link/command_cycle.h"
#include "link/entry_room.h"
#include "link/link_crc.h"
#include "link/link_timeouts.h"
#include "link/receive_event.h"
#include "link/reply_wait.h"
#include "tools/impedance_values.h"

namespace tools {

namespace {
constexpr std::uint8_t kCode = 100;
constexpr int kToolbarImpedance = 7;
constexpr int kTextReading = 167;
constexpr int kTextCannotMeasure = 155;
constexpr int kTextImpedanceError = 191;
constexpr int kTextImpedanceTimeout = 192;
constexpr int kLastPosition = 96;

// The close timer starts before the wait below, because that wait ends early only once the
// billboard is gone. The watchdog comes back last, after the normal receive threshold.
void end_sequence(ProgramState& st, PortIo& port, ToolEffects& fx) {
  fx.set_toolbar_pressed(kToolbarImpedance, false);
  fx.but_stat(true, true);
  fx.start_billboard_close_timer();
  // The stream is toggled, not started, so this flag has to say that it is paused; clearing it
  // keeps a later exit from toggling again.
  if (st.marker_paused) {
    st.marker_paused = false;
    port.wait_until([&] { return !fx.billboard_visible(); }, kBillboardWaitMs);
    fx.toggle_marker_stream();
  }
  port.set_receive_threshold(kReceiveThreshold);
  fx.start_watchdog(kWatchdogCommandMs);
}

// The block holds status at i, length at i + 1, echo at i + 2, then one byte per lead. The length
// counts the echo, so 2 to 4 means one to three leads; with i = 0 and length 4 the last byte read
// is at index 5.
bool plus_result(ProgramState& st, int i, ImpTexts& t) {
  const auto& b = st.rx_buf;
  const int len = b[i + 1];
  if (len < 2 || len > 4 || i + len + 1 >= int(b.size())) return false;
  // The implant's own set: a switch chosen and not yet programmed changes no lead.
  const bool biv = st.pm.biv_on == -1;
  // Only the channels received are converted; the others keep their last ohms.
  if (len == 2) {
    // A lone byte goes to imp_v_val even when it is atrial, which is why the atrial branch below
    // shows imp_v_val.
    st.imp_v_val = lead_imp_ohms(b[i + 3]);
  } else if (len == 3 && biv) {
    // Two bytes are V and LV with biv_on at -1, otherwise A and V, in the order impedance_request
    // adds its channels.
    st.imp_v_val = lead_imp_ohms(b[i + 3]);
    st.imp_lv_val = lead_imp_ohms(b[i + 4]);
  } else if (len == 3) {
    st.imp_a_val = lead_imp_ohms(b[i + 3]);
    st.imp_v_val = lead_imp_ohms(b[i + 4]);
  } else {
    st.imp_a_val = lead_imp_ohms(b[i + 3]);
    st.imp_v_val = lead_imp_ohms(b[i + 4]);
    st.imp_lv_val = lead_imp_ohms(b[i + 5]);
  }
  st.imp_a_txt = st.imp_v_txt = st.imp_lv_txt = "NA";
  const int m = st.pm.mode_idx;
  const int c = st.model_code;
  auto show = [&](int value, const char* letter) {
    QString channel = letter;
    ImpDisp(st, t, value, channel);
  };
  if (is_atrial_mode(m)) {
    show(st.imp_v_val, is_plus_single_family(c) ? "V" : "A");
  } else if (m == 9 || m == 15) {
    // Modes 9 and 15 also satisfy is_ventricular_mode, so they are tested ahead of that branch.
    if (st.pm.lv_only_on == 0) show(st.imp_v_val, "V");
    if (biv) show(st.imp_lv_val, "LV");
  } else if (is_ventricular_mode(m)) {
    show(st.imp_v_val, "V");
  } else {
    show(st.imp_a_val, "A");
    if (st.pm.lv_only_on == 0) show(st.imp_v_val, "V");
    if (biv) show(st.imp_lv_val, "LV");
  }
  return true;
}

// The implant paces in its own mode: while another is chosen and not yet programmed, the caption
// names the chosen one, and the implant's mode decides (OVO, OAO, ODO and OFF of the mode list,
// shown as ODO and OOO on some families).
bool no_output_mode(const ProgramState& st, const QString& caption) {
  static const QStringList kNoOutput = {"OOO", "OFF", "ODO", "OAO", "OVO"};
  if (st.par.mode_idx == st.pm.mode_idx) return kNoOutput.contains(caption);
  const int m = st.pm.mode_idx;
  return m == 3 || m == 7 || m == 12 || m == 25;
}

}  // namespace

// The caller has matched status and echo. Outside the plus group, length 2 takes the one-byte
// route whatever the group; length 3 brings two bytes, of which RateSingle uses the first and the
// dual groups take the atrium first.
bool impedance_result(ProgramState& st, int i, ImpTexts& t, QString& own_box) {
  const auto& b = st.rx_buf;
  const ImpGroup g = impedance_group(st.model_code);
  if (g == ImpGroup::Plus) return plus_result(st, i, t);
  if (i + 4 >= int(b.size())) return false;
  const int len = b[i + 1];
  if (len == 2) {
    own_box = one_byte_texts(st, t, one_byte_ohms(b[i + 3], st.model_code));
    return true;
  }
  if (len != 3) return false;
  const int x = b[i + 3], x2 = b[i + 4];
  switch (g) {
    case ImpGroup::RateSingle:
      rate_single_texts(st, t, rate_single_ohms(x));
      return true;
    case ImpGroup::FormulaDual:
    case ImpGroup::TableDual: {
      const bool table = g == ImpGroup::TableDual;
      const int c = st.model_code;
      // The 3.5 V correction of the output the implant holds, not of one chosen and not sent.
      const int a35 = st.pm.amp35_a_on, v35 = st.pm.amp35_v_on;
      // The ventricular functions append, so the atrial text must be written first, or both texts
      // emptied when that lead is dropped.
      if (dual_atrial_left_out(st)) {
        t.box.clear();
        t.log.clear();
      } else if (table) {
        table_dual_atrial_texts(st, t, table_dual_ohms(x));
      } else {
        formula_dual_atrial_texts(
            st, t, formula_dual_ohms(x, c, true, a35, v35));
      }
      if (!dual_ventricular_left_out(st)) {
        if (table)
          table_dual_ventricular_texts(st, t, table_dual_ohms(x2));
        else
          formula_dual_ventricular_texts(
              st, t, formula_dual_ohms(x2, c, false, a35, v35));
      }
      return true;
    }
    default:
      return false;  // a single-chamber implant answers with one byte
  }
}

// A button still pressed marks an unfinished measurement, since end_sequence releases it. The
// window check runs in either case.
void on_recovery_timer(ProgramState& st, ToolEffects& fx) {
  if (fx.toolbar_pressed(kToolbarImpedance)) {
    const QString text = load_lang_string(st, kTextImpedanceTimeout);
    ask(text, "OK");
    fx.set_toolbar_pressed(kToolbarImpedance, false);
    fx.add_log_grid_row(text);
  }
  if (!fx.main_window_visible()) fx.show_main_window();
}

// Each pass of the loop is a complete exchange, so Retry prepares and sends everything again. The
// guard lives until the function returns, through retries and open boxes.
ImpedanceOutcome on_impedance_clicked(ProgramState& st, PortIo& port, ToolEffects& fx, CommandLog& log) {
  CommandGuard guard(st);
  if (!guard.acquired()) return ImpedanceOutcome::Busy;
  fx.set_toolbar_pressed(kToolbarImpedance, true);
  for (;;) {
    fx.but_stat(false, false);
    port.set_receive_threshold(0);
    begin_order(st, port, fx, load_lang_string(st, kTextReading));
    port.clear_input();

    if (no_output_mode(st, fx.mode_caption())) {
      ask(load_lang_string(st, kTextCannotMeasure), "OK");
      end_sequence(st, port, fx);
      return ImpedanceOutcome::ModeRefused;
    }

    // Requests differ in length, up to 36 bytes before the CRC; zeroing first keeps the tail of a
    // longer one from remaining.
    std::fill(st.tx_buf.begin(), st.tx_buf.begin() + 66, std::uint8_t(0));
    const auto req = impedance_request(st);
    std::copy(req.begin(), req.end(), st.tx_buf.begin());
    if (!complete_request_frame(st) || !send_request(st, port)) {
      fx.link_lost();
      return ImpedanceOutcome::LinkLost;
    }
    wait_for_reply(port, {kCode}, kReplyWaitMs);
    if (!port.is_open()) {
      // The interface has gone: the lost link, not an impedance error.
      fx.link_lost();
      return ImpedanceOutcome::LinkLost;
    }
    const bool crc_ok = read_reply(st, port, false, kLastPosition).crc_ok;

    bool retry = false;
    auto error_box = [&] {
      port.set_receive_threshold(kReceiveThreshold);
      write_log_entry(st, log, load_lang_string(st, kTextImpedanceError), 0, true, st.model_code);
      retry = ask(load_lang_string(st, kTextImpedanceError), "Retry", "Cancel") == 1;
    };
    if (!crc_ok) {
      error_box();
      if (retry) continue;
      end_sequence(st, port, fx);
      return ImpedanceOutcome::Failed;
    }

    const auto& b = st.rx_buf;
    int found = -1;
    bool refused = false;
    // The first match wins, so a later acceptance cannot override an earlier refusal. The i + 3
    // bound keeps the refusal reason readable.
    for (int i = 0; i <= kLastPosition && i + 3 < int(b.size()); ++i) {
      if (b[i + 2] != kCode) continue;
      if (b[i] == 5) {
        found = i;
        refused = true;
        break;
      }
      // The length test keeps a chance 4 ahead of a 100 from passing as a block; plus_result
      // checks its own lengths.
      if (b[i] == 4 &&
          (impedance_group(st.model_code) == ImpGroup::Plus || b[i + 1] == 2 || b[i + 1] == 3)) {
        found = i;
        break;
      }
    }
    if (found < 0) {
      end_sequence(st, port, fx);
      return ImpedanceOutcome::NoReplyBlock;
    }
    if (refused) {
      port.set_receive_threshold(kReceiveThreshold);
      // With the flag cleared, end_sequence does not restart the marker stream after a refusal.
      st.marker_paused = false;
      if (b[found + 3] == 79) {
        if (ask(not_the_implant_shown_text(st), "Yes", "No", "crit") == 1)
          fx.interrogate();
        end_sequence(st, port, fx);
        return ImpedanceOutcome::NotInterrogated;
      }
      error_box();
      if (retry) continue;
      end_sequence(st, port, fx);
      return ImpedanceOutcome::Failed;
    }

    // Fresh for each round, because several text functions append to what they are given.
    ImpTexts t;
    QString own_box;
    // The accepted block carries one byte for each channel asked for (the request's last byte):
    // a channel missing would leave its old value on show as if measured now.
    const bool whole = b[found + 1] == req[std::size_t(req[1]) + 1] + 1;
    // A 35-byte request has 33 in req[1], so req[34] is its channel count; a count of 3 calls for
    // a reply length of 4. A failed count skips impedance_result, leaving the stored ohms
    // untouched.
    if (!whole || !impedance_result(st, found, t, own_box)) {
      // An accepted block without the channel bytes asked for: reported like a damaged reply.
      error_box();
      if (retry) continue;
      end_sequence(st, port, fx);
      return ImpedanceOutcome::Failed;
    }
    const bool plus = impedance_group(st.model_code) == ImpGroup::Plus;
    write_log_entry(st, log, fitted_impedance_log(st, t.log, entry_message_room(st.model_code)),
                    plus ? 4 : 0, false, st.model_code);
    port.set_receive_threshold(kReceiveThreshold);
    const QString box = own_box.isNull() ? t.box : own_box;
    if (ask(box, "Retry", "Cancel") == 1) continue;
    end_sequence(st, port, fx);
    return ImpedanceOutcome::Shown;
  }
}

}  // namespace tools
