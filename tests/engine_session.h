// Runs a built engine the way a front end does: as a child process in a
// fresh temporary working directory, its standard input, output and error
// on real pipes.  Header-only, for the end-to-end protocol tests.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace engine_session {

// What one run left behind.
struct Result {
  std::string out;                           // everything written to stdout
  std::string err;                           // everything written to stderr
  int status = -1;                           // exit status, or -signal when killed
  bool timed_out = false;                    // killed after the time limit
  std::map<std::string, std::string> files;  // every file in the working directory afterwards
};

struct Options {
  // Files put into the working directory before the start: name -> contents.
  std::map<std::string, std::string> files;
  // Symbolic links put there as well: name -> target (such as /dev/full).
  std::map<std::string, std::string> links;
  // Keep stdin open after the input has been written, until the engine
  // exits by itself (to show that a command, not the end of input, ended it).
  bool hold_stdin_open = false;
  // The engine is killed after this many seconds.
  double timeout_seconds = 60;
  // A front end ending the engine: once all of the input is written and
  // stdout shows signal_after, then_input is written and then_signal sent
  // at once.  stdin stays open until then.  Empty: no signal.
  std::string signal_after;
  std::string then_input;
  int then_signal = SIGTERM;
};

// Contents of a file, or "" when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::string data;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return data;
  char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, n);
  std::fclose(f);
  return data;
}

inline void write_file(const std::string& path, const std::string& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

inline double seconds_now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Starts binary (an absolute path) with input on its stdin and collects
// what it writes until it exits or the time limit passes.
inline Result run(const std::string& binary, const std::string& input, const Options& options = {}) {
  Result result;
  char dir_template[] = "/tmp/engine_session.XXXXXX";
  if (mkdtemp(dir_template) == nullptr) return result;
  const std::string dir = dir_template;
  for (const auto& [name, contents] : options.files) write_file(dir + "/" + name, contents);
  for (const auto& [name, target] : options.links)
    if (symlink(target.c_str(), (dir + "/" + name).c_str()) != 0) return result;

  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // A child that exits early must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);

  std::size_t written = 0;
  int to_child = in_pipe[1];
  const bool keep_open = options.hold_stdin_open || !options.signal_after.empty();
  bool signalled = false;
  if (input.empty() && !keep_open) close(to_child), to_child = -1;
  int from_out = out_pipe[0], from_err = err_pipe[0];
  const double deadline = seconds_now() + options.timeout_seconds;
  while (from_out >= 0 || from_err >= 0) {
    if (!signalled && !options.signal_after.empty() && written == input.size() &&
        result.out.find(options.signal_after) != std::string::npos) {
      signalled = true;
      fcntl(to_child, F_SETFL, 0);  // the last lines go out whole, then at once the signal
      const std::string& last = options.then_input;
      [[maybe_unused]] const ssize_t sent = write(to_child, last.data(), last.size());
      kill(pid, options.then_signal);
      close(to_child);
      to_child = -1;
    }
    if (seconds_now() > deadline) {
      kill(pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    pollfd fds[3];
    int n = 0;
    if (from_out >= 0) fds[n++] = {from_out, POLLIN, 0};
    if (from_err >= 0) fds[n++] = {from_err, POLLIN, 0};
    if (to_child >= 0 && written < input.size()) fds[n++] = {to_child, POLLOUT, 0};
    if (poll(fds, n, 100) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == to_child) {
        const ssize_t w = write(to_child, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        if (w < 0 && errno != EAGAIN) written = input.size();  // the engine closed its input
        if (written == input.size() && !keep_open) close(to_child), to_child = -1;
        continue;
      }
      char buffer[65536];
      const ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
      std::string& sink = fds[i].fd == from_out ? result.out : result.err;
      if (r > 0) {
        sink.append(buffer, static_cast<std::size_t>(r));
      } else {
        close(fds[i].fd);
        (fds[i].fd == from_out ? from_out : from_err) = -1;
      }
    }
  }
  for (int fd : {to_child, from_out, from_err})
    if (fd >= 0) close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);

  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = dir + "/" + name;
      struct stat st{};
      // Only plain files are read back; a link is removed, not followed.
      if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) result.files[name] = read_file(path);
      std::remove(path.c_str());
    }
    closedir(d);
  }
  rmdir(dir.c_str());
  return result;
}

}  // namespace engine_session
