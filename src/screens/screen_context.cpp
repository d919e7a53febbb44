#include "screens/screen_context.h"

#include "common/message_box.h"
#include "common/numbers.h"
#include "link/lang_strings.h"

namespace screens {

QString N(double x) { return QString::fromStdString(num::str(x)); }

QString T(double x) { return QString::fromStdString(num::cstr(x)); }

QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString pw_text_007(int i) {
  if (i == 0) return N(0.07);
  if (i >= 1 && i <= 8) return QStringLiteral("0.") + QString::number(i);
  return N(i / 10.0);
}

void Screen::show(std::initializer_list<Ctl> cs, bool on) {
  for (Ctl c : cs) pm[c].visible = on;
}

void Screen::enable(std::initializer_list<Ctl> cs, bool on) {
  for (Ctl c : cs) pm[c].enabled = on;
}

void Screen::check(Ctl box, int value) {
  if (pm[box].value == value) return;
  pm[box].value = value;
  host.check_box_changed(box);
}

QString Screen::text(int n) const { return load_lang_string(st, n); }

void Screen::info(const QString& message) const {
  MessageRequest r;
  r.text = message.toStdString();
  r.button1 = "OK";
  r.button2 = "";
  r.icon = "info";
  message_box().ask(r);
}

std::optional<QString> Screen::caption_of(pickers::List list, double idx) const {
  auto t = pickers::caption_text(list, st.model_code, idx);
  if (!t) return std::nullopt;
  return qs(*t);
}

std::optional<QString> Screen::tag_of(pickers::List list, double idx) const {
  auto t = pickers::tag_text(list, st.model_code, idx);
  if (!t) return std::nullopt;
  return qs(*t);
}

std::optional<QString> Screen::tooltip_of(pickers::List list, double idx) const {
  auto t = pickers::tooltip_text(list, st.model_code, idx);
  if (!t) return std::nullopt;
  return qs(*t);
}

std::optional<QString> Screen::tag_number(pickers::List list, double idx) const {
  auto v = pickers::tag_value(list, st.model_code, idx);
  if (!v) return std::nullopt;
  return N(*v);
}

void Screen::battery(const QString& caption, std::optional<BatteryColour> colour) {
  st.bats_caption = caption.toStdString();
  pm[Ctl::bats].caption = caption;
  if (colour) st.bats_colour = *colour;
}

}  // namespace screens
