/*
 * Words a lead impedance three ways at once: for the result box, for the command log and as the
 * short text kept in ProgramState. The wording functions sort a value into a high, low or numeric
 * case around 1500 and 250 ohms, and they differ on which side the limits themselves fall. For
 * two-lead implants the atrial function runs first and the ventricular one appends after a CR,
 * which is also where fitted_impedance_log splits the log text to shorten it.
 */
#include "tools/impedance_texts.h"

#include <QStringList>

#include "common/families.h"
#include "common/lang_strings.h"

namespace tools {

namespace {
constexpr int kTextImpedance = 104;
constexpr int kTextImpedanceIs = 154;
const QString CR = QString(QChar(13));

QString value_text(int z) { return " " + QString::number(z); }

// Returns a reference into st, so assigning to it stores the text. A channel other than A or LV,
// even an empty one, selects the ventricular text.
QString& stored(ProgramState& st, const QString& channel) {
  if (channel == "A") return st.imp_a_txt;
  if (channel == "LV") return st.imp_lv_txt;
  return st.imp_v_txt;
}
}  // namespace

// The limits belong to the outer cases: 1500 reads as >>1500 and 250 as <<250. For 520 on lead A,
// the log gets A, text 104 and " 520ohms", and " 520" is stored.
void ImpDisp(ProgramState& st, ImpTexts& t, int value, QString& channel) {
  const QString t104 = load_lang_string(st, kTextImpedance),
                t154 = load_lang_string(st, kTextImpedanceIs);
  if (!t.box.isEmpty()) t.box += CR;
  if (!t.log.isEmpty()) t.log += CR;
  // Taken before channel is emptied below, or an atrial or LV text would be stored as ventricular.
  QString& lead = stored(st, channel);
  const bool no_letter = is_plus_single_family(st.model_code);
  if (value >= 1500) {
    lead = ">>1500";
    if (no_letter) channel = "";
    t.box += channel + t104 + " >> 1500 ohms";
    t.log += channel + t104 + ">1500 ohms";
  } else if (value <= 250) {
    lead = "<<250";
    if (no_letter) channel = "";
    t.box += channel + t104 + " << 250 ohms";
    t.log += channel + t104 + "<250 ohms";
  } else {
    lead = value_text(value);
    if (no_letter) channel = "";
    t.box += channel + t154 + value_text(value) + " ohms ";
    t.log += channel + t104 + value_text(value) + "ohms";
  }
}

void rate_single_texts(ProgramState& st, ImpTexts& t, int z) {
  const QString t104 = load_lang_string(st, kTextImpedance),
                t154 = load_lang_string(st, kTextImpedanceIs);
  st.imp_a_txt = "NA";
  if (z >= 1500) {
    t.box += t104 + " >> 1500 ohms";
    t.log = t104 + " >> 1500 ohms";
    st.imp_v_txt = ">>1500";
  } else if (z <= 250) {
    t.box += t104 + " << 250 ohms";
    t.log = t104 + " << 250 ohms";
    st.imp_v_txt = "<<250";
  } else {
    t.box += t154 + value_text(z) + " ohms";
    t.log = "Impedance" + value_text(z) + "ohms";
    st.imp_v_txt = value_text(z);
  }
}

// Returns its box text instead of filling t.box; impedance_result passes it on as own_box, which
// is shown in place of t.box. The limits are exclusive, so 250 and 1500 still print as numbers.
QString one_byte_texts(ProgramState& st, ImpTexts& t, int z) {
  const QString t104 = load_lang_string(st, kTextImpedance),
                t154 = load_lang_string(st, kTextImpedanceIs);
  st.imp_a_txt = "NA";
  QString box;
  if (z > 1500) {
    box = t104 + " >> 1500 ohms";
    t.log = t104 + " >> 1500 ohms";
    st.imp_v_txt = ">>1500";
  } else if (z < 250) {
    box = t104 + " << 250 ohms ";
    t.log = t104 + " << 250 ohms";
    st.imp_v_txt = "<<250";
  } else {
    box = t154 + value_text(z) + " ohms";
    t.log = box;
    st.imp_v_txt = value_text(z);
  }
  return box;
}

void formula_dual_atrial_texts(ProgramState& st, ImpTexts& t, int z) {
  const QString t104 = load_lang_string(st, kTextImpedance),
                t154 = load_lang_string(st, kTextImpedanceIs);
  const bool six = is_dual_crt_family(st.model_code);
  // Outside the CRT family the high case starts at 1490: 1495 ohms is stored as >>1500 there, but
  // as a number for a CRT implant.
  if (z >= (six ? 1500 : 1490)) {
    t.box += "A" + (six ? t104 : t154) + " >> 1500 ohms";
    t.log = "A" + t104 + ">1500 ohms";
    st.imp_a_txt = ">>1500";
  } else if (z <= 250) {
    t.box += six ? "A" + t104 + " << 250 ohms" : "A" + t154 + "<< 250 ohms";
    t.log = "A" + t104 + "<250 ohms";
    st.imp_a_txt = "<<250";
  } else {
    t.box += "A" + t154 + value_text(z) + " ohms" + (six ? "" : "\"");
    t.log = "A" + t104 + value_text(z) + "ohms";
    st.imp_a_txt = value_text(z);
  }
}

// The CR is added whatever precedes it, so with the atrial lead left out both texts begin with an
// empty line, which fitted_impedance_log allows for.
void formula_dual_ventricular_texts(ProgramState& st, ImpTexts& t, int z) {
  const QString t104 = load_lang_string(st, kTextImpedance),
                t154 = load_lang_string(st, kTextImpedanceIs);
  const bool six = is_dual_crt_family(st.model_code);
  const QString head = six ? t154 : t104;
  if (z >= 1500) {
    t.box += CR + " V " + head + " >> 1500 ohms";
    t.log += CR + "V" + t104 + ">1500 ohms";
    st.imp_v_txt = ">>1500";
  } else if (z <= 250) {
    t.box += CR + " V " + head + " << 250 ohms";
    t.log += CR + "V" + t104 + "<250 ohms";
    st.imp_v_txt = "<<250";
  } else {
    t.box += CR + " V " + t154 + value_text(z) + (six ? " ohms     " : " ohms");
    t.log += CR + "V" + t104 + value_text(z) + "ohms";
    st.imp_v_txt = value_text(z);
  }
}

// Assigns both texts, dropping what they held, so it cannot follow the ventricular function. The
// limits are exclusive here too.
void table_dual_atrial_texts(ProgramState& st, ImpTexts& t, int z) {
  const QString t104 = load_lang_string(st, kTextImpedance),
                t154 = load_lang_string(st, kTextImpedanceIs);
  if (z > 1500) {
    t.box = "A " + t104 + " >> 1500 ohms     ";
    t.log = "A" + t104 + ">1500 ohms";
    st.imp_a_txt = ">>1500";
  } else if (z < 250) {
    t.box = "A " + t104 + " << 250 ohms    ";
    t.log = "A" + t104 + "<250 ohms";
    st.imp_a_txt = "<<250";
  } else {
    t.box = "A " + t154 + value_text(z) + " ohms       ";
    t.log = "A" + t104 + value_text(z) + " ohms";
    st.imp_a_txt = value_text(z);
  }
}

void table_dual_ventricular_texts(ProgramState& st, ImpTexts& t, int z) {
  const QString t104 = load_lang_string(st, kTextImpedance);
  if (z > 1500) {
    t.box += CR + "V " + t104 + " >> 1500 ohms     ";
    t.log += CR + "V" + t104 + ">1500 ohms";
    st.imp_v_txt = ">>1500";
  } else if (z < 250) {
    t.box += CR + "V " + t104 + " << 250 ohms      ";
    t.log += CR + "V" + t104 + "<250 ohms";
    st.imp_v_txt = "<<250";
  } else {
    t.box += CR + "V " + t104 + value_text(z) + " ohms     ";
    t.log += CR + "V" + t104 + value_text(z) + " ohms";
    st.imp_v_txt = value_text(z);
  }
}

namespace {
// The longer ending is tried first because " ohms" also ends in "ohms", and chopping four
// characters would leave the blank behind.
QString without_unit(QString lead) {
  if (lead.endsWith(QStringLiteral(" ohms")))
    lead.chop(5);
  else if (lead.endsWith(QStringLiteral("ohms")))
    lead.chop(4);
  return lead;
}
}  // namespace

// Tries the wordings from fullest to tightest and returns the first that fits; the last is
// returned whatever its length.
QString fitted_impedance_log(const ProgramState& st, const QString& log, int room) {
  if (log.size() <= room) return log;
  const QStringList leads = log.split(CR);
  // " 520ohms" loses one character and ">1500 ohms" two. An empty part stays empty, so the join
  // puts its CR back.
  QStringList short_unit;
  for (const QString& lead : leads)
    short_unit << (without_unit(lead) == lead ? lead : without_unit(lead) + QStringLiteral("ohm"));
  const QString shorter = short_unit.join(CR);
  if (shorter.size() <= room) return shorter;
  const QString t104 = load_lang_string(st, kTextImpedance);
  QString joined = t104;
  for (const QString& lead : leads) {
    if (lead.isEmpty()) continue;  // a lead left out
    QString value = without_unit(lead);
    // Drops the repeated word and keeps the letter: with text 104 reading Impedance, "AImpedance
    // 520" becomes "A 520".
    const qsizetype at = value.indexOf(t104);
    if (at >= 0) value.remove(at, t104.size());
    joined += QLatin1Char(' ') + value;
  }
  return joined + QStringLiteral(" ohms");
}

}  // namespace tools
