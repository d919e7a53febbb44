// Hover texts of the value buttons, on every family and every opening of every picker: a button's
// hover text never reads as another value than the one it shows. It may say the same value, or,
// on the rate lists, the interval of the rate shown (60000 / bpm, within a millisecond either way
// of the rounding the lists use), or nothing. Seen as the hover texts the issue names: the plus
// sensitivity "0.2" hovering "1.0", paced AV " 20" hovering "63", counts "30" hovering "1",
// refractory " 195" hovering "200", rate lists shifted one step.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "common/families.h"
#include "common/lang_strings.h"
#include "common/message_box.h"
#include "common/numbers.h"
#include "pickers/picker_model.h"

using namespace pickers;

namespace {

struct HoverHost : PickerHost {
  explicit HoverHost(const ProgramState& s) : st(s) {}
  const ProgramState& st;
  void update_screen() override {}
  std::string text(int n) const override { return load_lang_string(st, n).toStdString(); }
};

// The number a text spells, when it is one number and nothing else but a unit.
std::optional<double> number_of(const std::string& text) {
  std::istringstream in(text);
  double v = 0;
  if (!(in >> v)) return std::nullopt;
  return v;
}

bool same_value(double caption, double hover) { return std::abs(caption - hover) < 1e-9; }

bool interval_of(double bpm, double ms) {
  if (bpm <= 0 || ms <= 0) return false;
  return std::abs(60000.0 / bpm - ms) <= 1.0 || std::abs(60000.0 / ms - bpm) <= 1.0;
}

bool is_rate_list(PickerKind k) {
  return k == PickerKind::Frt || k == PickerKind::Frtms || k == PickerKind::Furd ||
         k == PickerKind::furs || k == PickerKind::frdrt;
}

}  // namespace

TEST(PickerHover, NoButtonHoversAnotherValueThanItShows) {
  ScriptedMessageBox box;
  set_message_box(&box);
  std::vector<std::string> wrong;
  for (const FamilyIdentity& f : family_identities()) {
    if (f.layout == PanelLayout::Unknown) continue;
    for (int k = 0; k < kPickerKindCount; ++k) {
      const auto kind = static_cast<PickerKind>(k);
      // Names, no numbers; the hysteresis list hovers the interval of its percentages.
      if (kind == PickerKind::fmd || kind == PickerKind::Futr || kind == PickerKind::fhy) continue;
      for (int sel = 0; sel <= 40; ++sel) {
        ProgramState st;
        st.model_code = f.model_code;
        st.serial_no = 4660;
        HoverHost host(st);
        PickerModel model(st, host);
        const PickerView& v = model.open(OpenRequest(kind, sel));
        for (std::size_t i = 0; i < v.buttons.size(); ++i) {
          const PickerButton& b = v.buttons[i];
          if (!b.visible || b.tooltip.empty()) continue;
          const auto c = number_of(b.caption), t = number_of(b.tooltip);
          if (!c || !t) continue;
          if (same_value(*c, *t)) continue;
          if (is_rate_list(kind) && interval_of(*c, *t)) continue;
          std::ostringstream o;
          o << "family " << f.model_code << " " << layout(kind).name << " selector " << sel
            << " button " << i << ": '" << b.caption << "' hovering '" << b.tooltip << "'";
          wrong.push_back(o.str());
        }
        model.close();
      }
    }
  }
  set_message_box(nullptr);
  std::ostringstream all;
  for (std::size_t i = 0; i < wrong.size() && i < 80; ++i) all << wrong[i] << "\n";
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " buttons:\n" << all.str();
}
