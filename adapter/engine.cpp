#include "adapter/engine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "adapter/log.h"
#include "core/protocol.h"

namespace adapter {

namespace {

// Writes the file whole under another name and renames it, so that an
// engine starting up meanwhile reads either the old file or the new one.
// Every step is checked, a full disk showing only at the flush or the
// close, and the size is read back: on failure the old file is left as it
// was, the part removed, and false returned with the reason.
bool write_text_file(const std::string& name, const std::string& text, std::string* why) {
  const std::string part = name + ".part";
  std::FILE* f = std::fopen(part.c_str(), "w");
  if (f == nullptr) {
    *why = "cannot write " + part + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
  int error = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  struct stat st{};
  if (ok && stat(part.c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) != text.size()) {
    *why = "cannot write " + name + ": " + std::to_string(st.st_size) + " of " + std::to_string(text.size()) +
           " bytes written";
    std::remove(part.c_str());
    return false;
  }
  if (ok && std::rename(part.c_str(), name.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (ok) return true;
  *why = "cannot write " + name + ": " + std::strerror(error);
  std::remove(part.c_str());
  return false;
}

// A hurried search, in a fresh process, must answer within this.
constexpr long HURRY_WATCHDOG_MS = 1500;
// Processes in a row that end before their first line before the engine
// is given up, and the waits before the second and third start.
constexpr int START_TRIES = 3;
constexpr double START_WAIT_SECONDS[START_TRIES - 1] = {0.25, 1.0};
// Processes a search may lose (killed, crashed) and still go on in a new one.
constexpr int SEARCH_LOSSES = 2;

}  // namespace

Engine::Engine(Kind kind, const std::string& binary) : kind_(kind), child_(binary) {}

bool Engine::start() {
  start_at_ = -1;
  if (broken_) return false;
  if (child_.start()) return true;
  start_failed(child_.why());
  return false;
}

void Engine::start_failed(const std::string& why) {
  log_line("note", "the engine did not start: " + why);
  if (++failed_starts_ < START_TRIES) {
    start_at_ = seconds_since_start() + START_WAIT_SECONDS[failed_starts_ - 1];
    return;
  }
  broken_ = true;
  broken_why_ = "the engine cannot start (" + why + "): given up after " + std::to_string(START_TRIES) + " tries";
  std::fprintf(stderr, "adapter: %s\n", broken_why_.c_str());
  if (on_broken) on_broken(broken_why_);
  if (searching_) fail(broken_why_);
}

void Engine::restart() {
  ++generation_;
  searching_ = false;
  in_game_ = false;
  child_.stop(0);
  start();
}

void Engine::fail(const std::string& why) {
  log_line("note", "no search: " + why);
  searching_ = false;
  if (on_failure) on_failure(why);
}

void Engine::answer_or_fail(const std::optional<Move>& best, const std::string& why) {
  if (!best) fail(why);
  else if (on_move) on_move(*best);
}

double Engine::deadline() const {
  double at = start_at_;
  if (searching_ && watchdog_ >= 0 && (at < 0 || watchdog_ < at)) at = watchdog_;
  return at;
}

void Engine::timer() {
  const double now = seconds_since_start();
  if (start_at_ >= 0 && now >= start_at_ && start() && searching_) resume();
  if (!searching_ || watchdog_ < 0 || now < watchdog_) return;
  watchdog_ = -1;
  log_line("note", "the engine did not answer in time");
  if (!hurried_) {
    hurry();
    return;
  }
  // Even a fresh process on the shortest clock did not answer.
  const std::optional<Move> best = best_so_far();
  restart();
  answer_or_fail(best, "the engine does not answer");
}

void Engine::send_clock(const Request& r) {
  child_.send("time " + std::to_string(r.clock_cs));
  child_.send("otim " + std::to_string(r.other_cs));
}

bool Engine::continue_game(const Request& r) {
  if (!in_game_ || board_.white == engine_white_) return false;
  const Position target = mirrored_ ? mirrored(r.position) : r.position;
  if (target.white != engine_white_) return false;
  for (Move m : legal_moves(board_)) {
    if (!same_position(after(board_, m), target)) continue;
    send_clock(r);
    board_ = target;
    child_.send("usermove " + move_text(m));
    return true;
  }
  return false;
}

namespace {

// How a position is set up for the engine: the position file, a move of
// White's to send after "new" (the engine then answers as Black) or none
// (the engine is told "white"), and whether the position is mirrored.
struct Setup {
  Position file;
  std::optional<Move> move;
  bool mirrored = false;
};

// Squares of the knight's return below.
constexpr s8 G1 = 17, F3 = 36;

Setup setup_of(const Request& r) {
  const Position& p = r.position;
  // After a White move from the file's position the engine keeps its book;
  // in analysis that is what must not happen.
  if (!r.analysis && !p.white && r.parent && r.parent->white && same_position(after(*r.parent, r.last), p))
    return {*r.parent, r.last, false};
  Setup s{p.white ? p : mirrored(p), std::nullopt, !p.white};
  const Position start = initial_position();
  if (!r.analysis || !std::equal(s.file.pl, s.file.pl + 100, start.pl)) return s;
  // The one board the book knows at the first move of a game set up from
  // the file is the initial one with White to move.  Seen from the other
  // side (the same board, Black to move) it is reached by a White knight's
  // return from f3, where no book line stands: the engine answers that as
  // Black.
  Setup turned{mirrored(s.file), Move{F3, G1, 0}, !s.mirrored};
  turned.file.white = true;
  std::swap(turned.file.pl[G1], turned.file.pl[F3]);
  return turned;
}

}  // namespace

bool Engine::new_game(const Request& r) {
  const Setup s = setup_of(r);
  std::string why;
  // The engine reads the position only from the file: without it, it would
  // search whatever the file held before.
  if (!write_text_file("plansza1.txt", position_file_text(s.file), &why)) {
    fail(why);
    return false;
  }
  mirrored_ = s.mirrored;
  board_ = mirrored_ ? mirrored(r.position) : r.position;
  engine_white_ = board_.white;
  child_.send("new");
  send_clock(r);
  in_game_ = true;
  if (s.move) {
    child_.send("usermove " + move_text(*s.move));
    return true;
  }
  child_.send("white");
  if (kind_ == Kind::braskovel) child_.send("go");
  return true;
}

void Engine::begin(const Request& r) {
  if (r.analysis || !continue_game(r)) new_game(r);
}

void Engine::think(const Request& r) {
  if (searching_) restart();
  request_ = r;
  has_thought_ = false;
  searching_ = true;
  hurried_ = false;
  lost_ = 0;
  started_ = seconds_since_start();
  watchdog_ = r.watchdog_ms > 0 ? started_ + r.watchdog_ms / 1000.0 : -1;
  if (broken_) {
    fail(broken_why_);
    return;
  }
  // Without a process (one that has not started yet) the search begins
  // when one starts.
  if (!child_.running() && (start_at_ >= 0 || !start())) return;
  begin(r);
}

void Engine::resume() {
  Request r = request_;
  if (r.clock_cs < TIME_MOST) {
    const long gone_cs = static_cast<long>((seconds_since_start() - started_) * 100);
    r.clock_cs = std::max(HURRY_CLOCK, r.clock_cs - gone_cs);
  }
  log_line("note", "the search goes on in a new engine process");
  begin(r);
}

void Engine::relaunch(const std::string& why) {
  ++generation_;
  in_game_ = false;
  child_.stop(0);
  if (++lost_ <= SEARCH_LOSSES) {
    if (start()) resume();
    return;
  }
  // The search has lost too many processes: it ends with what it has.
  const std::optional<Move> best = best_so_far();
  searching_ = false;
  answer_or_fail(best, why + " " + std::to_string(lost_) + " times during the search");
}

std::optional<Move> Engine::best_so_far() const {
  if (!searching_ || !has_thought_ || last_thought_.pv.empty()) return std::nullopt;
  return last_thought_.pv.front();
}

void Engine::hurry(long fallback_cs) {
  if (!searching_) return;
  const std::optional<Move> best = best_so_far();
  Request r = request_;
  restart();
  if (best) {
    if (on_move) on_move(*best);
    return;
  }
  r.clock_cs = fallback_cs;
  r.watchdog_ms = HURRY_WATCHDOG_MS;
  think(r);
  hurried_ = true;
}

void Engine::drop() {
  if (searching_) restart();
}

void Engine::engine_move(const std::string& text) {
  if (!searching_) return;
  Move m;
  if (text.size() < 4 || !parse_move(board_, text, &m)) {
    log_line("note", "the engine's move is not legal on its board: " + text);
    relaunch("the engine's move was not legal");
    return;
  }
  board_ = after(board_, m);
  searching_ = false;
  retries_ = 0;
  if (on_move) on_move(mirrored_ ? mirrored_move(m) : m);
}

void Engine::handle_line(const std::string& line) {
  if (line.rfind("move ", 0) == 0) {
    engine_move(line.substr(5));
  } else if (line.rfind("Illegal move", 0) == 0) {
    // The engine refused what it was sent: load the position afresh, once.
    if (!searching_) return;
    if (retries_++ == 0) {
      relaunch("the engine refused its position");
    } else {
      searching_ = false;
      in_game_ = false;
      if (on_no_move) on_no_move();
    }
  } else if (line.rfind("1-0", 0) == 0 || line.rfind("0-1", 0) == 0 || line.rfind("1/2-1/2", 0) == 0) {
    if (!searching_) return;
    searching_ = false;
    in_game_ = false;
    if (on_no_move) on_no_move();
  } else if (searching_) {
    Thought t;
    if (!parse_thinking(kind_, line, request_.position, mirrored_, &t)) return;
    if (!t.pv.empty() || kind_ == Kind::korvelan) {
      last_thought_ = t;
      has_thought_ = true;
    }
    if (on_thought) on_thought(t);
  }
}

void Engine::ended() {
  log_line("note", "the engine closed its output");
  const bool spoke = child_.spoke();
  ++generation_;
  in_game_ = false;
  child_.stop(0);
  if (!spoke) {
    start_failed("it ended before its first line");  // a search waits for the next start
    return;
  }
  failed_starts_ = 0;
  // Idle, the engine is started again for the next search.
  if (searching_) relaunch("the engine ended");
}

void Engine::on_output() {
  const bool open = child_.read_available();
  const int generation = generation_;
  std::string line;
  while (generation == generation_ && child_.next_line(&line)) handle_line(line);
  // A line may have restarted the engine: the old process's end is then no news.
  if (!open && generation == generation_) ended();
}

}  // namespace adapter
