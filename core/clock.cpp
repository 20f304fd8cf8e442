#include "core/clock.h"

#include <sys/time.h>

#include <cstdlib>
#include <ctime>

namespace {

// Local time of day in hundredths of a second since midnight.
long local_time_of_day() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::time_t seconds = now.tv_sec;
  std::tm local{};
  localtime_r(&seconds, &local);
  return local.tm_hour * 360000L + local.tm_min * 6000L + local.tm_sec * 100L + now.tv_usec / 10000;
}

long steady_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000L + now.tv_nsec / 1000000L;
}

// Monotonic time at which the armed guard trips.
long deadline_ms = 0;

}  // namespace

long (*time_of_day)() = local_time_of_day;

long CZAS() {
  static long t1 = 0;
  const long now = time_of_day();
  const long result = std::labs(now - t1);
  t1 = now;
  return result;
}

long (*monotonic_ms)() = steady_ms;

namespace guard_detail {
bool armed = false;
bool tripped = false;
unsigned polls = 0;

void check_deadline() {
  if (monotonic_ms() >= deadline_ms) tripped = true;
}
}  // namespace guard_detail

void arm_guard(long clock) {
  guard_detail::tripped = false;
  guard_detail::polls = 0;
  guard_detail::armed = clock > 0;
  if (!guard_detail::armed) return;
  const long spare = clock > GUARD_RESERVE ? clock - GUARD_RESERVE : 0;
  // Half of the spare hundredths, in milliseconds.
  deadline_ms = monotonic_ms() + spare * 5;
}

void disarm_guard() {
  guard_detail::armed = false;
  guard_detail::tripped = false;
}
