/*
 * Prepares the separate model a viewed log is shown with and words the window caption for it. The
 * implant in hand is read as a const source and copied, so later changes to the view's values do
 * not reach it. The caption depends only on the view's fields and the serial text.
 */
#include "logs/log_view.h"

void start_view_values(LogView& view, const ProgramState& in_hand) {
  ProgramState& v = view.values;
  v = in_hand;
  // The Models menu keeps its tick: the view changes nothing of the window but what it shows.
  const int menu_idx = in_hand.model_menu_idx, checked = in_hand.checked_model_item;
  // Assigning through the base class replaces only the ModelState part; the other settings copied
  // from in_hand stay. The menu fields are put back after this reset.
  static_cast<ModelState&>(v) = ModelState{};
  v.model_menu_idx = menu_idx;
  v.checked_model_item = checked;
  // Nothing of the implant in hand's exchanges or windows is the view's.
  v.implant_unconfirmed = false;
  v.other_implant_unread = false;
  v.in_hand_ended_by.reset();
  v.thr_test_open = false;
}

QString program_key_in_view_text() {
  return QStringLiteral(
      "A viewed log is shown, and nothing of it is programmed: the wand's Program key is not "
      "taken. Close the view with Cancel to program the pacemaker in hand.");
}

QString log_view_caption(const LogView& view, const QString& serial_text) {
  QString kind;
  switch (view.source) {
    case LogView::Source::command_log: kind = QStringLiteral("command log"); break;
    case LogView::Source::ecg_recording: kind = QStringLiteral("ECG recording"); break;
    case LogView::Source::threshold_log: kind = QStringLiteral("threshold log"); break;
  }
  QString text = QStringLiteral("Viewed %1 of %2 (%3)")
                     .arg(kind, serial_text.trimmed(),
                          view.of_implant_in_hand ? QStringLiteral("the pacemaker in hand")
                                                  : QStringLiteral("not the pacemaker in hand"));
  // Record 2 is the oldest entry, so damaged record 2 is told as entry 1. The no_values cases come
  // before the nominal one, since a record of 0 would otherwise be captioned as nominal values.
  if (view.no_values && view.damaged_record >= 2)
    return text + QStringLiteral(" - entry %1 is damaged: no values shown; double-click an entry "
                                 "to show its values")
                      .arg(view.damaged_record - 1);
  if (view.no_values) return text + QStringLiteral(" - its values cannot be shown");
  if (view.nominal || view.record < 2)
    return text + QStringLiteral(" - no entry shown: the family's nominal values");
  QString entry = view.entry_text;
  entry.replace(QLatin1Char('\r'), QLatin1Char(' '));
  // The entry text is filled in last, so a "%1" inside it is not taken for a placeholder.
  return text + QStringLiteral(" - values of entry %1: %2")
                    .arg(view.record - 1)
                    .arg(entry.simplified());
}
