// An interactive session with the protocol adapter through real pipes: it
// runs in a fresh working directory holding the data files, lines are sent
// one at a time and its answers awaited with a time limit, so that tests
// can see what comes when, and how fast.  Header-only.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine_session.h"

namespace adapter_session {

// How a session is set up beyond the program and its arguments.
struct SessionSetup {
  std::string program_path;  // the program to run, if not the build's one of that name
  std::string dir;           // a directory to run in, kept by the caller; "" for a fresh one
  bool capture_stderr = false;  // its standard error into a pipe, for errors(); else the test's own
  std::function<void()> in_child;  // run in the child just before the program (limits, a user)
};

class Session {
 public:
  // program is one of the adapter's names in the build directory.
  explicit Session(const std::string& program, const std::vector<std::string>& args = {}, const SessionSetup& setup = {}) {
    own_dir_ = setup.dir.empty();
    if (own_dir_) {
      char dir_template[] = "/tmp/adapter_session.XXXXXX";
      dir_ = mkdtemp(dir_template);
      for (const char* f : {"plansza1.txt", "k2.txt"})
        engine_session::write_file(dir_ + "/" + f, engine_session::read_file(std::string(SOURCE_DIR "/data/") + f));
    } else {
      dir_ = setup.dir;
    }
    int in[2], out[2], err[2] = {-1, -1};
    if (pipe(in) != 0 || pipe(out) != 0 || (setup.capture_stderr && pipe(err) != 0)) std::abort();
    signal(SIGPIPE, SIG_IGN);
    const std::string path = setup.program_path.empty() ? std::string(BUILD_DIR) + "/" + program : setup.program_path;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      if (err[1] >= 0) {
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
      }
      if (chdir(dir_.c_str()) != 0) _exit(127);
      if (setup.in_child) setup.in_child();
      std::vector<char*> argv{const_cast<char*>(path.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    if (err[1] >= 0) {
      close(err[1]);
      err_ = err[0];
      fcntl(err_, F_SETFL, O_NONBLOCK);
    }
  }
  ~Session() {
    close_input();
    if (err_ >= 0) close(err_);
    // At the end of its input the adapter ends its engine, which then
    // writes no more files into the directory; one that does not end is
    // killed.
    if (pid_ > 0 && wait_exit(2) < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (!own_dir_) return;
    if (DIR* d = opendir(dir_.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') std::remove((dir_ + "/" + e->d_name).c_str());
      closedir(d);
    }
    rmdir(dir_.c_str());
  }

  void send(const std::string& line) {
    const std::string data = line + "\n";
    [[maybe_unused]] const ssize_t w = write(to_, data.data(), data.size());
  }
  // Writes data within seconds, however little the adapter reads; false when
  // it did not take it all in that time.
  bool send_within(const std::string& data, double seconds) {
    const double deadline = engine_session::seconds_now() + seconds;
    std::size_t done = 0;
    while (done < data.size()) {
      const double left = deadline - engine_session::seconds_now();
      pollfd p{to_, POLLOUT, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0 || (p.revents & POLLOUT) == 0) return false;
      const ssize_t w = write(to_, data.data() + done, std::min<std::size_t>(data.size() - done, 4096));
      if (w <= 0) return false;
      done += static_cast<std::size_t>(w);
    }
    return true;
  }
  pid_t pid() const { return pid_; }
  const std::string& dir() const { return dir_; }
  void close_input() {
    if (to_ >= 0) close(to_);
    to_ = -1;
  }

  // Waits until a line starting with prefix arrives after the lines already
  // taken; returns it ("" after the time limit).  The lines before it are
  // taken too and kept in skipped().
  std::string expect(const std::string& prefix, double seconds = 10) {
    skipped_.clear();
    const double deadline = engine_session::seconds_now() + seconds;
    for (;;) {
      while (taken_ < lines_.size()) {
        const std::string& l = lines_[taken_++];
        if (l.rfind(prefix, 0) == 0) return l;
        skipped_.push_back(l);
      }
      const double left = deadline - engine_session::seconds_now();
      if (left <= 0 || !read_some(left)) return "";
    }
  }
  const std::vector<std::string>& skipped() const { return skipped_; }
  // Everything read so far.
  std::string transcript() const {
    std::string all;
    for (const std::string& l : lines_) all += l + "\n";
    return all;
  }

  // Waits for the adapter to exit; its status, or -1 after the time limit.
  int wait_exit(double seconds) {
    const double deadline = engine_session::seconds_now() + seconds;
    while (engine_session::seconds_now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(5000);
    }
    return -1;
  }

  // What it wrote to its standard error so far (with capture_stderr).
  std::string errors() {
    char chunk[4096];
    ssize_t r;
    while (err_ >= 0 && (r = read(err_, chunk, sizeof chunk)) > 0) errors_.append(chunk, static_cast<std::size_t>(r));
    return errors_;
  }

  std::string file(const std::string& name) const { return engine_session::read_file(dir_ + "/" + name); }

 private:
  bool read_some(double seconds) {
    pollfd p{from_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(seconds * 1000) + 1) <= 0) return false;
    char chunk[65536];
    const ssize_t r = read(from_, chunk, sizeof chunk);
    if (r <= 0) return false;
    partial_.append(chunk, static_cast<std::size_t>(r));
    std::size_t end;
    while ((end = partial_.find('\n')) != std::string::npos) {
      lines_.push_back(partial_.substr(0, end));
      partial_.erase(0, end + 1);
    }
    return true;
  }

  std::string dir_;
  bool own_dir_ = true;
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1, err_ = -1;
  std::string errors_;
  std::string partial_;
  std::vector<std::string> lines_;
  std::size_t taken_ = 0;
  std::vector<std::string> skipped_;
};

// A test run once for each engine, named by the parameter, with the names
// of the engine's two adapter programs.
class EachEngine : public ::testing::TestWithParam<std::string> {
 protected:
  std::string uci() const { return GetParam() + "-uci"; }
  std::string xb() const { return GetParam() + "-xb"; }
};

}  // namespace adapter_session
