#pragma once
// The small rules of the report and follow-up windows, kept out of the widgets so they can be
// tested: the estimated life taken from the information panel, the remark key counter, the date
// texts and the follow-up number.

#include <QDate>
#include <QString>
#include <QStringList>

// What the report shows for a life it cannot take from the panel (no estimate, no battery
// reading, a text too long for its cell).
inline const QString kLifeUnknown = QStringLiteral("----");

// The life text of the information panel's first line (" 7 Yrs 3 Mon"), or "----" while no
// life has been estimated or the text is longer than 14 characters. Nothing past the first line
// is read.
QString life_from_pacer_info(const QString& caption);

// What the report and the follow-up sheet say on the page about the programmed values they
// show, which are always the ones the implant was last read or programmed with: nothing while
// those are confirmed and no edit waits; that the implant may hold others after an exchange
// whose outcome is unknown; that a threshold test is not ended (`test_values`): the values the
// implant holds on test (`on_test`, each as value_on_test_text names it, printed in their cells
// as on_test_caption marks them), or, where none is known, that the implant may run at the test's
// values; that edits not yet programmed are left out; with no edit of the clinician's, the
// changes the family screen made itself (`screen_changes`, as the main window names them) are
// named as such.
QString implant_values_notice(bool unconfirmed, bool edits_pending,
                              const QStringList& screen_changes = {}, bool test_values = false,
                              const QStringList& on_test = {});
// A value the implant holds on test, in its cell: "0.488 ms test".
QString on_test_caption(const QString& now);
// A value on test as the notice names it: "V Pulse Width 0.488 ms test (before the test: 0.610 ms)".
QString value_on_test_text(const QString& name, const QString& now, const QString& before);

// With no pacemaker read (the Models menu's choice) the report shows a model's nominal values,
// for planning: its heading, grid heading and notice say so, and no serial number is shown.
inline const QString kNoPacemakerReadNotice =
    QStringLiteral("No pacemaker read: these are the model's nominal values, for planning");
inline const QString kNominalValuesHeading = QStringLiteral("NOMINAL VALUES");
// "Marvik-DR (no pacemaker read)".
QString no_pacemaker_model_line(const QString& model);
// The parameter grid's heading: "PACEMAKER DATA", or kNominalValuesHeading with none read.
QString report_grid_heading(bool no_pacemaker_read);

// The model name that heads an implant's report: the main window's model label, or, where
// another family shares that label, the family's own name from the Models menu, so that two
// implants of different families with one serial number get reports headed apart (their log
// files are apart too).
QString report_model_name(int model_code, const QString& model_label);

// Counts keys pressed in the remark box: Delete and Backspace take one off (not below 0), any
// other key adds one (not above 71). key() is true when the limit message is due.
struct RemarkKeyCounter {
  int remark_key_count = 0;
  bool key(int key_code);
};
inline constexpr int kDeleteKeyCode = 46;
inline constexpr int kBackspaceKeyCode = 8;

// A picked day: day and month without leading zeros, two-digit year ("5-3-62").
QString picked_date_text(const QDate& d);
// Today in the boxes that show it at opening ("04-03-26").
QString dd_mm_yy(const QDate& d);

// The follow-up window's title with its visit number: title + "-" + " " + (count + 1).
QString followup_title(const QString& design_title, qint16 followup_count);

// Why an open report window (or its follow-up sheet) closes: the program closes it, or the
// clinician does (Escape, Close or the close box of the report, or of the follow-up sheet).
enum class ReportCloseCause { other_implant, other_family, log_opened, program_exit, report_closed,
                              sheet_closed };

// What made the program close a window ("Another pacemaker has been read.").
QString close_cause_text(ReportCloseCause cause);

// The question asked when a report (and its follow-up sheet) that holds typed data its
// implant's records do not is closed, by the program or by the clinician: what happened, what was typed for which implant (named as
// the main window named it), and whether to save it to that implant's records. Saving the
// follow-up sheet's contact data this way counts no visit: no sheet was made.
QString unsaved_typed_data_question(ReportCloseCause cause, const QString& implant,
                                    bool patient_data, bool contact_data);
