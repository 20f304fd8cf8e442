#include "adapter/output.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "adapter/log.h"

namespace adapter {

namespace {

std::string waiting;  // queued, not yet written
std::size_t written = 0;  // bytes of waiting already written
bool overflowed = false;

// Writes one piece if standard output takes it within timeout_ms: at most
// PIPE_BUF bytes, which a pipe that polls writable takes without blocking.
// False when nothing more can be written now.
bool write_piece(int timeout_ms) {
  if (written == waiting.size()) return false;
  pollfd p{1, POLLOUT, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
    waiting.clear();  // the front end is gone: nobody to tell
    written = 0;
    return false;
  }
  const std::size_t size = std::min<std::size_t>(PIPE_BUF, waiting.size() - written);
  const ssize_t w = write(1, waiting.data() + written, size);
  if (w < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (w <= 0) {
    waiting.clear();
    written = 0;
    return false;
  }
  written += static_cast<std::size_t>(w);
  if (written == waiting.size() || written >= (1u << 16)) {  // keeps the queue from only growing
    waiting.erase(0, written);
    written = 0;
  }
  return true;
}

}  // namespace

void queue_output(const std::string& text) {
  if (overflowed) return;
  waiting += text;
  flush_output();
  if (waiting.size() - written <= OUTPUT_MOST) return;
  overflowed = true;
  log_line("note", "the front end reads nothing: " + std::to_string(waiting.size() - written) + " bytes unread");
}

void flush_output() {
  while (write_piece(0)) {
  }
}

bool output_waiting() { return written < waiting.size(); }

bool output_overflowed() { return overflowed; }

void drain_output(double seconds) {
  const double end = seconds_since_start() + seconds;
  for (;;) {
    const double left = end - seconds_since_start();
    if (left <= 0 || !output_waiting()) return;
    write_piece(static_cast<int>(left * 1000) + 1);
  }
}

}  // namespace adapter
