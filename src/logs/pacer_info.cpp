#include "logs/pacer_info.h"

#include "common/families.h"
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

QString older_threshold_sections(ProgramState& st, const std::vector<LogEntry>& entries) {
  QString a, s, sa, ss;
  bool sens_a = false, amp_a = false, sens_v = false, amp_v = false;
  const bool dual = is_dual_rr_family(st.model_code);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const QString& t = it->text;
    if (!t.contains(QStringLiteral("Threshold"))) continue;
    // Stored image elements 20..24 and 27 carry the test result.
    for (int i = 1; i <= 5; ++i) st.param_buf[std::size_t(19 + i)] = it->bytes[std::size_t(i)];
    st.param_buf[27] = it->bytes[8];
    decode_para_thr(st);
    bool found = false;
    const QString stamp = entry_text_stamp(t, &found);
    if (dual) {
      if (t.startsWith(QLatin1Char('A'))) {
        if (!sens_a && t.contains(QStringLiteral("Sens"))) {
          sens_a = true;
          s += QStringLiteral(" A- ") + with_unit(st.thr_sens_a, "mv") + QStringLiteral(" ");
          st.thr_sens_a_text = with_unit(st.thr_sens_a, " mv");
          ss = stamp;
        }
        if (!amp_a && t.contains(QStringLiteral("Ampli"))) {
          amp_a = true;
          a += QStringLiteral(" A- ") + with_unit(st.thr_amp_a, "v") + QStringLiteral(" ");
          st.thr_amp_a_text = with_unit(st.thr_amp_a, " v");
          sa = stamp;
        }
      } else if (t.startsWith(QLatin1Char('V'))) {
        if (!sens_v && t.contains(QStringLiteral("Sens"))) {
          sens_v = true;
          s += QStringLiteral(" V- ") + with_unit(st.thr_sens_v, "mv") + QStringLiteral(" ");
          st.thr_sens_v_text = with_unit(st.thr_sens_v, " mv");
          ss = stamp;
        }
        if (!amp_v && t.contains(QStringLiteral("Amplitude"))) {
          amp_v = true;
          a += QStringLiteral(" V- ") + with_unit(st.thr_amp_v, "v") + QStringLiteral(" ");
          st.thr_amp_v_text = with_unit(st.thr_amp_v, " v");
          sa = stamp;
        }
      }
    } else {
      if (!sens_v && t.contains(QStringLiteral("Sens"))) {
        sens_v = true;
        s += with_unit(st.thr_sens_v, "mv") + QStringLiteral(" ");
        st.thr_sens_v_text = with_unit(st.thr_sens_v, " mv");
        ss = stamp;
      }
      if (!amp_v && t.contains(QStringLiteral("Amplitude"))) {
        amp_v = true;
        a += with_unit(st.thr_amp_v, "v");
        st.thr_amp_v_text = with_unit(st.thr_amp_v, " v");
        sa = stamp;
      }
    }
  }
  return kCR + kCR + QStringLiteral("* Pacing Threshold ") + a + kCR + QStringLiteral("     ") +
         sa + kCR + kCR + QStringLiteral("* Sensing Threshold ") + s + kCR +
         QStringLiteral("     ") + ss;
}

// The value a plus family's threshold entry names: the sensitivity, the pulse width or the
// amplitude as the test's kind says, of the chamber its letter names (the ventricle for an entry
// without one), with its unit.
QString plus_threshold_value(const ProgramState& st, const QString& t) {
  const bool lv = t.startsWith(QStringLiteral("LV "));
  const bool a = t.startsWith(QStringLiteral("A "));
  if (t.contains(QStringLiteral("Sens")))
    return with_unit(a ? st.thr_sens_a : st.thr_sens_v, "mv");
  if (t.contains(QStringLiteral("PW")))
    return with_unit(lv ? st.thr_pw_lv : a ? st.thr_pw_a : st.thr_pw_v, "ms");
  return with_unit(lv ? st.thr_amp_lv : a ? st.thr_amp_a : st.thr_amp_v, "v");
}

// The report's threshold texts of a plus family: the newest accepted amplitude and sensitivity
// result of each chamber the lead table has (atrium, ventricle). An entry without a chamber
// letter is the ventricle's, as on the panel.
// Which of those four cells an entry gives: bit 1 sensitivity, bit 2 atrium; -1 for none.
int plus_report_cell(const QString& t) {
  if (!t.contains(QStringLiteral("Threshold")) || !t.contains(QStringLiteral("OK"))) return -1;
  if (t.startsWith(QStringLiteral("LV ")) || t.contains(QStringLiteral("PW"))) return -1;
  return (t.startsWith(QStringLiteral("A ")) ? 2 : 0) + (t.contains(QStringLiteral("Sens")) ? 1 : 0);
}

