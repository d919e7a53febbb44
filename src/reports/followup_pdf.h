#pragma once
// The one-page follow-up sheet as a PDF: logo, hospital and unit, title with the visit number,
// contact data, the interrogation banner, implant boxes and the table of lead measurements,
// programmed values, adjustments, battery life and comments.

#include <QString>
#include <array>
#include <functional>

struct FollowupSheet {
  QString hospital, unit;  // report window texts for the header
  QString title;           // the window's title with its visit number
  QString patient_name, id_no, birth_date, address, cell_phone, home_phone, email, implant_date;
  QString doctor, pacer_model, interrogation_date, lead_model;
  // Grid row titles (stimulation threshold .. comments) as the window shows them.
  std::array<QString, 8> row_title = {
      QStringLiteral("Stimulation Threshold:"), QStringLiteral("Sensitivity Threshold:"),
      QStringLiteral("Impedance:"),             QStringLiteral("Voltage:"),
      QStringLiteral("Sensitity:"),             QStringLiteral("AV / PV Delay :"),
      QStringLiteral("Esimated Battery Life:"), QStringLiteral("Comments:")};
  QString sti_thr_ra, sti_thr_rv, sen_thr_ra, sen_thr_rv, a_imp, v_imp, a_amp, v_amp, a_sens,
      v_sens, av_delay, pv_delay, bat_life;
  std::array<QString, 6> adjustments;
  QString comments;
  // What the report says about the programmed values shown (empty: nothing to say).
  QString notice;
};

// Fills the sheet's grid from the report window (text(name) gives a box's text or a preview
// cell's caption): every value in its own chamber's column. On two-chamber implants the atrial
// values are the preview's first column and the ventricular ones its second; a single-chamber
// implant's values go to the chamber its mode paces.
void fill_followup_grid(FollowupSheet& s, int model_code,
                        const std::function<QString(const QString&)>& text);

// Writes the sheet to path with the metric files of afm_folder and the logo file. False with
// the reason in error when the build failed: path is then left as it was.
bool make_followup_pdf(const FollowupSheet& s, const QString& path, const QString& afm_folder,
                       const QString& logo_file, QString* error = nullptr);
