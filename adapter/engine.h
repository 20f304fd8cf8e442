// Drives one engine process for the front ends: keeps track of the game
// the engine has on its board, brings it to each position it is asked to
// think on (a continuation by one move when it can, otherwise the position
// file and "new", mirrored when Black is to move), reads its thinking and
// its move, and stops it at once when asked, restarting the process when
// the engine cannot listen.  Whatever befalls the process (killed, frozen,
// unable to start), every search ends in on_move, on_no_move or on_failure.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "adapter/child.h"
#include "adapter/rules.h"
#include "adapter/thinking.h"

namespace adapter {

// What a search is asked for.
struct Request {
  Position position;             // to move: the engine
  std::optional<Position> parent;  // the position before the last move, when known
  Move last{};                   // the move from parent to position
  long clock_cs = 0;             // the engine's clock for the "time" line
  long other_cs = 0;             // the opponent's, for "otim"
  // The clock of the fresh search that answers when this one is cut short
  // at its deadline with no best move shown.
  long fallback_cs = 1;
  bool analysis = false;         // set up where the engine's book has no move
  // Milliseconds after the start by which the engine must have answered,
  // else it is taken as frozen and hurried (0: no limit, as in analysis).
  long watchdog_ms = 0;
};

class Engine {
 public:
  Engine(Kind kind, const std::string& binary);
  Kind kind() const { return kind_; }
  // Starts the engine process; false when it cannot start (then reported
  // once, and tried again later a few times).
  bool start();
  // Starts a search; a search still running is dropped first.
  void think(const Request& r);
  bool searching() const { return searching_; }
  const Request& request() const { return request_; }
  // The best move the engine has shown in its thinking so far, if any.
  std::optional<Move> best_so_far() const;
  // Ends the running search now: the best move shown so far is reported
  // through on_move at once, and the process is restarted; without one, a
  // fresh process plays the position on a clock of zero.
  void hurry() { hurry(HURRY_CLOCK); }
  // The same at the search's deadline: without a best move, the fresh
  // process searches on the request's fallback clock.
  void cut_short() { hurry(request_.fallback_cs); }
  // Drops the running search without a result (restarting the process).
  void drop();
  // Ends the engine within a second.
  void quit() { child_.stop(); }
  int output_fd() const { return child_.output_fd(); }
  // Reads the engine's output and reports its lines; an engine that ended
  // is started again, the search it held resumed.
  void on_output();
  // Seconds since start when timer() is due (a frozen search, a restart
  // after a failed start), or a negative value.
  double deadline() const;
  void timer();
  // Whether the engine was given up: it could not be started.
  bool broken() const { return broken_; }

  std::function<void(const Thought&)> on_thought;
  std::function<void(Move)> on_move;
  // The engine found no move (mate or stalemate on its board).
  std::function<void()> on_no_move;
  // The search cannot be done: the reason for the front end.
  std::function<void(const std::string&)> on_failure;
  // The engine cannot be started and is given up: said once.
  std::function<void(const std::string&)> on_broken;

 private:
  // The clock of a search that must end at once: within the engines'
  // reserve, so that their guard stops it at its first reading (a clock of
  // zero would switch the guard off).
  static constexpr long HURRY_CLOCK = 1;
  void hurry(long fallback_cs);
  void restart();
  void start_failed(const std::string& why);
  void ended();
  void resume();
  void fail(const std::string& why);
  // A search that ends now: its best move so far to on_move, or without
  // one a failure for why.
  void answer_or_fail(const std::optional<Move>& best, const std::string& why);
  void begin(const Request& r);
  // False when the position file cannot be written (the search has failed).
  bool new_game(const Request& r);
  // The running search goes on in a fresh process (now, or once one
  // starts), unless it has lost too many: then it ends with its best move
  // so far, or fails for why.
  void relaunch(const std::string& why);
  bool continue_game(const Request& r);
  void handle_line(const std::string& line);
  void send_clock(const Request& r);
  void engine_move(const std::string& text);

  Kind kind_;
  Child child_;
  // The engine's game: its board (engine colours) after the last move it
  // was sent or made, whether the real game is mirrored onto it, and the
  // colour the engine plays there.
  bool in_game_ = false;
  Position board_;
  bool mirrored_ = false;
  bool engine_white_ = true;

  bool searching_ = false;
  Request request_;
  Thought last_thought_;
  bool has_thought_ = false;
  int retries_ = 0;
  int generation_ = 0;  // counts the restarts of the process
  double started_ = 0;  // seconds since start when the search began
  double watchdog_ = -1;  // when the search is taken as frozen, or negative
  bool hurried_ = false;  // the search was cut short: no second chance
  int lost_ = 0;        // engine processes the running search has lost
  // Starting: processes in a row that did not start, when the next start
  // is due (negative: none is), and the engine given up.
  int failed_starts_ = 0;
  double start_at_ = -1;
  bool broken_ = false;
  std::string broken_why_;
};

}  // namespace adapter
