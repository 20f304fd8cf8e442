// How the front ends' time controls become the engines' clock.  The
// engines know only "time" (their remaining clock in hundredths): both
// spend about a fortieth of it on an average move (korvelan by its depth
// control, braskovel by its plan), but a single move may run to their
// guard at half of it.  So the clock handed to them sets the average, and
// the adapter itself cuts a move short at the most it may take: a tenth of
// the real clock plus the increment.
#pragma once

#include "adapter/thinking.h"

namespace adapter {

// A search's limits as the front end gives them (milliseconds; -1 or 0
// where not given).
struct Limits {
  long own_ms = -1, other_ms = -1;  // remaining clocks of the engine and its opponent
  long inc_ms = 0;
  int movestogo = 0;
  long movetime_ms = -1;
  int depth = 0;
  long nodes = 0;
  bool infinite = false;
  // The front end's own bound on every move, whatever its clock says (a
  // profile of a front end that gives up on a slow engine); 0: none.
  long most_ms = 0;
  // korvelan's pace in this game: its searches' time over their planned
  // averages (1: as planned; see ClockWatch).
  double pace = 1;
};

struct EngineClock {
  long clock_cs = 0;     // the "time" line
  long other_cs = 0;     // the "otim" line
  long deadline_ms = 0;  // the adapter cuts the search short then; 0: never
  // The clock of the fresh search that answers when the search is cut
  // short without a best move shown (korvelan, whose thinking names no
  // move): its guard stops it by the most the move may take.
  long fallback_cs = 1;
  long aim_ms = 0;  // the planned average move; 0 in an analysis
};

// The most one move may take, in milliseconds: a tenth of the clock plus
// the increment, within the clock less a reserve for the front end's lag;
// the increment alone on an empty clock; the move time of a fixed time a
// move; NO_CLOCK_MOVE_MS with no clock at all; never above most_ms.
// 0 for an analysis, which has no end.
long move_cap_ms(const Limits& limits);

// The clock that makes the engine spend what the limits allow, and the
// cut that bounds the move by move_cap_ms.
EngineClock engine_clock(Kind kind, const Limits& limits);

// With no clock (none given, or one that does not run): the most a move
// takes, well inside the watchdog of the front ends that send none (GNOME
// Chess gives up on an engine after 30 s).
constexpr long NO_CLOCK_MOVE_MS = 8000;

// Time a search to depth plies or of nodes nodes is given instead.
long depth_time_ms(int depth);
long nodes_time_ms(long nodes);

// Watches a game's clock and the engine's searches on it.  A front end
// that shows the engine the same time with no increment at a move after a
// search that took a while gives no real clock (GNOME Chess sends "go
// wtime 30000 btime 30000" on every move), and the move is bounded as with
// no clock.  The pace is the time the searches took over their plans:
// korvelan's depth control moves a ply at a time, each several times the
// last, so its moves settle anywhere from half to twice the plan, and its
// clock is scaled by the pace to bring them to it.
class ClockWatch {
 public:
  // At the start of a search with the engine's clock as given (-1: none)
  // and the increment, now in seconds; true when the clock is not real.
  bool frozen(long own_ms, long inc_ms, int movestogo, double now);
  // The search's planned average (0: none, an analysis).
  void planned(long aim_ms) { aim_ms_ = aim_ms; }
  // At the end of the search.
  void searched(double now);
  double pace() const;
  void reset() { *this = ClockWatch(); }

 private:
  long last_own_ms_ = -1;
  double started_ = 0, searched_for_ = 0;
  long aim_ms_ = 0;
  double spent_ms_ = 0, planned_ms_ = 0;  // over the searches that count
};

}  // namespace adapter
