// The adapter's own log (--log FILE): every line of both conversations,
// the front end's and the engine's, with the time since start.
#pragma once

#include <string>

namespace adapter {

// Opens the log; without a call nothing is logged.
void open_log(const std::string& path);
// One line: who sent it to whom ("gui>", ">gui", ">engine", "engine>" or
// a note) and the text without its line end.
void log_line(const char* direction, const std::string& text);
// Seconds since the adapter started, from a monotonic clock.
double seconds_since_start();

}  // namespace adapter
