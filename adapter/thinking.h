// The engines' thinking lines, read into numbers and a principal
// variation of legal moves.
#pragma once

#include <string>
#include <vector>

#include "adapter/rules.h"

namespace adapter {

enum class Kind { korvelan, braskovel };

struct Thought {
  int depth = 0;
  bool has_score = false;
  int score = 0;          // hundredths of a pawn, from the engine's side
  bool fail_high = false;  // korvelan's "!" line: a move being searched again
  long time_cs = -1;      // the engine's own time field, -1 when it has none
  long nodes = -1;        // -1 when the engine does not count them
  int move_number = 0;    // korvelan: the root move now searched, 1 ..
  int move_count = 0;     //   of this many
  std::vector<Move> pv;   // real moves from the searched position
  bool pv_mates = false;  // the engine's path ends in its mate marker
};

// Reads a thinking line of the engine.  `searched` is the position searched
// in real colours; mirrored tells that the engine sees it mirrored, so the
// squares of its path are mirrored back.  The path is kept as far as its
// moves are legal.  False when the line is no thinking line.
bool parse_thinking(Kind kind, const std::string& line, const Position& searched, bool mirrored, Thought* t);

// Plies to the mate a score announces, 0 when it announces none (both
// engines score a mate 10000 and more, with the plies still to go on top).
int mate_plies(const Thought& t);

}  // namespace adapter
