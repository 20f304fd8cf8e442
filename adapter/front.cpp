#include "adapter/front.h"

#include <cstdio>
#include <sstream>

#include "adapter/log.h"

namespace adapter {

void say(const std::string& line) {
  log_line(">gui", line);
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string engine_name(Kind kind) { return kind == Kind::korvelan ? "korvelan" : "braskovel"; }

void Game::reset(const Position& start) {
  positions_.assign(1, start);
  moves_.clear();
}

double start_search(Engine& engine, const Game& game, const Limits& limits, double now) {
  const EngineClock clock = engine_clock(engine.kind(), limits);
  Request r = game.request();
  r.clock_cs = clock.clock_cs;
  r.other_cs = clock.other_cs;
  r.fallback_cs = clock.fallback_cs;
  engine.think(r);
  return clock.deadline_ms > 0 ? now + clock.deadline_ms / 1000.0 : 0;
}

Request Game::request() const {
  Request r;
  r.position = current();
  if (!moves_.empty()) {
    r.parent = positions_[positions_.size() - 2];
    r.last = moves_.back();
  }
  return r;
}

void Game::play(Move m) {
  positions_.push_back(after(current(), m));
  moves_.push_back(m);
}

bool Game::undo() {
  if (moves_.empty()) return false;
  positions_.pop_back();
  moves_.pop_back();
  return true;
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> result;
  std::string w;
  while (in >> w) result.push_back(w);
  return result;
}

}  // namespace adapter
