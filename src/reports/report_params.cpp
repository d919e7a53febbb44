/*
 * Turns the main window's controls into a table of texts that the preview's fill functions read by
 * slot number. Slots 0 to 18 mean the same in both collectors and slot 46 is the family code in
 * both, but the other slots from 19 on are numbered differently. A table must therefore go to the
 * fill function that knows its numbering: slot 36 is the rate response switch in one and a rate
 * drop detection count in the other.
 */
#include "reports/report_params.h"
#include "common/families.h"

namespace {

// The index is the slot number, so moving an entry means changing both fill functions. The
// polarity buttons come first and out of order, (2), (3), (1): pacing, the second column's pacing,
// then sensing. Slots 9 to 12 repeat amplitude to refractory for the ventricle.
const char* const kCommonSlots[19] = {"polarity_button(2)", "polarity_button(3)", "polarity_button(1)", "rate_bpm_button", "amplitude_button",
                                      "pulse_width_button",      "sensitivity_button",    "refractory_button",    "upper_rate_button",  "ventricular_amplitude_button",
                                      "ventricular_pulse_width_button",     "ventricular_sensitivity_button",    "ventricular_refractory_button",    "pvarp_button", "upper_rate_mode_button",
                                      "paced_av_delay_button",    "blanking_button",     "hysteresis_button",     "sensed_av_delay_button"};

// Older families, slots 19..35.
const char* const kOldSlots[17] = {"dynamic_av_delay_button", "dynamic_rate1_button",    "dynamic_rate2_button",   "dynamic_av_delay(0)",  "dynamic_av_delay(1)",
                                   "dynamic_av_delay(2)", "bivent_button",     "lv_pulse_width_button",   "a_lv_delay_button",   "rate_drop_button",
                                   "rate_drop_rate_button", "rate_drop_duration_button", "rate_drop_upper_button", "rate_drop_lower_button", "rate_drop_detection1_button",
                                   "rate_drop_detection2_button", "auto_measure_button"};

QString on_off(bool on) { return on ? QStringLiteral("ON") : QStringLiteral("OFF"); }
QString enabled(bool on) { return on ? QStringLiteral("Enabled") : QStringLiteral("Disabled"); }

// Either callback may be unset. Calling an empty std::function would throw, so the guards turn
// that case into an empty text or an unticked box.
struct Reader {
  const MainWindowTexts& mw;
  QString cap(const char* key) const {
    return mw.caption ? mw.caption(QString::fromLatin1(key)) : QString();
  }
  bool ticked(const char* key) const {
    return mw.value && mw.value(QString::fromLatin1(key)) == 1;
  }
};

}  // namespace

// The first character that is no dash, dot or blank marks the caption as a value, so "72" becomes
// "72bpm". An empty caption never enters the loop and comes back empty, without a unit.
QString caption_with_unit(const QString& caption, const QString& unit) {
  // A placeholder is made of dashes and dots only ("--", "---", "......").
  for (const QChar c : caption)
    if (c != QLatin1Char('-') && c != QLatin1Char('.') && c != QLatin1Char(' ')) return caption + unit;
  return caption;
}

ReportHeaderCells older_family_header_cells(const MainWindowTexts& mw, const ParamSet& par, int model_code,
                            ReportParaTable& tbl) {
  const Reader r{mw};
  ReportHeaderCells cells;
  cells.model_line = mw.model + QStringLiteral(" #") + mw.serial_text + QStringLiteral(" Pacemaker");
  cells.battery = mw.battery_text;
  cells.mode = r.cap("mode_button");
  // The fill functions choose the family's layout from this slot, so it has to be written before
  // they run.
  tbl[46] = QString::number(model_code);
  for (int i = 0; i < 19; ++i) tbl[std::size_t(i)] = r.cap(kCommonSlots[i]);
  for (int i = 0; i < 17; ++i) tbl[std::size_t(19 + i)] = r.cap(kOldSlots[i]);
  const bool tachy = is_dual_rr_family(model_code);
  const bool rr_only = is_single_rr_family(model_code);
  // The table is not cleared here: for the families that skip this block, slots 36 to 45 keep
  // whatever the caller's table held.
  if (tachy || rr_only) {
    tbl[36] = enabled(r.ticked("arc_box"));
    tbl[37] = caption_with_unit(r.cap("sensor_rate_button"), QStringLiteral("bpm"));
    tbl[38] = r.cap("rate_slope_button");
    tbl[39] = caption_with_unit(r.cap("rate_up_time_button"), QStringLiteral("S"));
    tbl[40] = caption_with_unit(r.cap("rate_down_time_button"), QStringLiteral("min"));
  }
  if (tachy) {
    tbl[41] = enabled(r.ticked("antitachy_box"));
    tbl[42] = caption_with_unit(r.cap("at_rate_button"), QStringLiteral("bpm"));
    tbl[43] = r.cap("at_entry_button");
    tbl[44] = r.cap("at_exit_button");
    tbl[45] = on_off(par.autopol_on == 1);
  }
  return cells;
}

