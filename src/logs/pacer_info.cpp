#include "logs/pacer_info.h"

#include "common/families.h"
#include "logs/threshold_entries.h"
#include "models/decode_dispatch.h"

namespace {

const QString kCR = QStringLiteral("\r");

// 1-based position of `what` in `t` at or after 1-based `start`; 0 when absent.
int instr(int start, const QString& t, const QString& what) {
  if (start < 1) start = 1;
  const qsizetype i = t.indexOf(what, start - 1);
  return i < 0 ? 0 : int(i) + 1;
}

// `len` characters of `t` from 1-based `start`; nullopt for a negative length.
std::optional<QString> mid(const QString& t, int start, int len) {
  if (len < 0 || start < 1) return std::nullopt;
  return t.mid(start - 1, len);
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// A decoded value with its unit as shown and printed: "--" alone where the entry's bytes gave
// none, never a unit without its number.
QString with_unit(const std::string& s, const char* unit) {
  return s.empty() ? QStringLiteral("--") : q(s) + QLatin1String(unit);
}

// The impedance section of the newest entry that names an impedance; empty when none does.
QString impedance_section(const std::vector<LogEntry>& entries) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const QString& t = it->text;
    if (!t.contains(QStringLiteral("Impedance"))) continue;
    const int c1 = instr(1, t, QStringLiteral("ce"));
    const int o1 = instr(1, t, QStringLiteral("ohm"));
    QString first = QStringLiteral("---");
    if (c1 > 0 && o1 > 0) first = mid(t, c1 + 2, o1 - c1 - 2).value_or(first);
    int c2 = 0, o2 = 0;
    if (o1 > 0) {
      c2 = instr(o1, t, QStringLiteral("ce"));
      o2 = instr(o1 + 1, t, QStringLiteral("ohm"));
    }
    QString second = QStringLiteral("---");
    if (c2 > 0 && o2 > 0) second = mid(t, c2 + 2, o2 - c2 - 2).value_or(second);
    QString s = kCR + kCR;
    if (c1 > 0 && c2 > 0)
      s += QStringLiteral("* Impedance(Ohms) A ") + first + QStringLiteral(" V ") + second;
    else
      s += QStringLiteral("* Impedance(Ohms) ") + first;
    bool found = false;
    const QString stamp = entry_text_stamp(t, &found);
    s += kCR + QStringLiteral("    ") + (found ? stamp : QStringLiteral(" "));
    return s;
  }
  return {};
}

const QString kNotFound = QStringLiteral("not found");

// Copies an entry's stored bytes into the image elements the family's threshold decoder reads
// and decodes them: image elements 20..24 and 27 on the older families, 19..43 on the plus
// families.
void decode_entry_result(ProgramState& st, const LogEntry& e, bool plus) {
  if (plus) {
    for (int i = 0; i <= 24; ++i) st.param_buf[std::size_t(19 + i)] = e.bytes[std::size_t(i)];
  } else {
    for (int i = 1; i <= 5; ++i) st.param_buf[std::size_t(19 + i)] = e.bytes[std::size_t(i)];
    st.param_buf[27] = e.bytes[8];
  }
  decode_para_thr(st);
}

QString older_threshold_sections(ProgramState& st, const std::vector<LogEntry>& entries) {
  QString a, s, sa, ss;
  bool sens_a = false, amp_a = false, sens_v = false, amp_v = false;
  const bool dual = is_dual_rr_family(st.model_code);
  for (std::size_t i = entries.size(); i-- > 0;) {
    const LogEntry& e = entries[i];
    if (threshold_entry(e) != ThresholdEntry::Step) continue;
    const QString& t = e.text;
    decode_entry_result(st, e, false);
    const bool found = threshold_step_found(entries, i);
    bool stamped = false;
    const QString stamp = entry_text_stamp(t, &stamped);
    // One result: its part of the panel's line and the report's text; a test that found none
    // says so in both.
    const auto put = [&](bool& done, QString& line, QString& line_stamp, QString& report,
                         const char* prefix, const std::string& value, const char* unit,
                         const char* after) {
      done = true;
      const QString u = QLatin1String(unit);
      line += QLatin1String(prefix) + (found ? with_unit(value, unit) : kNotFound) +
              QLatin1String(after);
      report = found ? (value.empty() ? QStringLiteral("--") : q(value) + QLatin1Char(' ') + u)
                     : kNotFound;
      line_stamp = stamp;
    };
    const bool sens = t.contains(QStringLiteral("Sens"));
    if (dual) {
      if (t.startsWith(QLatin1Char('A'))) {
        if (!sens_a && sens) put(sens_a, s, ss, st.thr_sens_a_text, " A- ", st.thr_sens_a, "mv", " ");
        if (!amp_a && t.contains(QStringLiteral("Ampli")))
          put(amp_a, a, sa, st.thr_amp_a_text, " A- ", st.thr_amp_a, "v", " ");
      } else if (t.startsWith(QLatin1Char('V'))) {
        if (!sens_v && sens) put(sens_v, s, ss, st.thr_sens_v_text, " V- ", st.thr_sens_v, "mv", " ");
        if (!amp_v && t.contains(QStringLiteral("Amplitude")))
          put(amp_v, a, sa, st.thr_amp_v_text, " V- ", st.thr_amp_v, "v", " ");
      }
    } else {
      if (!sens_v && sens) put(sens_v, s, ss, st.thr_sens_v_text, "", st.thr_sens_v, "mv", " ");
      if (!amp_v && t.contains(QStringLiteral("Amplitude")))
        put(amp_v, a, sa, st.thr_amp_v_text, "", st.thr_amp_v, "v", "");
    }
  }
  return kCR + kCR + QStringLiteral("* Pacing Threshold ") + a + kCR + QStringLiteral("     ") +
         sa + kCR + kCR + QStringLiteral("* Sensing Threshold ") + s + kCR +
         QStringLiteral("     ") + ss;
}

