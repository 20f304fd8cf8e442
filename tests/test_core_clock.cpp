#include <gtest/gtest.h>

#include <ctime>

#include "core/clock.h"
#include "core/random.h"

namespace {

long fake_now = 0;
long fake_clock() { return fake_now; }

TEST(Clock, LapsAreAbsoluteDifferencesOfTimesOfDay) {
  long (*saved)() = time_of_day;
  time_of_day = fake_clock;
  fake_now = 4523456;  // 12:33:54.56
  EXPECT_EQ(CZAS(), 4523456);  // first call: time since midnight
  fake_now += 250;
  EXPECT_EQ(CZAS(), 250);
  EXPECT_EQ(CZAS(), 0);
  fake_now = 8639990;  // 23:59:59.90
  CZAS();
  fake_now = 10;  // 00:00:00.10, across midnight
  EXPECT_EQ(CZAS(), 8639980);
  time_of_day = saved;
}

TEST(Clock, RealTimeOfDayIsWithinADay) {
  const long now = time_of_day();
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 8640000);
}

long fake_ms = 0;
long fake_monotonic() { return fake_ms; }

// Polls the guard once per step of a period, returning whether it has
// tripped by the end of the period.
bool tripped_after_a_period() {
  bool tripped = false;
  for (unsigned i = 0; i < GUARD_POLL_PERIOD; ++i) tripped = guard_poll();
  return tripped;
}

TEST(ClockGuard, TripsAtHalfTheClockBeyondTheReserve) {
  long (*saved)() = monotonic_ms;
  monotonic_ms = fake_monotonic;
  struct Case {
    long clock;       // hundredths left at arming
    long elapsed_ms;  // time passed before the polls
    bool trips;
  };
  const Case cases[] = {
      {1100, 4999, false},  // deadline (1100 - 100) / 2 hundredths = 5000 ms
      {1100, 5000, true},
      {120, 99, false},     // 100 ms
      {120, 100, true},
      {101, 4, false},      // 5 ms
      {101, 5, true},
      {100, 0, true},       // nothing beyond the reserve: the first reading trips
      {1, 0, true},
      {0, 100000000, false},  // no clock: nothing armed
      {-500, 100000000, false},
  };
  for (const Case& c : cases) {
    fake_ms = 1000000;
    arm_guard(c.clock);
    EXPECT_FALSE(guard_tripped());
    fake_ms += c.elapsed_ms;
    EXPECT_EQ(tripped_after_a_period(), c.trips) << c.clock << " " << c.elapsed_ms;
  }
  // A reading the timer marks due comes at the next poll, within a period.
  fake_ms = 0;
  arm_guard(1100);
  guard_poll();
  fake_ms = 5000;
  guard_detail::check_due = 1;
  EXPECT_TRUE(guard_poll());
  // The clock is read only once a period: polls in between see the old state.
  fake_ms = 0;
  arm_guard(1100);
  for (unsigned i = 1; i < GUARD_POLL_PERIOD; ++i) guard_poll();
  fake_ms = 5000;
  EXPECT_FALSE(guard_tripped());
  EXPECT_TRUE(guard_poll());
  // Tripped stays tripped, even if the clock were to go back, until the
  // guard is armed or disarmed again.
  fake_ms = 0;
  EXPECT_TRUE(tripped_after_a_period());
  disarm_guard();
  EXPECT_FALSE(guard_tripped());
  fake_ms = 1000000000;
  EXPECT_FALSE(tripped_after_a_period());
  arm_guard(1100);
  EXPECT_FALSE(tripped_after_a_period());
  disarm_guard();
  monotonic_ms = saved;
}

// On the real clock the guard trips within milliseconds of its deadline
// however slow the search: here a node takes a millisecond, 1,000 nodes a
// second (a first search under load ran at 2,000).  The design's bound is
// 10 ms; the test allows a loaded machine's scheduling on top.
TEST(ClockGuard, TripsOnTimeWhateverTheSpeed) {
  for (long node_us : {0L, 1000L}) {
    SCOPED_TRACE(node_us);
    arm_guard(120);  // 100 ms
    const long start = monotonic_ms();
    long nodes = 0;
    while (!guard_poll() && monotonic_ms() - start < 2000) {
      ++nodes;
      if (node_us > 0) {
        const timespec pause{0, node_us * 1000};
        nanosleep(&pause, nullptr);
      }
    }
    const long took = monotonic_ms() - start;
    disarm_guard();
    EXPECT_GE(took, 100);
    EXPECT_LT(took, 100 + 40) << nodes << " nodes";
  }
}

TEST(ClockGuard, RealMonotonicClockMovesForward) {
  const long a = monotonic_ms();
  timespec pause{0, 20000000};
  nanosleep(&pause, nullptr);
  const long b = monotonic_ms();
  EXPECT_GE(b - a, 20);
  EXPECT_LT(b - a, 5000);
}

TEST(Random, SeededSequencesRepeatAndStayIn31Bits) {
  rng_seed(12345);
  int first[8];
  for (int& v : first) v = rng_next();
  rng_seed(12345);
  for (int v : first) EXPECT_EQ(rng_next(), v);
  rng_seed(12346);
  EXPECT_NE(rng_next(), first[0]);
  for (int i = 0; i < 10000; ++i) EXPECT_GE(rng_next(), 0);
}

}  // namespace
