#include "adapter/log.h"

#include <time.h>

#include <cstdio>

namespace adapter {

namespace {

std::FILE* log_file = nullptr;

double monotonic_seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

const double start = monotonic_seconds();

}  // namespace

double seconds_since_start() { return monotonic_seconds() - start; }

// Close-on-exec: the engine processes do not inherit the log.
void open_log(const std::string& path) { log_file = std::fopen(path.c_str(), "we"); }

void log_line(const char* direction, const std::string& text) {
  if (log_file == nullptr) return;
  std::fprintf(log_file, "%10.3f %-7s %s\n", seconds_since_start(), direction, text.c_str());
  std::fflush(log_file);
}

}  // namespace adapter
