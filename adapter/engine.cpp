#include "adapter/engine.h"

#include <algorithm>
#include <cstdio>

#include "adapter/log.h"

namespace adapter {

namespace {

// Writes the file whole under another name and renames it, so that an
// engine starting up meanwhile reads either the old file or the new one.
void write_text_file(const std::string& name, const std::string& text) {
  const std::string part = name + ".part";
  std::FILE* f = std::fopen(part.c_str(), "w");
  const bool written = f != nullptr && std::fputs(text.c_str(), f) >= 0;
  if (f != nullptr) std::fclose(f);
  if (!written || std::rename(part.c_str(), name.c_str()) != 0) log_line("note", "cannot write " + name);
}

}  // namespace

Engine::Engine(Kind kind, const std::string& binary) : kind_(kind), child_(binary) {}

void Engine::restart() {
  ++generation_;
  child_.stop(0);
  child_.start();
  in_game_ = false;
  searching_ = false;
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

void Engine::new_game(const Request& r) {
  const Setup s = setup_of(r);
  mirrored_ = s.mirrored;
  board_ = mirrored_ ? mirrored(r.position) : r.position;
  engine_white_ = board_.white;
  write_text_file("plansza1.txt", position_file_text(s.file));
  child_.send("new");
  send_clock(r);
  in_game_ = true;
  if (s.move) {
    child_.send("usermove " + move_text(*s.move));
    return;
  }
  child_.send("white");
  if (kind_ == Kind::braskovel) child_.send("go");
}

void Engine::think(const Request& r) {
  if (searching_) restart();
  if (!child_.running()) child_.start();
  request_ = r;
  has_thought_ = false;
  searching_ = true;
  if (r.analysis || !continue_game(r)) new_game(r);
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
  think(r);
}

void Engine::drop() {
  if (searching_) restart();
}

void Engine::engine_move(const std::string& text) {
  if (!searching_) return;
  Move m;
  if (text.size() < 4 || !parse_move(board_, text, &m)) {
    log_line("note", "the engine's move is not legal on its board: " + text);
    restart();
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
    in_game_ = false;
    if (retries_++ == 0) {
      const Request r = request_;
      restart();
      think(r);
    } else {
      searching_ = false;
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

void Engine::on_output() {
  const bool open = child_.read_available();
  const int generation = generation_;
  std::string line;
  while (generation == generation_ && child_.next_line(&line)) handle_line(line);
  // A line may have restarted the engine: the old process's end is then no news.
  if (open || generation != generation_) return;
  log_line("note", "the engine closed its output");
  const bool was_searching = searching_;
  const Request r = request_;
  restart();
  if (was_searching && retries_++ == 0) think(r);
}

}  // namespace adapter
