#include "adapter/log.h"

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace adapter {

namespace {

std::FILE* log_file = nullptr;

double monotonic_seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

const double start = monotonic_seconds();

std::string log_path;

// The log cannot be written: one line on standard error, and no more logging.
void give_up_log(int error) {
  std::fprintf(stderr, "adapter: cannot write the log %s (%s): logging stops\n", log_path.c_str(),
               std::strerror(error));
  if (log_file != nullptr) std::fclose(log_file);
  log_file = nullptr;
}

}  // namespace

double seconds_since_start() { return monotonic_seconds() - start; }

// Close-on-exec: the engine processes do not inherit the log.
void open_log(const std::string& path) {
  log_path = path;
  log_file = std::fopen(path.c_str(), "we");
  if (log_file == nullptr) give_up_log(errno);
}

void log_line(const char* direction, const std::string& text) {
  if (log_file == nullptr) return;
  const bool written = std::fprintf(log_file, "%10.3f %-7s %s\n", seconds_since_start(), direction, text.c_str()) >= 0;
  if (!written || std::fflush(log_file) != 0) give_up_log(errno);
}

}  // namespace adapter
