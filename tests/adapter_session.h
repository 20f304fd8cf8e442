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
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine_session.h"

namespace adapter_session {

class Session {
 public:
  // program is one of the adapter's names in the build directory.
  explicit Session(const std::string& program, const std::vector<std::string>& args = {}) {
    char dir_template[] = "/tmp/adapter_session.XXXXXX";
    dir_ = mkdtemp(dir_template);
    for (const char* f : {"plansza1.txt", "k2.txt"})
      engine_session::write_file(dir_ + "/" + f, engine_session::read_file(std::string(SOURCE_DIR "/data/") + f));
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::abort();
    signal(SIGPIPE, SIG_IGN);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      if (chdir(dir_.c_str()) != 0) _exit(127);
      const std::string path = std::string(BUILD_DIR) + "/" + program;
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
  }
  ~Session() {
    close_input();
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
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
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
  std::size_t taken_ = 0;
  std::vector<std::string> skipped_;
};

}  // namespace adapter_session
