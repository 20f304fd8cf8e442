// The engine as a child process: started in the adapter's working
// directory with its standard input and output on pipes, read without
// blocking, ended on request within a bounded time.
#pragma once

#include <sys/types.h>

#include <string>

namespace adapter {

class Child {
 public:
  explicit Child(std::string binary) : binary_(std::move(binary)) {}
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Starts the engine (ends a running one first).  False, with why() set,
  // when it cannot be started (no process, or its program would not run).
  bool start();
  const std::string& why() const { return why_; }
  // Whether the engine has printed anything since it started: one that ends
  // before its first line did not start.
  bool spoke() const { return spoke_; }
  // Sends "quit", then ends the process: after grace_ms (0: at once) it is
  // terminated, and killed if it still runs 200 ms later.
  void stop(int grace_ms = 500);
  bool running() const { return pid_ > 0; }
  // The descriptor to poll for the engine's output, -1 when not running.
  int output_fd() const { return out_; }
  // Writes one line (a newline is added).
  void send(const std::string& line);
  // Reads what is available; complete lines can then be taken with
  // next_line.  False when the engine closed its output (it ended).
  bool read_available();
  bool next_line(std::string* line);

 private:
  void reap(int grace_ms);
  std::string binary_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_;
  std::string why_;
  bool spoke_ = false;
};

}  // namespace adapter
