#include "adapter/front.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "adapter/log.h"
#include "adapter/output.h"
#include "core/clock.h"
#include "core/protocol.h"

namespace adapter {

void say(const std::string& line) {
  log_line(">gui", line);
  queue_output(line + "\n");
}

std::string engine_name(Kind kind) { return kind == Kind::korvelan ? "korvelan" : "braskovel"; }

void Game::reset(const Position& start) {
  positions_.assign(1, start);
  moves_.clear();
}

namespace {

// Past the latest stop the engine's rules allow: its start and a loaded
// machine's delays.
constexpr long WATCHDOG_MARGIN_MS = 500;

}  // namespace

long watchdog_ms(const EngineClock& c, const Limits& l) {
  if (l.infinite || c.clock_cs >= TIME_MOST) return 0;
  // The guard of both engines stops a search at half the clock beyond its reserve.
  if (c.deadline_ms > 0) return c.deadline_ms + WATCHDOG_MARGIN_MS;  // the adapter's own cut comes first
  long limit = std::max(c.clock_cs - GUARD_RESERVE, 0L) * 5;
  if (l.own_ms >= 0) limit = std::min(limit, l.own_ms + std::max(l.inc_ms, 0L));
  return limit + WATCHDOG_MARGIN_MS;
}

double start_search(Engine& engine, const Game& game, Limits limits, double now, const Strength& strength,
                    ClockWatch& watch) {
  limits.pace = watch.pace();
  const EngineClock clock = engine_clock(engine.kind(), limits);
  watch.planned(clock.aim_ms);
  Request r = game.request();
  r.clock_cs = strength.clock(clock.clock_cs);
  r.other_cs = clock.other_cs;
  r.watchdog_ms = watchdog_ms(clock, limits);
  r.fallback_cs = clock.fallback_cs;
  engine.think(r);
  return clock.deadline_ms > 0 ? now + clock.deadline_ms / 1000.0 : 0;
}

namespace {

// korvelan searches one depth per move, which a game's first move takes
// from the clock: 7 plies up to 120 s, 8 up to 600 s, 9 beyond.  An
// analysis searches on these clocks in turn (each a fresh game, as only
// its first move is searched at a depth the clock sets); braskovel
// deepens by itself and is asked once.
constexpr long KORVELAN_ANALYSIS_CS[] = {12000, 60000, TIME_MOST};
constexpr long BRASKOVEL_ANALYSIS_CS[] = {TIME_MOST};

}  // namespace

bool start_analysis(Engine& engine, const Game& game, int round) {
  const bool korvelan = engine.kind() == Kind::korvelan;
  const int rounds = korvelan ? std::size(KORVELAN_ANALYSIS_CS) : std::size(BRASKOVEL_ANALYSIS_CS);
  if (round >= rounds) return false;
  Request r = game.request();
  r.clock_cs = r.other_cs = korvelan ? KORVELAN_ANALYSIS_CS[round] : BRASKOVEL_ANALYSIS_CS[round];
  r.analysis = true;
  engine.think(r);
  return true;
}

std::optional<Thought> final_thought(const Engine& engine, const std::optional<Thought>& last, Move m) {
  if (engine.kind() != Kind::korvelan || !last) return std::nullopt;
  Thought t = *last;
  t.fail_high = false;
  t.pv = {m};
  t.pv_mates = ends_in_mate(engine.request().position, t.pv);
  return t;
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
