// Numbers from the front end, read with range checks: a clock is clamped
// to what it can mean (a negative time is 0, beyond a day is a day) and no
// reading can overflow, whatever the digits.
#pragma once

#include <string>

namespace adapter {

// The longest time a clock, a move time or an increment can mean.
constexpr long DAY_MS = 24L * 60 * 60 * 1000;

// A whole decimal number, optionally signed, of any length; a value beyond
// the range of a long is read as its nearest end.  False for anything else
// (no digits, a fraction, an exponent, other characters).
bool read_integer(const std::string& text, long* value);
// A decimal number with an optional fraction and exponent (5, -0.5, 1e3),
// finite; false for anything else.
bool read_decimal(const std::string& text, double* value);

// v clamped to lo .. hi.
long clamp_to(long v, long lo, long hi);
// Milliseconds of a count of `unit_ms` milliseconds, within 0 .. DAY_MS.
long clock_ms(double count, double unit_ms = 1);

// A UCI time in milliseconds (a whole number): within 0 .. DAY_MS.
bool read_uci_ms(const std::string& text, long* ms);
// An xboard time in units of unit_ms (hundredths: 10, seconds: 1000),
// fractions allowed, as milliseconds within 0 .. DAY_MS.
bool read_xboard_ms(const std::string& text, double unit_ms, long* ms);
// A count (moves, plies, nodes) within 0 .. most.
bool read_count(const std::string& text, long most, long* value);

}  // namespace adapter
