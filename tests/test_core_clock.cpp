#include <gtest/gtest.h>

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
