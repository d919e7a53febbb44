/*
 * Builds the exact fixed-point readings that the rules test, from caption text, working values and
 * picker texts, and compares them. The unread mark is settled before a number is parsed or
 * computed, and sums and derived values carry it on, so a comparison can tell "not judged" from
 * "no value".
 */
#include "rules/reading.h"

#include <cmath>

namespace rules {

Reading Reading::real(double x) {
  if (!std::isfinite(x)) return none();
  return {true, std::llround(x * kScale)};
}

// v is added even when a side has no value; that sum means nothing, and compare looks at the flags
// before it reaches v.
Reading operator+(Reading a, Reading b) { return {a.ok && b.ok, a.v + b.v, a.unread || b.unread}; }
Reading operator-(Reading a, Reading b) { return {a.ok && b.ok, a.v - b.v, a.unread || b.unread}; }

namespace {
template <class Cmp>
Verdict compare(Reading a, Reading b, Cmp cmp) {
  // Unread is tested first because an unread reading also has ok false and would otherwise count
  // as NoValue, which a rule treats as broken.
  if (a.unread || b.unread) return Verdict::Unread;
  if (!a.ok || !b.ok) return Verdict::NoValue;
  // The comparison names the forbidden case: lt(a, b) is Broken when a < b and Pass when they are
  // equal.
  return cmp(a.v, b.v) ? Verdict::Broken : Verdict::Pass;
}
}  // namespace

Verdict lt(Reading a, Reading b) { return compare(a, b, [](long long x, long long y) { return x < y; }); }
Verdict le(Reading a, Reading b) { return compare(a, b, [](long long x, long long y) { return x <= y; }); }
Verdict gt(Reading a, Reading b) { return compare(a, b, [](long long x, long long y) { return x > y; }); }
Verdict ge(Reading a, Reading b) { return compare(a, b, [](long long x, long long y) { return x >= y; }); }

Reading leading_number(const QString& text, int n) {
  const QString t = text.left(n);
  int i = 0;
  while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
  long long whole = 0;
  long long frac = 0;
  long long frac_scale = kScale;
  bool point = false;
  bool digit = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c >= u'0' && c <= u'9') {
      digit = true;
      const int d = c.unicode() - u'0';
      if (!point) {
        // Tested before the multiplication, so whole stays near 10^12 at most and whole * kScale
        // still fits a long long.
        if (whole > 100000000000LL) return Reading::none();  // no caption holds such a number
        whole = whole * 10 + d;
      } else if (frac_scale > 1) {
        // "2.55" adds 5 * 1000, then 5 * 100, giving 25500. After four decimals frac_scale is 1
        // and further digits are dropped, not rounded.
        frac_scale /= 10;
        frac += d * frac_scale;
      }
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      // A minus sign ends the scan too, so "-5" has no digit and gives no value.
      break;
    }
  }
  if (!digit) return Reading::none();
  return {true, whole * kScale + frac};
}

Reading text_number(const QString& text) { return leading_number(text, static_cast<int>(text.size())); }

Reading caption_reading(const QString& caption, int n) {
  return caption.trimmed() == u"---" ? Reading::not_read() : leading_number(caption, n);
}

Reading held_reading(double value, long long base, long long step) {
  // Tested before the arithmetic, which would turn the unread mark into an ordinary number.
  if (is_unread(value)) return Reading::not_read();
  return Reading::real(static_cast<double>(base) + static_cast<double>(step) * value);
}

Reading shown_reading(const PanelModel& panel, Ctl shown_on, Reading r) {
  return panel[shown_on].caption.trimmed() == u"---" ? Reading::not_read() : r;
}

Reading shown_reading(const PanelModel& panel, Ctl shown_on, double value, long long base, long long step) {
  return shown_reading(panel, shown_on, held_reading(value, base, step));
}

Reading period(Reading rate_bpm) {
  if (rate_bpm.unread) return Reading::not_read();
  // Keeps the division below from a zero divisor. A rate of 70 has v = 700000 and gives 600000000
  // / 700000 = 857 ms.
  if (!rate_bpm.ok || rate_bpm.v <= 0) return Reading::none();
  // 60000 / (v / kScale), cut to its whole part.
  return Reading::whole(60000LL * kScale / rate_bpm.v);
}

Reading dyn_period(int code) {
  const long long c = code & 63;
  // Multiplying before dividing keeps the fraction until the final cut: c = 10 gives 171875 / 1000
  // = 171.
  return Reading::whole(15625LL * (c + 1) / 1000);
}

}  // namespace rules

namespace rules {

namespace {
QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

Reading picker_tag(pickers::List list, int model_code, double idx) {
  if (is_unread(idx)) return Reading::not_read();
  const auto t = pickers::tag_text(list, model_code, idx);
  return t ? text_number(qstr(*t)) : Reading::none();
}

Reading picker_tooltip(pickers::List list, int model_code, double idx, int n) {
  if (is_unread(idx)) return Reading::not_read();
  const auto t = pickers::tooltip_text(list, model_code, idx);
  return t ? leading_number(qstr(*t), n) : Reading::none();
}

}  // namespace rules
