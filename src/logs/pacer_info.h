#pragma once
// The pacemaker information panel, rebuilt from the implant's command log after every entry:
// the estimated battery life, the newest impedance measurement and the newest accepted
// threshold results, each with the date and time of its entry.

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <vector>

#include "common/program_state.h"
#include "logs/command_log_format.h"
#include "logs/threshold_entries.h"

// The panel's text at start and after a choice from the Models menu.
QString initial_pacer_info();

// The panel text from the log's entries (oldest first). `life_text` is the longevity window's
// estimate. The threshold results are decoded from the accepted steps' stored bytes through
// decode_para_thr; st.thr_amp_a .. thr_sens_v keep the last decoded values and st.thr_*_text
// the results the report prints ("not found" where the newest step's test found none), while
// st.param_buf is left as it was.
QString build_pacer_info(ProgramState& st, const std::vector<LogEntry>& entries, bool plus,
                         const QString& life_text);

// The entries of a log the panel reads, kept as entries are added, so that the panel of a log of
// any length is rebuilt from a handful: the newest impedance entry, the newest threshold step of
// each kind the panel shows, the oldest threshold step (whose decoded values the rebuild leaves
// behind), and after each of those the entries up to the next step, which tell whether its test
// found a threshold. build_pacer_info over entries() gives what it gives over the whole log.
class PacerSources {
 public:
  void clear();
  // Whether the panel could read an entry of this text (an impedance, a threshold step, the end
  // of a test that found none); add() takes only those it reads. The second form takes a text
  // all of whose bytes are ASCII.
  static bool wanted(const QString& text);
  static bool wanted(QByteArrayView ascii_text);
  void add(const LogEntry& e);
  const std::vector<LogEntry>& entries() const { return kept_; }

 private:
  struct Facts {
    bool impedance;
    ThresholdEntry role;
    unsigned kinds;  // of a step: what it is the newest of
  };
  std::vector<LogEntry> kept_;  // oldest first
  std::vector<Facts> facts_;    // one for each kept entry
};

// The date and time part of a stored entry text: everything after its last ":" CR, as the
// damage check reads it (a message may hold a colon itself); `found` false when it has none.
QString entry_text_stamp(const QString& text, bool* found);

// The panel label's caption, headless; the window shows `caption` and follows `changed`.
struct PacerInfoModel {
  QString caption = initial_pacer_info();
  std::function<void()> changed;
  void set(const QString& text) {
    caption = text;
    if (changed) changed();
  }
};
