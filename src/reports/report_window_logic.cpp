#include "reports/report_window_logic.h"

QString life_from_pacer_info(const QString& full_caption) {
  // Only the panel's first line holds the life; the lines below (impedance, pacing threshold)
  // have letters of their own that must not be taken for its end.
  qsizetype eol = full_caption.size();
  for (const QChar c : {QLatin1Char('\r'), QLatin1Char('\n')}) {
    const qsizetype at = full_caption.indexOf(c);
    if (at >= 0 && at < eol) eol = at;
  }
  const QString caption = full_caption.left(eol);
  const qsizetype s = caption.indexOf(QLatin1Char(')')) + 1 + 1;  // 1-based, after the ")"
  const qsizetype n = caption.indexOf(QLatin1Char('n')) + 1 - s + 1;
  // No "n" at all, or none after the ")", gives no length: no life to show.
  if (n > 14 || n <= 0) return QStringLiteral("--");
  return caption.mid(s - 1, n);
}

QString implant_values_notice(bool unconfirmed, bool edits_pending) {
  if (unconfirmed)
    return QStringLiteral("NOT CONFIRMED: values as last read; the pacemaker may hold others");
  if (edits_pending)
    return QStringLiteral("Edits not yet programmed are not shown: values the pacemaker holds");
  return {};
}

bool RemarkKeyCounter::key(int key_code) {
  if (key_code == kDeleteKeyCode || key_code == kBackspaceKeyCode) {
    if (remark_key_count > 0) --remark_key_count;
    return false;
  }
  if (remark_key_count < 71) ++remark_key_count;
  return remark_key_count >= 70;
}

QString picked_date_text(const QDate& d) {
  return QStringLiteral("%1-%2-%3")
      .arg(d.day())
      .arg(d.month())
      .arg(d.year() % 100, 2, 10, QLatin1Char('0'));
}

QString dd_mm_yy(const QDate& d) { return d.toString(QStringLiteral("dd-MM-yy")); }

QString followup_title(const QString& design_title, qint16 followup_count) {
  // The 16-bit count tops out at 32767 saves; the number shown is one more, in a wider type.
  return design_title + QStringLiteral("- ") + QString::number(int(followup_count) + 1);
}
