#include "adapter/numbers.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace adapter {

bool read_integer(const std::string& text, long* value) {
  std::size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
  if (i >= text.size()) return false;
  const bool negative = text[0] == '-';
  long v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    const int digit = c - '0';
    // Saturates instead of overflowing: past the range every digit keeps the end.
    if (negative) v = v < (LONG_MIN + digit) / 10 ? LONG_MIN : v * 10 - digit;
    else v = v > (LONG_MAX - digit) / 10 ? LONG_MAX : v * 10 + digit;
  }
  *value = v;
  return true;
}

bool read_decimal(const std::string& text, double* value) {
  // strtod alone would also take hexadecimal, "inf", "nan" and leading blanks.
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  char* end = nullptr;
  const double d = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(d)) return false;
  *value = d;
  return true;
}

long clamp_to(long v, long lo, long hi) { return v < lo ? lo : v > hi ? hi : v; }

long clock_ms(double count, double unit_ms) {
  const double ms = count * unit_ms;
  if (!(ms > 0)) return 0;  // negative, and NaN
  return ms >= DAY_MS ? DAY_MS : static_cast<long>(ms);
}

bool read_uci_ms(const std::string& text, long* ms) {
  long v;
  if (!read_integer(text, &v)) return false;
  *ms = clamp_to(v, 0, DAY_MS);
  return true;
}

bool read_xboard_ms(const std::string& text, double unit_ms, long* ms) {
  double v;
  if (!read_decimal(text, &v)) return false;
  *ms = clock_ms(v, unit_ms);
  return true;
}

bool read_count(const std::string& text, long most, long* value) {
  long v;
  if (!read_integer(text, &v)) return false;
  *value = clamp_to(v, 0, most);
  return true;
}

}  // namespace adapter
