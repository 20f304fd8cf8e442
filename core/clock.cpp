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

}  // namespace

long (*time_of_day)() = local_time_of_day;

long CZAS() {
  static long t1 = 0;
  const long now = time_of_day();
  const long result = std::labs(now - t1);
  t1 = now;
  return result;
}
