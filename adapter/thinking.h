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
  bool pv_mates = false;  // the path ends in mate, by the adapter's rules
};

// Reads a thinking line of the engine.  `searched` is the position searched
// in real colours; mirrored tells that the engine sees it mirrored, so the
// squares of its path are mirrored back.  The path is kept as far as its
// moves are legal.  False when the line is no thinking line.
bool parse_thinking(Kind kind, const std::string& line, const Position& searched, bool mirrored, Thought* t);

// Whether the moves of pv, played from p, end in checkmate.
bool ends_in_mate(Position p, const std::vector<Move>& pv);

// The mate a thought announces, in moves: positive when the side searched
// mates, negative when it is mated, 0 when it announces none.  A path that
// ends in mate gives the distance exactly; a mate score without one is the
// engines' own estimate (both score a mate 10000 and more, with plies on
// top that stand for the depth still to go, not for the distance), and is
// never shown nearer than the end of the path.
int mate_moves(const Thought& t);

}  // namespace adapter
