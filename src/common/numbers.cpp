/*
 * Rounds reals, turns them into texts and reads texts back into reals, keeping no state between
 * calls. Round and fixed share one path: scale by a power of ten, let round_scaled settle the
 * halves, divide back. They differ only in where a half goes. to_whole relies on Round and str on
 * cstr, so a change to either reaches both.
 */
#include "common/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace num {
namespace {

// True when y lies on a .5 boundary once the binary noise of a decimal computation is ignored.
bool is_half(double y, double* lower) {
  double f = std::floor(y);
  double frac = y - f;
  *lower = f;
  // The tolerance grows with the size of y, as binary error does: 1.005 * 100 comes out just below
  // 100.5 and still counts as a half.
  double tol = 1e-9 * std::max(1.0, std::fabs(y));
  return std::fabs(frac - 0.5) <= tol;
}

double pow10(int d) {
  double p = 1.0;
  for (int i = 0; i < d; ++i) p *= 10.0;
  return p;
}

double round_scaled(double y, bool half_even) {
  double lower;
  if (is_half(y, &lower)) {
    // 2.5 has lower 2, even, and stays 2; -2.5 has lower -3, odd, and becomes -2.
    if (half_even) return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    return y >= 0 ? lower + 1.0 : lower;
  }
  return std::round(y);
}

}  // namespace

double Round(double x, int d) {
  if (!std::isfinite(x)) return x;
  double p = pow10(d < 0 ? 0 : d);
  double r = round_scaled(x * p, true) / p;
  return r == 0.0 ? 0.0 : r;  // no negative zero in texts
}

long long to_whole(double x) { return static_cast<long long>(Round(x, 0)); }

long long Int(double x) { return static_cast<long long>(std::floor(x)); }

std::string cstr(double x) {
  // Infinities and NaN give "0" too, so no word such as "inf" reaches a text.
  if (x == 0.0 || !std::isfinite(x)) return x == 0.0 ? "0" : "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", x);
  std::string s(buf);
  auto e = s.find('e');
  if (e != std::string::npos) {
    // 1e+16 -> 1E+16, 1e-07 -> 1E-07
    s[e] = 'E';
    return s;
  }
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

std::string str(double x) {
  std::string s = cstr(x);
  return s[0] == '-' ? s : " " + s;
}

double val(std::string_view t) {
  std::string digits;
  size_t i = 0;
  auto skip = [&] {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
  };
  skip();
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) digits += t[i++];
  bool seen_point = false, seen_digit = false;
  // Blanks are skipped between digits as well: "1 2.5" reads as 12.5.
  for (skip(); i < t.size(); skip()) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      seen_digit = true;
    } else if (c == '.' && !seen_point) {
      digits += c;
      seen_point = true;
    } else {
      break;
    }
    ++i;
  }
  if (!seen_digit) return 0.0;
  // D marks an exponent like E, so "1D3" reads as 1000; without digits after it the letter is
  // dropped and "5E" reads as 5.
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    std::string exp = "e";
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '-' || t[j] == '+')) exp += t[j++];
    size_t start = exp.size();
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') exp += t[j++];
    if (exp.size() > start) digits += exp;
  }
  return std::strtod(digits.c_str(), nullptr);
}

std::string fixed(double x, int decimals) {
  double p = pow10(decimals < 0 ? 0 : decimals);
  double r = round_scaled(x * p, false) / p;
  // Negative zero equals 0.0, so this drops its sign: -0.001 with two decimals prints "0.00".
  if (r == 0.0) r = 0.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : decimals, r);
  return buf;
}

std::string padded(long long n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, n);
  return buf;
}

}  // namespace num