ReportHeaderCells plus_family_header_cells(const MainWindowTexts& mw, const ParamSet& par, int model_code,
                            ReportParaTable& tbl) {
  const Reader r{mw};
  ReportHeaderCells cells;
  // The serial number gets a cell of its own here, while the older collector writes it into the
  // model line.
  cells.serial_number_text = mw.serial_text;
  cells.model_line = mw.model;
  cells.battery = mw.battery_text;
  cells.mode = r.cap("mode_button");
  tbl[46] = QString::number(model_code);
  for (int i = 0; i < 19; ++i) tbl[std::size_t(i)] = r.cap(kCommonSlots[i]);
  tbl[19] = on_off(r.ticked("night_box"));
  tbl[20] = r.cap("night_rate_button");
  tbl[21] = r.cap("night_hour_button");
  tbl[22] = r.cap("night_minute_button");
  tbl[23] = r.cap("day_hour_button");
  tbl[24] = r.cap("day_minute_button");
  tbl[25] = on_off(r.ticked("auto_day_rate_box"));
  tbl[26] = on_off(r.ticked("bivent_box"));
  tbl[27] = r.cap("lv_pulse_width_button");
  // The CRT family keeps its V-V delay on the button beside the AV delays; its A-LV delay
  // button is never captioned there and may still hold another family's value.
  tbl[28] = r.cap(is_plus_crt_family(model_code) ? "dynamic_av_delay_button" : "a_lv_delay_button");
  tbl[29] = r.cap("lv_amplitude_button");
  tbl[30] = r.cap("lv_polarity_button");
  tbl[31] = on_off(r.ticked("rate_drop_box"));
  tbl[32] = r.cap("rate_drop_rate_button");
  tbl[33] = r.cap("rate_drop_duration_button");
  tbl[34] = r.cap("rate_drop_upper_button");
  tbl[35] = r.cap("rate_drop_lower_button");
  tbl[36] = r.cap("rate_drop_detection1_button");
  tbl[37] = r.cap("rate_drop_detection2_button");
  // A alone gives "A ON ", V alone gives " V ON". With neither flag the text stays empty, and
  // fill_plus_report hides the AM cells on exactly that test, so no "OFF" may be put here.
  QString am;
  if (par.am_a_on == 1) am = QStringLiteral("A ON ");
  if (par.am_v_on == 1) am += QStringLiteral(" V ON");
  tbl[38] = am;
  tbl[39] = on_off(r.ticked("arc_box"));
  tbl[40] = caption_with_unit(r.cap("sensor_rate_button"), QStringLiteral("bpm"));
  tbl[41] = r.cap("rate_slope_button");
  tbl[42] = caption_with_unit(r.cap("rate_up_time_button"), QStringLiteral(" S"));
  tbl[43] = caption_with_unit(r.cap("rate_down_time_button"), QStringLiteral("min"));
  tbl[44] = on_off(r.ticked("antitachy_box"));
  tbl[45] = caption_with_unit(r.cap("at_rate_button"), QStringLiteral("bpm"));
  // Slot 46 is passed over because it holds the family code. A count written there would make
  // fill_plus_report take the implant for another family.
  tbl[47] = r.cap("at_entry_button");
  tbl[48] = r.cap("at_exit_button");
  tbl[49] = on_off(par.autopol_on == 1);
  tbl[50] = on_off(r.ticked("vsp_box"));
  tbl[51] = on_off(r.ticked("pvc_box"));
  tbl[52] = on_off(r.ticked("ncap_box"));
  tbl[53] = on_off(r.ticked("af_box"));
  tbl[54] = on_off(par.ldmon_only_on == 1);
  return cells;
}
