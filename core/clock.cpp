#include "core/clock.h"

#include <signal.h>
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
volatile std::sig_atomic_t check_due = 0;

void check_deadline() {
  check_due = 0;
  if (monotonic_ms() >= deadline_ms) tripped = true;
}
}  // namespace guard_detail

namespace {

void mark_check_due(int) { guard_detail::check_due = 1; }

// Starts the timer that marks readings due every `ms` milliseconds (0
// stops it).  The handler is installed with SA_RESTART, so that a read or
// write it interrupts goes on.
void set_check_timer(long ms) {
  static bool installed = false;
  if (!installed && ms > 0) {
    struct sigaction action {};
    action.sa_handler = mark_check_due;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    installed = true;
  }
  itimerval period{};
  period.it_interval.tv_usec = ms * 1000;
  period.it_value = period.it_interval;
  setitimer(ITIMER_REAL, &period, nullptr);
}

}  // namespace

void arm_guard(long clock) {
  guard_detail::tripped = false;
  guard_detail::polls = 0;
  guard_detail::armed = clock > 0;
  if (!guard_detail::armed) {
    set_check_timer(0);
    return;
  }
  const long spare = clock > GUARD_RESERVE ? clock - GUARD_RESERVE : 0;
  // Half of the spare hundredths, in milliseconds.
  deadline_ms = monotonic_ms() + spare * 5;
  guard_detail::check_due = 0;
  // The timer bounds real time; a clock that tests put in its place is read
  // by the count alone, at the same polls in every run.
  set_check_timer(monotonic_ms == steady_ms ? GUARD_CHECK_MS : 0);
}

void disarm_guard() {
  guard_detail::armed = false;
  guard_detail::tripped = false;
  set_check_timer(0);
}
