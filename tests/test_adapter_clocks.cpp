// The adapter's clock mapping against the engines' own rules: for each
// time control of a table, the longest a move can take on the clock the
// engine is handed (its guard stops a move at half of the clock beyond
// the reserve; the adapter cuts it at the deadline, after which korvelan's
// fresh search runs to its own guard) stays within a tenth of the real
// clock plus the increment, and the engine's average move (a fortieth of
// its clock) is a fair share of what the move may take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "adapter/clocks.h"
#include "core/clock.h"

namespace {

using adapter::EngineClock;
using adapter::Kind;
using adapter::Limits;

// The longest a move takes on clock c.
long worst_ms(const EngineClock& c) {
  const long guard = std::max(c.clock_cs - GUARD_RESERVE, 0L) * 5;
  if (c.deadline_ms == 0) return guard;
  const long fallback = std::max(c.fallback_cs - GUARD_RESERVE, 0L) * 5;
  return std::min(guard, c.deadline_ms + fallback);
}

struct Case {
  const char* name;
  long own_ms, inc_ms;
  int movestogo;
  long movetime_ms;
  int depth;
  long most_ms;
  long bound_ms;  // what a move may take
};

constexpr long NONE = -1;
const Case kCases[] = {
    {"5+3, first move", 300000, 3000, 0, NONE, 0, 0, 33000},
    {"5+10 after Scid's first move", 271000, 10000, 0, NONE, 0, 0, 37100},
    {"1+1, first move", 60000, 1000, 0, NONE, 0, 0, 7000},
    {"1+1 with 2 s left", 2000, 1000, 0, NONE, 0, 0, 1200},
    {"1+1 with 0.3 s left", 300, 1000, 0, NONE, 0, 0, 250},
    {"5+0 with 1 s left", 1000, 0, 0, NONE, 0, 0, 100},
    {"40 moves in 5 min, first move", 300000, 0, 40, NONE, 0, 0, 30000},
    {"40 moves in 5 min, last of the session", 20000, 0, 1, NONE, 0, 0, 2000},
    {"empty clock, 3 s a move (Knights)", 0, 3000, 0, NONE, 0, 0, 3000},
    {"movetime 1000 (xboard st 1)", NONE, 0, 0, 1000, 0, 0, 1000},
    {"depth 1 (GNOME Chess easy)", NONE, 0, 0, NONE, 1, 0, 50},
    {"no clock", NONE, 0, 0, NONE, 0, 0, adapter::NO_CLOCK_MOVE_MS},
    {"GNOME Chess, 5 min", 300000, 0, 0, NONE, 0, adapter::NO_CLOCK_MOVE_MS, adapter::NO_CLOCK_MOVE_MS},
};

Limits limits_of(const Case& c) {
  Limits l;
  l.own_ms = c.own_ms;
  l.other_ms = c.own_ms;
  l.inc_ms = c.inc_ms;
  l.movestogo = c.movestogo;
  l.movetime_ms = c.movetime_ms;
  l.depth = c.depth;
  l.most_ms = c.most_ms;
  return l;
}

TEST(AdapterClocks, NoMoveTakesMoreThanItsBound) {
  std::printf("%-40s %-9s %9s %9s %9s %9s\n", "control", "engine", "bound ms", "time", "average", "worst ms");
  for (const Case& c : kCases) {
    const Limits l = limits_of(c);
    EXPECT_EQ(adapter::move_cap_ms(l), c.bound_ms) << c.name;
    for (Kind kind : {Kind::korvelan, Kind::braskovel}) {
      const EngineClock clock = adapter::engine_clock(kind, l);
      const long worst = worst_ms(clock), average = clock.clock_cs * 10 / 40;
      const char* engine = kind == Kind::korvelan ? "korvelan" : "braskovel";
      std::printf("%-40s %-9s %9ld %9ld %9ld %9ld\n", c.name, engine, c.bound_ms, clock.clock_cs, average, worst);
      EXPECT_LE(worst, c.bound_ms) << c.name << ", " << engine;
      // A fair share of the move is planned: at least a sixth of it, and
      // more than the guard's first reading on the shortest moves.
      if (c.bound_ms >= 1000) {
        EXPECT_GE(std::min(average, worst), c.bound_ms / 6) << c.name << ", " << engine;
      }
      EXPECT_GT(clock.clock_cs, GUARD_RESERVE) << c.name << ", " << engine;
    }
  }
}

TEST(AdapterClocks, AnAnalysisHasNoEnd) {
  Limits l;
  l.infinite = true;
  EXPECT_EQ(adapter::move_cap_ms(l), 0);
  EXPECT_EQ(adapter::engine_clock(Kind::braskovel, l).deadline_ms, 0);
}

// GNOME Chess's UCI side sends the same clock on every move.
TEST(AdapterClocks, AClockThatDoesNotFallIsNoClock) {
  adapter::ClockWatch watch;
  EXPECT_FALSE(watch.frozen(30000, 0, 0, 0.0));
  watch.searched(2.0);
  EXPECT_TRUE(watch.frozen(30000, 0, 0, 2.5));
  watch.searched(4.0);
  EXPECT_FALSE(watch.frozen(28000, 0, 0, 4.5)) << "a clock that fell is real";
  // A book move in a millisecond may leave a real clock as it was; an
  // increment or a session's moves explain a clock that stays.
  watch.searched(4.501);
  EXPECT_FALSE(watch.frozen(28000, 0, 0, 5.0));
  watch.searched(6.0);
  EXPECT_FALSE(watch.frozen(28000, 1000, 0, 6.5));
  watch.searched(8.0);
  EXPECT_FALSE(watch.frozen(28000, 0, 12, 8.5));
}

// korvelan's clock follows its pace in the game; the cut does not move.
TEST(AdapterClocks, KorvelansClockFollowsItsPace) {
  adapter::ClockWatch watch;
  EXPECT_EQ(watch.pace(), 1.0);
  for (double start : {0.0, 10.0}) {
    watch.frozen(300000, 10000, 0, start);
    watch.planned(2000);
    watch.searched(start + 1.0);  // half the plan
  }
  watch.frozen(300000, 10000, 0, 20.0);
  watch.planned(2000);
  watch.searched(20.01);  // a book move: no count
  watch.searched(30.0);   // no plan since: no count
  EXPECT_DOUBLE_EQ(watch.pace(), 0.5);
  Limits l;
  l.own_ms = 300000;
  l.inc_ms = 10000;
  const EngineClock planned = adapter::engine_clock(Kind::korvelan, l);
  l.pace = watch.pace();
  const EngineClock slow = adapter::engine_clock(Kind::korvelan, l);
  EXPECT_NEAR(static_cast<double>(slow.clock_cs), 2.0 * static_cast<double>(planned.clock_cs), 1.0);
  EXPECT_EQ(slow.deadline_ms, planned.deadline_ms);
  l.pace = 10;  // at most halved
  EXPECT_NEAR(static_cast<double>(adapter::engine_clock(Kind::korvelan, l).clock_cs), planned.clock_cs / 2.0, 1.0);
  EXPECT_EQ(adapter::engine_clock(Kind::braskovel, l).clock_cs, adapter::engine_clock(Kind::braskovel, Limits{l.own_ms, -1, l.inc_ms}).clock_cs)
      << "braskovel's plan holds";
}

}  // namespace
