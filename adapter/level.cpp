#include "adapter/level.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "adapter/levels_table.h"
#include "adapter/numbers.h"

namespace adapter {

namespace {

constexpr int LEVELS = static_cast<int>(std::size(LEVEL_ROWS));
static_assert(LEVELS >= 2, "data/levels.json needs levels below full strength");

const LevelRow& row(int level) { return LEVEL_ROWS[level - 1]; }

// One step of splitmix64: a well-mixed 64-bit value from any 64-bit value.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// FNV-1a over the board, the castling and en-passant bytes, the side to
// move and the move number: the same position of a game hashes alike.
std::uint64_t position_key(const Position& p) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  auto add = [&h](int byte) { h = (h ^ static_cast<unsigned char>(byte)) * 0x100000001b3ULL; };
  for (s8 square : p.pl) add(square);
  for (s8 b : p.wyj) add(b);
  add(p.white);
  add(p.fullmove & 0xff);
  add(p.fullmove >> 8);
  return h;
}

// Centipawns of the piece codes' kinds: king, pawn, knight, bishop, rook,
// queen (code & 7 is 0 .. 5 for both colours).
constexpr int KIND_VALUE[8] = {0, 100, 300, 300, 500, 900, 0, 0};
int value_of(s8 code) { return code == EMPTY || code == BORDER ? 0 : KIND_VALUE[code & 7]; }

// Material the move takes: the piece on its target, or the pawn taken en
// passant, plus what a promotion adds.
int material_taken(const Position& p, Move m) {
  const s8 mover = p.pl[m.from];
  int taken = value_of(p.pl[m.to]);
  const bool pawn = (mover & 7) == 1;
  if (pawn && taken == 0 && file_of(m.from) != file_of(m.to)) taken = KIND_VALUE[1];
  constexpr struct { char letter; int value; } PROMOTED[] = {{'q', 900}, {'r', 500}, {'b', 300}, {'n', 300}};
  for (const auto& pr : PROMOTED)
    if (m.promotion == pr.letter) taken += pr.value - KIND_VALUE[1];
  return taken;
}

bool can_take_on(const Position& p, s8 square) {
  for (Move m : legal_moves(p))
    if (m.to == square) return true;
  return false;
}

constexpr int MATE_SCORE = 100000;

// Material won by m, less the most the best reply then takes back (a
// capture of a piece that can be taken in turn counts its exchange only);
// *allows_mate tells whether some reply mates.
int look(const Position& p, Move m, bool* allows_mate) {
  *allows_mate = false;
  const Position q = after(p, m);
  const std::vector<Move> replies = legal_moves(q);
  if (replies.empty()) return in_check(q) ? MATE_SCORE : 0;
  int worst = 0;
  for (Move r : replies) {
    const Position answered = after(q, r);
    if (in_check(answered) && legal_moves(answered).empty()) *allows_mate = true;
    int loss = material_taken(q, r);
    if (loss > worst && can_take_on(answered, r.to)) loss -= value_of(q.pl[r.from]);
    if (loss > worst) worst = loss;
  }
  return material_taken(p, m) - worst;
}

}  // namespace

Move shallow_choice(const Position& p, int noise, bool guard, std::uint64_t random) {
  const std::vector<Move> moves = legal_moves(p);
  Move best = moves.empty() ? Move{} : moves.front();
  long best_score = 0;
  bool best_safe = false;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    bool allows_mate = false;
    const int score = look(p, moves[i], &allows_mate);
    const bool safe = !(guard && allows_mate);
    const long noisy = score + (noise > 0 ? static_cast<long>(mix(random + i) % static_cast<std::uint64_t>(noise + 1)) : 0);
    // A safe move beats any unsafe one; among equals the higher score.
    if (i == 0 || (safe && !best_safe) || (safe == best_safe && noisy > best_score)) {
      best = moves[i];
      best_score = noisy;
      best_safe = safe;
    }
  }
  return best;
}

int Strength::level_count() { return LEVELS; }
int Strength::rating(int level) const { return row(level).rating[kind_ == Kind::korvelan ? 0 : 1]; }
int Strength::min_elo() const { return rating(1); }
int Strength::max_elo() const { return rating(LEVELS); }

void Strength::set_level(int level) { level_ = level < 1 ? 1 : level > LEVELS ? LEVELS : level; }

void Strength::set_elo(int elo) {
  int nearest = 1;
  for (int l = 2; l <= LEVELS; ++l)
    if (std::abs(rating(l) - elo) < std::abs(rating(nearest) - elo)) nearest = l;
  level_ = nearest;
}

constexpr long SEED_MAX = 2147483647;

// A whole decimal number within [lo, hi]; false for anything else.
bool read_bounded(const std::string& text, long lo, long hi, long* value) {
  return read_integer(text, value) && *value >= lo && *value <= hi;
}

std::vector<std::string> Strength::uci_options() const {
  const std::string top = std::to_string(max_elo());
  return {"option name UCI_LimitStrength type check default false",
          "option name UCI_Elo type spin default " + top + " min " + std::to_string(min_elo()) + " max " + top,
          "option name Seed type spin default 1 min 0 max " + std::to_string(SEED_MAX)};
}

bool Strength::set_uci_option(const std::string& name, const std::string& value) {
  long v;
  if (name == "UCI_LimitStrength") {
    if (value == "true" || value == "false") limit(value == "true");
  } else if (name == "UCI_Elo") {
    // Out of range is held to the range, as front ends' spin boxes do.
    if (read_bounded(value, -SEED_MAX, SEED_MAX, &v)) set_elo(static_cast<int>(v));
  } else if (name == "Seed") {
    if (read_bounded(value, 0, SEED_MAX, &v)) set_seed(static_cast<std::uint64_t>(v));
  } else {
    return false;
  }
  return true;
}

std::string Strength::level_name(int level) const {
  if (level == LEVELS) return "Full strength";
  return "Level " + std::to_string(level) + " (" + std::to_string(rating(level)) + ")";
}

std::vector<std::string> Strength::xboard_features() const {
  std::string combo;
  for (int l = LEVELS; l >= 1; --l) combo += (l == LEVELS ? "*" : " /// ") + level_name(l);
  return {"feature option=\"Strength -combo " + combo + "\"",
          "feature option=\"Seed -spin 1 0 " + std::to_string(SEED_MAX) + "\""};
}

bool Strength::set_xboard_option(const std::string& text) {
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  const std::string name = text.substr(0, eq), value = text.substr(eq + 1);
  if (name == "Strength") {
    for (int l = 1; l <= LEVELS; ++l)
      if (value == level_name(l)) {
        limit(l < LEVELS);
        set_level(l);
      }
    return true;
  }
  long v;
  if (name == "Seed") {
    if (read_bounded(value, 0, SEED_MAX, &v)) set_seed(static_cast<std::uint64_t>(v));
    return true;
  }
  return false;
}

long Strength::clock(long cs) const {
  if (full()) return cs;
  const long share = std::lround(static_cast<double>(cs) * row(level()).time);
  return share < 1 ? 1 : share;
}

Move Strength::choose(const Position& p, Move m) const {
  if (full()) return m;
  const LevelRow& r = row(level());
  const std::uint64_t random = mix(seed_ ^ mix(position_key(p)));
  const double draw = static_cast<double>(random >> 11) / 9007199254740992.0;  // [0, 1)
  if (draw >= r.replace) return m;
  return shallow_choice(p, r.noise, r.guard, mix(random));
}

}  // namespace adapter