void plus_report_texts(ProgramState& st, const std::vector<LogEntry>& entries) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const QString& t = it->text;
    const int cell = plus_report_cell(t);
    if (cell < 0) continue;
    const bool a = cell & 2;
    const bool sens = cell & 1;
    QString& text = sens ? (a ? st.thr_sens_a_text : st.thr_sens_v_text)
                         : (a ? st.thr_amp_a_text : st.thr_amp_v_text);
    if (!text.isEmpty()) continue;  // a newer entry gave this one
    for (int i = 0; i <= 24; ++i) st.param_buf[std::size_t(19 + i)] = it->bytes[std::size_t(i)];
    decode_para_thr(st);
    text = sens ? with_unit(a ? st.thr_sens_a : st.thr_sens_v, " mv")
                : with_unit(a ? st.thr_amp_a : st.thr_amp_v, " v");
  }
}

// The newest accepted threshold step of a plus family. An entry that names the test but holds
// no result (no "OK": the test's error entry) is passed over.
QString plus_threshold_section(ProgramState& st, const std::vector<LogEntry>& entries) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const QString& t = it->text;
    if (!t.contains(QStringLiteral("Threshold"))) continue;
    const qsizetype ok = t.indexOf(QStringLiteral("OK"));
    if (ok < 0) continue;
    for (int i = 0; i <= 24; ++i) st.param_buf[std::size_t(19 + i)] = it->bytes[std::size_t(i)];
    decode_para_thr(st);
    bool found = false;
    const QString stamp = entry_text_stamp(t, &found);
    return kCR + kCR + QStringLiteral("* ") + t.left(ok) + QStringLiteral(" Value is  ") +
           plus_threshold_value(st, t) + kCR + QStringLiteral("     ") +
           (found ? stamp : QStringLiteral(" "));
  }
  return {};
}

}  // namespace

QString initial_pacer_info() {
  return QStringLiteral("* Life (Approx) --- yrs\r\r* Impedance(Ohms) = ---\r\r* Threshold = ---");
}

QString entry_text_stamp(const QString& text, bool* found) {
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  if (found) *found = colon >= 0;
  if (colon < 0) return {};
  return text.mid(colon + 2);
}

QString build_pacer_info(ProgramState& st, const std::vector<LogEntry>& entries, bool plus,
                         const QString& life_text) {
  // Reading the log must not change the implant's parameter image that later entries store.
  const auto image = st.param_buf;
  // Rebuilt from scratch: a threshold text the report prints is this log's or none, never one
  // an implant before left.
  for (QString* t : {&st.thr_amp_a_text, &st.thr_sens_a_text, &st.thr_amp_v_text,
                     &st.thr_sens_v_text})
    t->clear();
  QString text = QStringLiteral("* Life (Approx) ") + life_text;
  text += impedance_section(entries);
  if (plus) plus_report_texts(st, entries);
  text += plus ? plus_threshold_section(st, entries) : older_threshold_sections(st, entries);
  st.param_buf = image;
  return text;
}

namespace {

// The kinds of threshold entry the panel shows one of each (the newest): by chamber and value
// on the dual-chamber rate-responsive families, by value on the other older families, and the
// accepted steps of the plus families.
unsigned threshold_kinds(const QString& t) {
  unsigned k = 0;
  const bool a = t.startsWith(QLatin1Char('A')), v = t.startsWith(QLatin1Char('V'));
  const bool sens = t.contains(QStringLiteral("Sens"));
  if (a && sens) k |= 1u;
  if (a && t.contains(QStringLiteral("Ampli"))) k |= 2u;
  if (v && sens) k |= 4u;
  if (v && t.contains(QStringLiteral("Amplitude"))) k |= 8u;
  if (sens) k |= 16u;
  if (t.contains(QStringLiteral("Amplitude"))) k |= 32u;
  if (t.contains(QStringLiteral("OK"))) k |= 64u;
  if (const int cell = plus_report_cell(t); cell >= 0) k |= 128u << cell;  // the report's cells
  return k;
}

}  // namespace

bool PacerSources::wanted(const QString& text) {
  return text.contains(QStringLiteral("Impedance")) || text.contains(QStringLiteral("Threshold"));
}

void PacerSources::add(const LogEntry& e) {
  if (!wanted(e.text)) return;
  kept_.push_back(e);
  // Newest first: an entry stays while it is the newest of something the panel reads.
  std::vector<bool> keep(kept_.size(), false);
  unsigned seen = 0;
  bool impedance = false;
  int oldest_threshold = -1;
  for (int i = int(kept_.size()) - 1; i >= 0; --i) {
    const QString& t = kept_[std::size_t(i)].text;
    if (t.contains(QStringLiteral("Impedance")) && !impedance) {
      impedance = true;
      keep[std::size_t(i)] = true;
    }
    if (!t.contains(QStringLiteral("Threshold"))) continue;
    oldest_threshold = i;
    const unsigned k = threshold_kinds(t);
    if (k & ~seen) keep[std::size_t(i)] = true;
    seen |= k;
  }
  if (oldest_threshold >= 0) keep[std::size_t(oldest_threshold)] = true;
  std::vector<LogEntry> kept;
  kept.reserve(kept_.size());
  for (std::size_t i = 0; i < kept_.size(); ++i)
    if (keep[i]) kept.push_back(std::move(kept_[i]));
  kept_ = std::move(kept);
}
