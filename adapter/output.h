// The adapter's line to the front end, which must never stop the adapter:
// what the front end has not read yet waits in a queue, and the queue is
// written as the pipe takes it.  A front end that reads nothing while the
// queue grows past OUTPUT_MOST bytes is taken as gone.
#pragma once

#include <string>

namespace adapter {

constexpr std::size_t OUTPUT_MOST = 4u << 20;

// Queues text for standard output and writes what the pipe takes now.
void queue_output(const std::string& text);
// Writes what the pipe takes now, without blocking.
void flush_output();
// Whether text waits to be written (standard output is then polled).
bool output_waiting();
// Whether the queue went past OUTPUT_MOST: the adapter must end.
bool output_overflowed();
// At the end: waits up to `seconds` for the front end to take the rest.
void drain_output(double seconds);

}  // namespace adapter