// The value a plus family's step names: the sensitivity, the pulse width or the amplitude as
// the test's kind says, of the chamber it tested; the one channel of 16 and 19 lives in the
// ventricular fields whatever the mode.
std::string plus_threshold_value(const ProgramState& st, const LogEntry& e) {
  const QString& t = e.text;
  const PlusChamber c = is_plus_single_family(st.model_code) ? PlusChamber::Ventricle
                                                              : plus_step_chamber(e);
  const bool lv = c == PlusChamber::LeftVentricle;
  const bool a = c == PlusChamber::Atrium;
  if (t.contains(QStringLiteral("Sens"))) return a ? st.thr_sens_a : st.thr_sens_v;
  if (t.contains(QStringLiteral("PW"))) return lv ? st.thr_pw_lv : a ? st.thr_pw_a : st.thr_pw_v;
  return lv ? st.thr_amp_lv : a ? st.thr_amp_a : st.thr_amp_v;
}
const char* plus_threshold_unit(const QString& t) {
  return t.contains(QStringLiteral("Sens")) ? "mv" : t.contains(QStringLiteral("PW")) ? "ms" : "v";
}

// The report's threshold texts of a plus family: the newest accepted amplitude and sensitivity
// result of each chamber the lead table has (atrium, ventricle).
// Which of those cells a step gives: bit 1 sensitivity, bit 2 atrium; 4 the left ventricle's
// amplitude (CRT families); -1 for none.
constexpr int kLvAmplitudeCell = 4;
int plus_report_cell(const LogEntry& e) {
  if (threshold_entry(e) != ThresholdEntry::Step) return -1;
  const QString& t = e.text;
  const PlusChamber c = plus_step_chamber(e);
  if (t.contains(QStringLiteral("PW"))) return -1;
  if (c == PlusChamber::LeftVentricle)
    return t.contains(QStringLiteral("Sens")) ? -1 : kLvAmplitudeCell;
  return (c == PlusChamber::Atrium ? 2 : 0) + (t.contains(QStringLiteral("Sens")) ? 1 : 0);
}

void plus_report_texts(ProgramState& st, const std::vector<LogEntry>& entries) {
  for (std::size_t i = entries.size(); i-- > 0;) {
    const LogEntry& e = entries[i];
    const int cell = plus_report_cell(e);
    if (cell < 0) continue;
    const bool a = cell & 2;
    const bool sens = cell & 1;
    QString& text = cell == kLvAmplitudeCell ? st.thr_amp_lv_text
                    : sens                   ? (a ? st.thr_sens_a_text : st.thr_sens_v_text)
                                             : (a ? st.thr_amp_a_text : st.thr_amp_v_text);
    if (!text.isEmpty()) continue;  // a newer entry gave this one
    decode_entry_result(st, e, true);
    if (!threshold_step_found(entries, i)) {
      text = kNotFound;
      continue;
    }
    const std::string value = plus_threshold_value(st, e);
    text = value.empty() ? QStringLiteral("--") : q(value) + (sens ? " mv" : " v");
  }
}

// The newest accepted threshold step of a plus family.
QString plus_threshold_section(ProgramState& st, const std::vector<LogEntry>& entries) {
  for (std::size_t i = entries.size(); i-- > 0;) {
    const LogEntry& e = entries[i];
    if (threshold_entry(e) != ThresholdEntry::Step) continue;
    const QString& t = e.text;
    decode_entry_result(st, e, true);
    bool stamped = false;
    const QString stamp = entry_text_stamp(t, &stamped);
    const QString head = kCR + kCR + QStringLiteral("* ") + t.left(t.indexOf(QStringLiteral("OK")));
    const QString result =
        threshold_step_found(entries, i)
            ? QStringLiteral(" Value is  ") + with_unit(plus_threshold_value(st, e), plus_threshold_unit(t))
            : QStringLiteral(" ") + kNotFound;
    return head + result + kCR + QStringLiteral("     ") + (stamped ? stamp : QStringLiteral(" "));
  }
  return {};
}

}  // namespace

QString initial_pacer_info() {
  return QStringLiteral("* Life (Approx) --- yrs\r\r* Impedance(Ohms) = ---\r\r* Threshold = ---");
}

