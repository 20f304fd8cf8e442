// Lap timer in hundredths of a second, and the clock guard that bounds one
// move choice.
#pragma once

#include <csignal>

// Returns |now - previous call| in hundredths of a second, where now is the
// local time of day (hours, minutes, seconds, hundredths); the first call
// returns the time since midnight.
long CZAS();

// Source of the time of day in hundredths since midnight; tests replace it.
extern long (*time_of_day)();

// ------------------------------------------------------- clock guard
//
// A move choice arms the guard with the engine's remaining clock; its
// searches poll it at every node, and it reads a monotonic clock on every
// GUARD_POLL_PERIOD-th poll and, whatever the speed of the search, at
// least every GUARD_CHECK_MS milliseconds: a timer marks a reading due
// then (not when tests have put another clock in monotonic_ms's place).  (A count alone let a first search slowed to 2,000 nodes a second
// run half a second past its time.)  It trips once the move has used half
// of what the clock holds beyond GUARD_RESERVE, and stays tripped until it
// is armed or disarmed again; the searches then unwind at once.

// Hundredths kept back: with no more than this on the clock every move is
// made at the first reading, so that the front end's lag of each move,
// tens of milliseconds on a loaded machine, is paid for some tens of moves.
constexpr long GUARD_RESERVE = 100;
// Polls between two readings of the clock (a power of two), and the
// longest time between two readings.
constexpr unsigned GUARD_POLL_PERIOD = 1024;
constexpr long GUARD_CHECK_MS = 2;

// Monotonic time in milliseconds from an arbitrary start; tests replace it.
extern long (*monotonic_ms)();

// Arms the guard for a move choice with clock hundredths left: it trips
// (clock - GUARD_RESERVE) / 2 hundredths from now, and at its first reading
// when the clock holds no more than the reserve.  A clock of zero or less
// disarms it.  Either way the guard is untripped afterwards.
void arm_guard(long clock);
// Disarms and untrips the guard (end of a move choice).
void disarm_guard();

namespace guard_detail {
extern bool armed;
extern bool tripped;
extern unsigned polls;
// Set by the timer (a signal handler) when a reading is due.
extern volatile std::sig_atomic_t check_due;
// Reads the clock and trips the guard when the deadline has passed.
void check_deadline();
}  // namespace guard_detail

// Whether the guard has tripped; counts one poll and reads the clock when
// the count reaches the period or the timer says a reading is due.  Cheap
// enough for every search node.
inline bool guard_poll() {
  if (((++guard_detail::polls & (GUARD_POLL_PERIOD - 1)) == 0 || guard_detail::check_due != 0) && guard_detail::armed)
    guard_detail::check_deadline();
  return guard_detail::tripped;
}
// Whether the guard has tripped, without counting a poll.
inline bool guard_tripped() { return guard_detail::tripped; }
