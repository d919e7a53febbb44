#include "reports/report_window_logic.h"

#include "common/families.h"
#include "models/model_family.h"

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
  if (n > 14 || n <= 0) return kLifeUnknown;
  return caption.mid(s - 1, n);
}

QString on_test_caption(const QString& now) { return now.trimmed() + QStringLiteral(" test"); }

QString value_on_test_text(const QString& name, const QString& now, const QString& before) {
  return QStringLiteral("%1 %2 (before the test: %3)").arg(name, on_test_caption(now), before.trimmed());
}

QString implant_values_notice(bool unconfirmed, bool edits_pending,
                              const QStringList& screen_changes, bool test_values,
                              const QStringList& on_test) {
  if (unconfirmed)
    return QStringLiteral("NOT CONFIRMED: values as last read; the pacemaker may hold others");
  // A test step is no programmed value: each value the implant holds on test is printed as the
  // test's, named beside the value it held before; where the test's values are not known (the
  // interface runs the test) the page says only what holds.
  if (test_values && !on_test.isEmpty())
    return QStringLiteral("THRESHOLD TEST NOT ENDED: the pacemaker holds test values until the "
                          "test's End: ") +
           on_test.join(QStringLiteral("; "));
  if (test_values)
    return QStringLiteral(
        "THRESHOLD TEST NOT ENDED: the pacemaker may run at the test's values until the test's "
        "End; shown are the values last read or programmed");
  if (edits_pending)
    return QStringLiteral("Edits not yet programmed are not shown: values the pacemaker holds");
  // The screen's own changes are not the clinician's: named by what they are.
  if (!screen_changes.isEmpty())
    return QStringLiteral("Not yet programmed, not shown: ") +
           screen_changes.join(QStringLiteral("; "));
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

QString close_cause_text(ReportCloseCause cause) {
  static const struct {
    ReportCloseCause cause;
    const char* text;
  } kWhat[] = {
      {ReportCloseCause::other_implant, "Another pacemaker has been read."},
      {ReportCloseCause::other_family, "Another pacemaker model has been chosen."},
      {ReportCloseCause::log_opened, "A pacemaker log is being opened."},
      {ReportCloseCause::program_exit, "The program is closing."},
      {ReportCloseCause::report_closed, "The report is closing."},
      {ReportCloseCause::sheet_closed, "The follow-up sheet is closing."},
  };
  for (const auto& w : kWhat)
    if (w.cause == cause) return QString::fromLatin1(w.text);
  return {};
}

QString unsaved_typed_data_question(ReportCloseCause cause, const QString& implant,
                                    bool patient_data, bool contact_data) {
  const QString what = close_cause_text(cause);
  QString typed;
  if (patient_data && contact_data)
    typed = QStringLiteral(" The patient data typed in the report of %1 and the contact data of "
                           "its follow-up sheet have not been saved.\r\nSave them to the records "
                           "of %1? No visit is counted.");
  else if (contact_data)
    typed = QStringLiteral(" The contact data typed in the follow-up sheet of %1 has not been "
                           "saved.\r\nSave it to the follow-up record of %1? No visit is counted.");
  else
    typed = QStringLiteral(" The patient data typed in the report of %1 has not been saved.\r\n"
                           "Save it to the record of %1?");
  return what + typed.arg(implant);
}

QString no_pacemaker_model_line(const QString& model) {
  return model.trimmed() + QStringLiteral(" (no pacemaker read)");
}

QString report_grid_heading(bool no_pacemaker_read) {
  return no_pacemaker_read ? kNominalValuesHeading : QStringLiteral("PACEMAKER DATA");
}

QString report_model_name(int model_code, const QString& model_label) {
  const ModelFamily* own = find_family(model_code);
  if (!own || own->menu_caption.empty()) return model_label;
  const QString label = model_label.trimmed();
  // A serial series' own title is the one it shows: named as the main window names it.
  if (label != QString::fromLatin1(family_row(model_code).title.label).trimmed()) return model_label;
  const auto is_label = [&](const char* other) { return QString::fromLatin1(other).trimmed() == label; };
  bool shared = false;
  for (const FamilyIdentity& f : family_identities())
    shared = shared || (f.model_code != model_code && is_label(f.title.label));
  // A serial series of another family may carry this label too.
  for (const SerialVariantRow& v : kSerialVariants)
    shared = shared || (v.model_code != model_code && is_label(v.title.label));
  if (!shared) return model_label;
  return QString::fromLatin1(own->menu_caption.data(), qsizetype(own->menu_caption.size())).trimmed();
}
