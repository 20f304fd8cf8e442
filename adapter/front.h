// What both protocol sides share: the line to the front end, the game the
// front end has set up (a start position and the moves since), and the
// interface the main loop drives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "adapter/clocks.h"
#include "adapter/engine.h"
#include "adapter/level.h"
#include "adapter/rules.h"

namespace adapter {

// Writes one line to the front end and logs it (see output.h).
void say(const std::string& line);

// The names the engine goes by towards the front end.
std::string engine_name(Kind kind);
constexpr const char* ENGINE_AUTHOR = "the korvelan-braskovel developers";

// A game as the front end sees it: a start position and the legal moves
// played since; positions along it for take-backs.
class Game {
 public:
  Game() { reset(initial_position()); }
  void reset(const Position& start);
  const Position& current() const { return positions_.back(); }
  // The request for a search on the current position, with its parent when
  // there is one.
  Request request() const;
  void play(Move m);
  // Takes back one move; false when there is none.
  bool undo();
  int plies() const { return static_cast<int>(moves_.size()); }

 private:
  std::vector<Position> positions_;
  std::vector<Move> moves_;
};

// Starts the engine's search of the game's current position on the clock
// the limits make for it, begun at `now` (seconds since start), the share
// of it that the strength level gives, korvelan's scaled by its pace in the
// game (the watch is told the search's plan); returns when the adapter must
// cut it short, or 0 for never.  Whatever the limits, a search that has not
// answered by its watchdog_ms is taken as frozen.
double start_search(Engine& engine, const Game& game, Limits limits, double now, const Strength& strength,
                    ClockWatch& watch);

// When a search on this clock must have answered, in milliseconds from its
// start: the adapter's cut, or else the engine's own latest stop but never
// later than the real clock and its increment; plus a margin.  0 for an
// analysis, which has no end.
long watchdog_ms(const EngineClock& clock, const Limits& limits);

// Starts search `round` (0, 1, ...) of an analysis of the game's current
// position, each on a larger clock than the one before so that the depth
// rises; false when there is no further round.
bool start_analysis(Engine& engine, const Game& game, int round);

// The last thinking line of a search that korvelan ended with move m: its
// last score and depth, m as the path.  korvelan's lines name no move, and
// front ends record the score and line that come before the move.
// nullopt when the search showed no score (a book move, a single legal
// move).
std::optional<Thought> final_thought(const Engine& engine, const std::optional<Thought>& last, Move m);

// One protocol side: fed the front end's lines, told of the time.
class Front {
 public:
  virtual ~Front() = default;
  virtual void line(const std::string& text) = 0;
  // A line that is no command (control bytes, too long): the reason.
  virtual void invalid(const std::string& why) = 0;
  // Called when the deadline() has passed.
  virtual void timer() {}
  // Seconds since start when timer() is due, or a negative value.
  virtual double deadline() const { return -1; }
  virtual bool finished() const = 0;
};

// Splits a line into words at blanks and tabs.
std::vector<std::string> words(const std::string& text);

}  // namespace adapter
