#include "adapter/thinking.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace adapter {

namespace {

// Engine scores from this size on are mates; 10000 and above are the
// engines' king-capture and mate scores, 9000 is where the search of
// engine B stops deepening.
constexpr int MATE_SCORE = 9000;
constexpr int KING_SCORE = 10000;
// korvelan prints its window's far end before the first root move has a
// score.
constexpr int NO_SCORE_YET = 12000;

// The squares of a move path text in order: each move is written as a
// piece letter (none for a pawn), the from-square, ':' before a taken
// piece, the target, a promotion letter, then '+' or a blank.
std::vector<Move> path_moves(const char* text) {
  std::vector<Move> moves;
  s8 squares[2];
  int have = 0;
  for (const char* c = text; *c; ++c) {
    if (!is_square_text(c[0], c[1])) {
      if (have == 1 && *c != ':') have = 0;  // a square not followed by a target: no move
      continue;
    }
    squares[have++] = square_of_text(c[0], c[1]);
    ++c;
    if (have == 2) {
      moves.push_back({squares[0], squares[1], 0});
      have = 0;
    }
  }
  return moves;
}

// Keeps the moves of path (engine colours) as far as they are legal from
// searched (real colours).
std::vector<Move> legal_prefix(const std::vector<Move>& path, Position p, bool mirrored) {
  std::vector<Move> pv;
  for (Move m : path) {
    if (mirrored) m = mirrored_move(m);
    bool found = false;
    for (Move legal : legal_moves(p))
      if (legal.from == m.from && legal.to == m.to && (legal.promotion == 0 || legal.promotion == 'q')) {
        m = legal;
        found = true;
        break;
      }
    if (!found) break;
    pv.push_back(m);
    p = after(p, m);
  }
  return pv;
}

bool parse_braskovel(const std::string& line, const Position& searched, bool mirrored, Thought* t) {
  int depth, score, index, used = 0;
  unsigned long time_cs, nodes;
  if (std::sscanf(line.c_str(), "%d %d %lu %lu %d %n", &depth, &score, &time_cs, &nodes, &index, &used) < 5)
    return false;
  const char* rest = line.c_str() + used;
  if (*rest == 'x') ++rest;  // the mark of a full pass
  t->depth = depth;
  t->has_score = true;
  t->score = score;
  t->time_cs = static_cast<long>(time_cs);
  t->nodes = static_cast<long>(nodes);
  t->pv = legal_prefix(path_moves(rest), searched, mirrored);
  t->pv_mates = ends_in_mate(searched, t->pv);
  return true;
}

bool parse_korvelan(const std::string& line, Thought* t) {
  int depth, score, number, count;
  if (std::sscanf(line.c_str(), "%d %d 1 1 (%d/%d)", &depth, &score, &number, &count) != 4) return false;
  if (line.find("KORVELAN") == std::string::npos) return false;
  t->depth = depth;
  t->has_score = std::abs(score) < NO_SCORE_YET;
  t->score = score;
  t->fail_high = line.find("!KORVELAN") != std::string::npos;
  t->move_number = number;
  t->move_count = count;
  return true;
}

}  // namespace

bool parse_thinking(Kind kind, const std::string& line, const Position& searched, bool mirrored, Thought* t) {
  *t = Thought{};
  return kind == Kind::braskovel ? parse_braskovel(line, searched, mirrored, t) : parse_korvelan(line, t);
}

bool ends_in_mate(Position p, const std::vector<Move>& pv) {
  for (Move m : pv) p = after(p, m);
  return !pv.empty() && in_check(p) && legal_moves(p).empty();
}

int mate_moves(const Thought& t) {
  const int length = static_cast<int>(t.pv.size());
  // An odd path ends with the searching side's move: it mates.
  if (t.pv_mates) return length % 2 == 1 ? (length + 1) / 2 : -length / 2;
  if (!t.has_score || std::abs(t.score) < MATE_SCORE) return 0;
  const bool mates = t.score > 0;
  int plies = std::max(t.depth - (std::abs(t.score) - KING_SCORE), length + 1);
  // The winner makes the last move: odd plies for a mate, even against.
  if ((plies % 2 == 1) != mates) ++plies;
  return mates ? (plies + 1) / 2 : -plies / 2;
}

}  // namespace adapter
