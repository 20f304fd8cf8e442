// The adapter: runs korvelan or braskovel as its child and speaks UCI or
// full xboard protocol 2 to the front end.  Called as korvelan-uci,
// braskovel-uci, korvelan-xb or braskovel-xb, or with --protocol and
// --engine; --log FILE records both conversations.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "adapter/engine.h"
#include "adapter/front.h"
#include "adapter/log.h"
#include "adapter/output.h"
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

// The longest line taken from the front end (a position with thousands of
// moves is some tens of kilobytes); the rest of a longer one is dropped.
constexpr std::size_t LINE_MOST = 1u << 20;

// Why a line is no command: it holds a control byte (NUL among them; a
// tab is a blank), or "" when it is fine.
std::string line_fault(const std::string& line) {
  for (unsigned char c : line)
    if ((c < 0x20 && c != '\t') || c == 0x7f) return "a control byte (" + std::to_string(c) + ") in the line";
  return "";
}

// The front end's input, cut into lines.
struct Input {
  std::string buffer;
  bool dropping = false;  // within the rest of an over-long line
};

// Reads what the front end sent and hands it on line by line; false at
// the end of its input.
bool read_front_end(Input& in, Front& front) {
  char chunk[4096];
  const ssize_t r = read(0, chunk, sizeof chunk);
  if (r < 0) return errno == EINTR || errno == EAGAIN;
  if (r == 0) return false;
  in.buffer.append(chunk, static_cast<std::size_t>(r));
  std::size_t end;
  while (!front.finished() && (end = in.buffer.find('\n')) != std::string::npos) {
    std::string line = in.buffer.substr(0, end);
    in.buffer.erase(0, end + 1);
    if (in.dropping) {
      in.dropping = false;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string fault = line_fault(line);
    log_line("gui>", fault.empty() ? line : "(a line with " + fault.substr(2) + ")");
    if (fault.empty()) front.line(line);
    else front.invalid(fault);
  }
  if (in.buffer.size() > LINE_MOST) {
    log_line("gui>", "(a line longer than " + std::to_string(LINE_MOST) + " bytes)");
    if (!in.dropping) front.invalid("a line longer than " + std::to_string(LINE_MOST) + " bytes");
    in.buffer.clear();
    in.dropping = true;
  }
  return true;
}

// Milliseconds to the earlier of two deadlines (negative: none), for poll;
// -1 for none at all.
int poll_timeout(double a, double b) {
  const double at = a < 0 ? b : b < 0 ? a : std::min(a, b);
  if (at < 0) return -1;
  const double left = at - seconds_since_start();
  return left <= 0 ? 0 : static_cast<int>(std::min(left * 1000, 1e7)) + 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!read_options(argc, argv, &o)) {
    usage();
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGINT, SIG_IGN);  // front ends' interrupts are for engines that want them
  // Past a file size limit a write fails instead of ending the adapter (the
  // engine inherits this too).
  std::signal(SIGXFSZ, SIG_IGN);
  if (!o.log.empty()) open_log(o.log);
  Engine engine(o.engine == "korvelan" ? Kind::korvelan : Kind::braskovel, engine_path(o.engine));
  std::unique_ptr<Front> front = o.protocol == "uci" ? make_uci_front(engine) : make_xboard_front(engine);
  // A plain name line at once, as engines commonly print: some front ends
  // wait for a first line before they speak, and every front end passes
  // over a line it does not know ("id name" would be out of place before
  // "uci").
  say(engine_name(engine.kind()) + " by " + ENGINE_AUTHOR);
  engine.start();  // one that cannot start is reported and tried again by the engine's timer
  Input input;
  bool open = true;
  while (open && !front->finished() && !output_overflowed()) {
    pollfd fds[3] = {{0, POLLIN, 0}, {1, POLLOUT, 0}, {engine.output_fd(), POLLIN, 0}};
    fds[1].fd = output_waiting() ? 1 : -1;  // a negative descriptor is not polled
    const nfds_t n = engine.output_fd() >= 0 ? 3 : 2;
    if (poll(fds, n, poll_timeout(front->deadline(), engine.deadline())) < 0 && errno != EINTR) break;
    if (fds[1].revents != 0) flush_output();
    if (n == 3 && fds[2].revents != 0) engine.on_output();
    if (fds[0].revents != 0) open = read_front_end(input, *front);
    const double now = seconds_since_start();
    if (front->deadline() >= 0 && now >= front->deadline()) front->timer();
    if (engine.deadline() >= 0 && now >= engine.deadline()) engine.timer();
  }
  if (output_overflowed()) {
    std::fprintf(stderr, "adapter: the front end has not read %zu bytes of answers: it is taken as gone\n",
                 OUTPUT_MOST);
    log_line("note", "the front end stopped reading");
    engine.quit();
    return 1;
  }
  log_line("note", open ? "quit" : "end of the front end's input");
  engine.quit();
  drain_output(1.0);
  return 0;
}