QString entry_text_stamp(const QString& text, bool* found) {
  const qsizetype at = entry_stamp_at(text);
  if (found) *found = at >= 0;
  if (at < 0) return {};
  return text.mid(at + 2);
}

QString build_pacer_info(ProgramState& st, const std::vector<LogEntry>& entries, bool plus,
                         const QString& life_text) {
  // Reading the log must not change the implant's parameter image that later entries store.
  const auto image = st.param_buf;
  // Rebuilt from scratch: a threshold text the report prints is this log's or none, never one
  // an implant before left.
  for (QString* t : {&st.thr_amp_a_text, &st.thr_sens_a_text, &st.thr_amp_v_text,
                     &st.thr_sens_v_text, &st.thr_amp_lv_text})
    t->clear();
  QString text = QStringLiteral("* Life (Approx) ") + life_text;
  text += impedance_section(entries);
  if (plus) plus_report_texts(st, entries);
  text += plus ? plus_threshold_section(st, entries) : older_threshold_sections(st, entries);
  st.param_buf = image;
  return text;
}

namespace {

// The kinds of threshold step the panel shows one of each (the newest): by chamber and value
// on the dual-chamber rate-responsive families, by value on the other older families, and the
// accepted steps of the plus families with the report's cells.
unsigned threshold_kinds(const LogEntry& e) {
  const QString& t = e.text;
  unsigned k = 0;
  const bool a = t.startsWith(QLatin1Char('A')), v = t.startsWith(QLatin1Char('V'));
  const bool sens = t.contains(QStringLiteral("Sens"));
  if (a && sens) k |= 1u;
  if (a && t.contains(QStringLiteral("Ampli"))) k |= 2u;
  if (v && sens) k |= 4u;
  if (v && t.contains(QStringLiteral("Amplitude"))) k |= 8u;
  if (sens) k |= 16u;
  if (t.contains(QStringLiteral("Amplitude"))) k |= 32u;
  k |= 64u;  // the newest step
  if (const int cell = plus_report_cell(e); cell >= 0) k |= 128u << cell;  // the report's cells
  return k;
}

}  // namespace

bool PacerSources::wanted(const QString& text) {
  return text.contains(QStringLiteral("Impedance")) || text.contains(QStringLiteral("Threshold")) ||
         text.startsWith(QStringLiteral("End of Limit"));
}

bool PacerSources::wanted(QByteArrayView ascii_text) {
  return ascii_text.contains("Impedance") || ascii_text.contains("Threshold") ||
         ascii_text.startsWith("End of Limit");
}

void PacerSources::clear() {
  kept_.clear();
  facts_.clear();
}

void PacerSources::add(const LogEntry& e) {
  // What the panel reads of an entry, found once when it comes: a log of any length costs the
  // same for each entry.
  const bool impedance = e.text.contains(QStringLiteral("Impedance"));
  const ThresholdEntry role = threshold_entry(e);
  if (!impedance && role == ThresholdEntry::Other) return;
  kept_.push_back(e);
  facts_.push_back({impedance, role, role == ThresholdEntry::Step ? threshold_kinds(e) : 0u});
  const std::size_t n = kept_.size();
  // Newest first: an entry stays while it is the newest of something the panel reads.
  std::vector<bool> keep(n, false);
  unsigned seen = 0;
  bool newest_impedance = false;
  int oldest_step = -1;
  for (int i = int(n) - 1; i >= 0; --i) {
    const Facts& k = facts_[std::size_t(i)];
    if (k.impedance && !newest_impedance) {
      newest_impedance = true;
      keep[std::size_t(i)] = true;
    }
    if (k.role != ThresholdEntry::Step) continue;
    oldest_step = i;
    if (k.kinds & ~seen) keep[std::size_t(i)] = true;
    seen |= k.kinds;
  }
  if (oldest_step >= 0) keep[std::size_t(oldest_step)] = true;
  // Whether a kept step's test found its threshold is read from the entries after it up to the
  // next step: an ending there stays with it. Without one, the next step stays too where an
  // ending kept further on would otherwise be read as this test's.
  std::vector<bool> bounds(n, false);
  bool open = false, ended = false;
  for (std::size_t i = 0; i < n; ++i) {
    const ThresholdEntry r = facts_[i].role;
    if (r == ThresholdEntry::Unfound && open) {
      keep[i] = true;
      ended = true;
    } else if (r == ThresholdEntry::Step) {
      bounds[i] = open && !ended;
      open = keep[i];
      ended = false;
    }
  }
  bool ending_later = false;
  for (std::size_t i = n; i-- > 0;) {
    if (facts_[i].role == ThresholdEntry::Unfound && keep[i]) ending_later = true;
    if (bounds[i] && ending_later) keep[i] = true;
  }
  std::size_t to = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!keep[i]) continue;
    if (to != i) {
      kept_[to] = std::move(kept_[i]);
      facts_[to] = facts_[i];
    }
    ++to;
  }
  kept_.resize(to);
  facts_.resize(to);
}
