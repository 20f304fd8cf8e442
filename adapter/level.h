// Strength levels, played outside the engines: a level hands the engine a
// share of its clock, and replaces a seeded share of its moves by the
// choice of a one-ply look of the adapter's own (material won, less the
// most the reply can take back, with seeded noise), which never allows a
// mate in one.  The levels and their ratings come from data/levels.json;
// the highest is the engine at full strength.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adapter/rules.h"
#include "adapter/thinking.h"

namespace adapter {

class Strength {
 public:
  explicit Strength(Kind kind) : kind_(kind), level_(level_count()) {}
  // The range of UCI_Elo: the lowest level's rating up to full strength's.
  int min_elo() const;
  int max_elo() const;
  // Levels are counted from 1; level_count() is full strength.
  static int level_count();
  // The rating of a level on the calibration's scale.
  int rating(int level) const;

  // UCI_LimitStrength and UCI_Elo: the level whose rating is nearest.
  void limit(bool on) { limited_ = on; }
  void set_elo(int elo);
  void set_level(int level);
  void set_seed(std::uint64_t seed) { seed_ = seed; }
  int level() const { return limited_ ? level_ : level_count(); }
  bool full() const { return level() == level_count(); }

  // The options that set it, as UCI's "option" lines and xboard's
  // "feature option" lines, and the reading of their commands' words
  // after "setoption name" / "option"; false for another option.
  std::vector<std::string> uci_options() const;
  bool set_uci_option(const std::string& name, const std::string& value);
  std::vector<std::string> xboard_features() const;
  bool set_xboard_option(const std::string& text);
  // "Full strength", or "Level 3 (1300)".
  std::string level_name(int level) const;

  // The clock handed to the engine for a search on a clock of cs.
  long clock(long cs) const;
  // The move to play in p when the engine chose m: m itself, or the
  // adapter's own choice on the level's share of positions.  The choice
  // depends only on the seed and the position, so a game replays alike.
  Move choose(const Position& p, Move m) const;

 private:
  Kind kind_;
  bool limited_ = false;
  int level_;
  std::uint64_t seed_ = 1;
};

// The adapter's own look: the move of p with the best material balance
// after the reply that takes back the most, each score raised by up to
// `noise` centipawns drawn from `random`; with `guard`, moves after which
// the opponent mates at once are left out while another move remains.
Move shallow_choice(const Position& p, int noise, bool guard, std::uint64_t random);

}  // namespace adapter
