// The adapter: runs korvelan or braskovel as its child and speaks UCI or
// full xboard protocol 2 to the front end.  Called as korvelan-uci,
// braskovel-uci, korvelan-xb or braskovel-xb, or with --protocol and
// --engine; --log FILE records both conversations.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "adapter/engine.h"
#include "adapter/front.h"
#include "adapter/log.h"
#include "adapter/uci.h"
#include "adapter/xboard.h"

namespace {

using namespace adapter;

struct Options {
  std::string protocol, engine, log;
};

void usage() {
  std::fprintf(stderr,
               "usage: adapter --protocol uci|xboard --engine korvelan|braskovel [--log FILE]\n"
               "   or: korvelan-uci, braskovel-uci, korvelan-xb, braskovel-xb [--log FILE]\n");
}

// The protocol and engine named by the program's own name, then the
// options.  Empty and unknown arguments, and an option without its value,
// are ignored with one line on stderr: front ends pass what their users
// typed, a trailing blank included, and engines take no offence at it.
bool read_options(int argc, char** argv, Options* o) {
  std::string name = argv[0];
  name = name.substr(name.rfind('/') + 1);
  const std::size_t dash = name.find('-');
  if (dash != std::string::npos) {
    o->engine = name.substr(0, dash);
    const std::string suffix = name.substr(dash + 1);
    o->protocol = suffix == "xb" ? "xboard" : suffix;
  }
  std::string ignored;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    std::string* value = a == "--protocol" ? &o->protocol : a == "--engine" ? &o->engine : a == "--log" ? &o->log : nullptr;
    if (value != nullptr && i + 1 < argc) *value = argv[++i];
    else ignored += " '" + a + "'";
  }
  if (!ignored.empty()) std::fprintf(stderr, "adapter: arguments ignored:%s\n", ignored.c_str());
  return (o->protocol == "uci" || o->protocol == "xboard") && (o->engine == "korvelan" || o->engine == "braskovel");
}

// The engine program beside the adapter's own.
std::string engine_path(const std::string& engine) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return engine;
  std::string dir(self, static_cast<std::size_t>(n));
  return dir.substr(0, dir.rfind('/') + 1) + engine;
}

// Reads what the front end sent and hands it on line by line; false at
// the end of its input.
bool read_front_end(std::string& buffer, Front& front) {
  char chunk[4096];
  const ssize_t r = read(0, chunk, sizeof chunk);
  if (r < 0) return errno == EINTR || errno == EAGAIN;
  if (r == 0) return false;
  buffer.append(chunk, static_cast<std::size_t>(r));
  std::size_t end;
  while (!front.finished() && (end = buffer.find('\n')) != std::string::npos) {
    std::string line = buffer.substr(0, end);
    buffer.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    log_line("gui>", line);
    front.line(line);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!read_options(argc, argv, &o)) {
    usage();
    return 2;
  }
  if (!o.log.empty()) open_log(o.log);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGINT, SIG_IGN);  // front ends' interrupts are for engines that want them
  Engine engine(o.engine == "korvelan" ? Kind::korvelan : Kind::braskovel, engine_path(o.engine));
  if (!engine.start()) {
    std::fprintf(stderr, "adapter: cannot start %s\n", engine_path(o.engine).c_str());
    return 1;
  }
  std::unique_ptr<Front> front = o.protocol == "uci" ? make_uci_front(engine) : make_xboard_front(engine);
  // A plain name line at once, as engines commonly print: some front ends
  // wait for a first line before they speak, and every front end passes
  // over a line it does not know ("id name" would be out of place before
  // "uci").
  say(engine_name(engine.kind()) + " by " + ENGINE_AUTHOR);
  std::string buffer;
  bool open = true;
  while (open && !front->finished()) {
    pollfd fds[2] = {{0, POLLIN, 0}, {engine.output_fd(), POLLIN, 0}};
    const int n = engine.output_fd() >= 0 ? 2 : 1;
    int timeout = -1;
    if (front->deadline() >= 0) {
      const double left = front->deadline() - seconds_since_start();
      timeout = left <= 0 ? 0 : static_cast<int>(left * 1000) + 1;
    }
    if (poll(fds, n, timeout) < 0 && errno != EINTR) break;
    if (n == 2 && fds[1].revents != 0) engine.on_output();
    if (fds[0].revents != 0) open = read_front_end(buffer, *front);
    if (front->deadline() >= 0 && seconds_since_start() >= front->deadline()) front->timer();
  }
  log_line("note", open ? "quit" : "end of the front end's input");
  engine.quit();
  return 0;
}
