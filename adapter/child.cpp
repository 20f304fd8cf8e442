#include "adapter/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "adapter/log.h"

namespace adapter {

bool Child::start() {
  stop();
  // Close-on-exec pipes: the child keeps only the two ends it gets as its
  // standard input and output.
  int to_child[2], from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0) {
    why_ = std::strerror(errno);
    return false;
  }
  if (pipe2(from_child, O_CLOEXEC) != 0) {
    why_ = std::strerror(errno);
    close(to_child[0]);
    close(to_child[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  char* const argv[] = {const_cast<char*>(binary_.c_str()), nullptr};
  pid_t pid = -1;
  // posix_spawn reports a program that cannot be run (missing, not
  // executable) at once, as its result.
  const int error = posix_spawn(&pid, binary_.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(to_child[0]);
  close(from_child[1]);
  if (error != 0) {
    why_ = binary_ + ": " + std::strerror(error);
    close(to_child[1]);
    close(from_child[0]);
    return false;
  }
  fcntl(from_child[0], F_SETFL, O_NONBLOCK);
  pid_ = pid;
  in_ = to_child[1];
  out_ = from_child[0];
  buffer_.clear();
  spoke_ = false;
  log_line("note", "engine started: " + binary_);
  return true;
}

void Child::send(const std::string& line) {
  if (in_ < 0) return;
  log_line(">engine", line);
  const std::string data = line + "\n";
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t w = write(in_, data.data() + done, data.size() - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the engine ended; its exit is seen on its output
    }
  }
}

bool Child::read_available() {
  if (out_ < 0) return false;
  char chunk[4096];
  for (;;) {
    const ssize_t r = read(out_, chunk, sizeof chunk);
    if (r > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(r));
      spoke_ = true;
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    return r < 0 && errno == EAGAIN;
  }
}

bool Child::next_line(std::string* line) {
  const std::size_t end = buffer_.find('\n');
  if (end == std::string::npos) return false;
  *line = buffer_.substr(0, end);
  buffer_.erase(0, end + 1);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  log_line("engine>", *line);
  return true;
}

namespace {

// Whether the process ended within seconds, waited for on the clock (a
// loaded machine stretches each sleep of the loop).
bool exited_within(pid_t pid, double seconds, useconds_t step_us) {
  const double deadline = seconds_since_start() + seconds;
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    if (seconds_since_start() >= deadline) return false;
    usleep(step_us);
  }
}

}  // namespace

void Child::reap(int grace_ms) {
  if (grace_ms > 0 && exited_within(pid_, grace_ms / 1000.0, 10000)) return;
  kill(pid_, SIGTERM);
  if (exited_within(pid_, 0.2, 2000)) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
}

void Child::stop(int grace_ms) {
  if (pid_ <= 0) return;
  send("quit");
  close(in_);
  reap(grace_ms);
  close(out_);
  log_line("note", "engine ended");
  pid_ = -1;
  in_ = out_ = -1;
  buffer_.clear();
}

}  // namespace adapter
