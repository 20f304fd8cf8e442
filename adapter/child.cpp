#include "adapter/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "adapter/log.h"

namespace adapter {

namespace {

void close_all(std::initializer_list<int> fds) {
  for (int fd : fds) close(fd);
}

// Waits for the child's report on its exec: nothing (the report pipe closed
// by the exec) or the errno of a failed one.  A child held up before its
// exec (stopped) is taken as started after a second; its silence is then
// the watchdog's to find.
int exec_error(int report) {
  pollfd p{report, POLLIN, 0};
  if (poll(&p, 1, 1000) <= 0) return 0;
  int error = 0;
  ssize_t r;
  while ((r = read(report, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  return r == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

bool Child::start() {
  stop();
  int to_child[2], from_child[2], report[2];
  if (pipe(to_child) != 0) {
    why_ = std::strerror(errno);
    return false;
  }
  if (pipe(from_child) != 0) {
    why_ = std::strerror(errno);
    close_all({to_child[0], to_child[1]});
    return false;
  }
  if (pipe2(report, O_CLOEXEC) != 0) {
    why_ = std::strerror(errno);
    close_all({to_child[0], to_child[1], from_child[0], from_child[1]});
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    why_ = std::strerror(errno);
    close_all({to_child[0], to_child[1], from_child[0], from_child[1], report[0], report[1]});
    return false;
  }
  if (pid == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    close_all({to_child[0], to_child[1], from_child[0], from_child[1], report[0]});
    execl(binary_.c_str(), binary_.c_str(), static_cast<char*>(nullptr));
    const int error = errno;
    [[maybe_unused]] const ssize_t w = write(report[1], &error, sizeof error);
    _exit(127);
  }
  close_all({to_child[0], from_child[1], report[1]});
  const int error = exec_error(report[0]);
  close(report[0]);
  if (error != 0) {
    why_ = binary_ + ": " + std::strerror(error);
    close_all({to_child[1], from_child[0]});
    waitpid(pid, nullptr, 0);
    return false;
  }
  fcntl(to_child[1], F_SETFD, FD_CLOEXEC);
  fcntl(from_child[0], F_SETFD, FD_CLOEXEC);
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

void Child::reap(int grace_ms) {
  int status = 0;
  for (int waited = 0; grace_ms > 0 && waited <= grace_ms; waited += 10) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) return;
    usleep(10000);
  }
  kill(pid_, SIGTERM);
  for (int waited = 0; waited <= 200; waited += 2) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) return;
    usleep(2000);
  }
  kill(pid_, SIGKILL);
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
