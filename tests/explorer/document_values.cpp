#include "document_values.h"

#include <QRegularExpression>
#include <map>

namespace explorer {

namespace {

struct Label {
  const char* text;
  QStringList controls;  // one value: the first; two: both
};

// Longest first, so that "Upper Rate" is not read as "Rate".
const std::vector<Label>& labels() {
  static const std::vector<Label> l{
      {"AV / PV Delay", {"paced_av_delay_button", "sensed_av_delay_button"}},
      {"Pulse Width", {"pulse_width_button", "ventricular_pulse_width_button"}},
      {"Sensitivity", {"sensitivity_button", "ventricular_sensitivity_button"}},
      {"Sensitity", {"sensitivity_button", "ventricular_sensitivity_button"}},
      {"Refractory", {"refractory_button", "ventricular_refractory_button"}},
      {"Upper Rate", {"upper_rate_button"}},
      {"Amplitude", {"amplitude_button", "ventricular_amplitude_button"}},
      {"Pace AVI", {"paced_av_delay_button"}},
      {"Sense AVI", {"sensed_av_delay_button"}},
      {"Blanking", {"blanking_button"}},
      {"Voltage", {"amplitude_button", "ventricular_amplitude_button"}},
      {"PVARP", {"pvarp_button"}},
      // The dynamic AV delay's rows: its two rates (printed with no unit) and three delays.
      {"Rate1", {"dynamic_rate1_button"}},
      {"Rate2", {"dynamic_rate2_button"}},
      {"AV1", {"dynamic_av_delay(0)"}},
      {"AV2", {"dynamic_av_delay(1)"}},
      {"AV3", {"dynamic_av_delay(2)"}},
      {"Rate", {"rate_bpm_button"}},
  };
  return l;
}

const QRegularExpression& label_pattern() {
  static const QRegularExpression p = [] {
    QStringList alternatives;
    for (const Label& l : labels()) alternatives << QRegularExpression::escape(QString::fromLatin1(l.text));
    // A digit after it makes another label: "Rate2" (a dynamic AV delay's rate) is no "Rate".
    return QRegularExpression(QStringLiteral("(?<![A-Za-z])(%1)(?![A-Za-z0-9])").arg(alternatives.join('|')));
  }();
  return p;
}

}  // namespace

std::vector<DocumentRow> document_rows(const QString& text) {
  static const QRegularExpression value(QStringLiteral("(?<![\\w.])(\\d*\\.?\\d+)\\s*(ms|mV|V|BPM)(?![A-Za-z])"));
  // "(before the test: 0.4 ms)", over a line break too: cut out, the line break kept.
  static const QRegularExpression before_test(QStringLiteral("\\(\\s*before\\s+the\\s+test:[^)]*\\)"));
  // The dynamic AV delay's rates are printed as bare numbers.
  static const QRegularExpression bare(QStringLiteral("^\\s*:?\\s*(\\d+)(?![\\w.])"));
  static const QRegularExpression chamber(QStringLiteral("(?:^|[^A-Za-z])(A|V|LV) $"));
  QString cut = text;
  for (QRegularExpressionMatch m = before_test.match(cut); m.hasMatch(); m = before_test.match(cut, m.capturedStart()))
    cut.replace(m.capturedStart(), m.capturedLength(), m.captured().contains('\n') ? QStringLiteral("\n") : QString());
  std::vector<DocumentRow> out;
  for (const QString& line : cut.split('\n')) {
    std::vector<QRegularExpressionMatch> at;
    for (auto it = label_pattern().globalMatch(line); it.hasNext();) at.push_back(it.next());
    for (std::size_t k = 0; k < at.size(); ++k) {
      const qsizetype from = at[k].capturedEnd();
      const qsizetype to = k + 1 < at.size() ? at[k + 1].capturedStart() : line.size();
      DocumentRow r;
      r.label = at[k].captured(1);
      r.line = line;
      if (const QRegularExpressionMatch c = chamber.match(line.left(at[k].capturedStart())); c.hasMatch())
        r.chamber = c.captured(1);
      if (r.label.startsWith(QLatin1String("Rate")) && r.label.size() == 5) {
        if (const QRegularExpressionMatch b = bare.match(line.mid(from, to - from)); b.hasMatch())
          r.values << b.captured(1);
      }
      for (auto v = value.globalMatch(line.mid(from, to - from)); v.hasNext();) {
        const QRegularExpressionMatch m = v.next();
        r.values << m.captured(1) + ' ' + m.captured(2);
      }
      if (!r.values.isEmpty()) out.push_back(r);
    }
  }
  return out;
}

QStringList controls_of(const DocumentRow& row) {
  for (const Label& l : labels())
    if (row.label == QLatin1String(l.text)) {
      // One chamber's value named as such: that chamber's control (the LV's is none of these).
      if (row.values.size() == 1 && row.chamber == QLatin1String("LV")) return {};
      if (row.values.size() == 1 && row.chamber == QLatin1String("V"))
        return l.controls.size() == 2 ? QStringList{l.controls.last()} : QStringList{};
      if (row.values.size() == 1) return {l.controls.first()};
      if (row.values.size() == 2 && l.controls.size() == 2) return l.controls;
      return {};
    }
  return {};
}

std::optional<double> leading_number(const QString& text) {
  static const QRegularExpression n(QStringLiteral("^\\s*(-?\\d*\\.?\\d+)"));
  const QRegularExpressionMatch m = n.match(text);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1).toDouble();
}

}  // namespace explorer
