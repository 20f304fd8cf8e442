// Shape rules of engine A's piece-square tables: border zeros, bounds,
// empty pawn ranks, the mirror rule of every colour pair, the top-to-bottom
// symmetry of the shared tables with the queen table's known exception, and
// every value the table descriptions fix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tables_a.h"

using namespace korvelan;

namespace {

struct Table {
  const char* name;
  const s8* v;
  int lo, hi;  // bounds of the playing squares
  bool pawn;   // ranks 1 and 8 must be 0
};

const std::vector<Table>& all_tables() {
  static const std::vector<Table> t = {
      {"KBDEB", KBDEB, -60, 4, false},   {"KCDEB", KCDEB, -60, 4, false},
      {"BPDEB", BPDEB, -15, 15, true},   {"CPDEB", CPDEB, -15, 15, true},
      {"SDEB", SDEB, -8, 6, false},      {"GBDEB", GBDEB, -5, 4, false},
      {"GCDEB", GCDEB, -5, 4, false},    {"WBDEB", WBDEB, -5, 3, false},
      {"WCDEB", WCDEB, -5, 3, false},    {"HBDEB", HBDEB, -5, 5, false},
      {"HCDEB", HCDEB, -5, 5, false},    {"KBSROD", KBSROD, -50, 1, false},
      {"KCSROD", KCSROD, -50, 1, false}, {"PBSROD", PBSROD, -10, 30, true},
      {"PCSROD", PCSROD, -10, 30, true}, {"SSROD", SSROD, -8, 7, false},
      {"GSROD", GSROD, -6, 6, false},    {"WBSROD", WBSROD, -4, 7, false},
      {"WCSROD", WCSROD, -4, 7, false},  {"HBSROD", HBSROD, -6, 6, false},
      {"HCSROD", HCSROD, -6, 6, false},  {"KKONC", KKONC, -8, 8, false},
      {"PBKONC", PBKONC, -3, 40, true},  {"PCKONC", PCKONC, -3, 40, true},
      {"HKONC", HKONC, -5, 5, false},    {"WKONC", WKONC, -5, 3, false},
  };
  return t;
}

bool is_border(int s) { return s / 10 == 0 || s / 10 == 9 || s % 10 == 0 || s % 10 == 9; }

int sq(const char* name) { return 10 * (name[1] - '0') + (name[0] - 'a' + 1); }

// Square of the same file on the rank counted from the other side.
int flip(int s) { return 10 * (9 - s / 10) + s % 10; }

}  // namespace

TEST(TablesA, BorderZerosBoundsAndEmptyPawnRanks) {
  for (const Table& t : all_tables()) {
    for (int s = 0; s < 100; ++s) {
      SCOPED_TRACE(std::string(t.name) + " square " + std::to_string(s));
      if (is_border(s)) {
        EXPECT_EQ(t.v[s], 0);
        continue;
      }
      EXPECT_GE(t.v[s], t.lo);
      EXPECT_LE(t.v[s], t.hi);
      if (t.pawn && (s / 10 == 1 || s / 10 == 8)) {
        EXPECT_EQ(t.v[s], 0);
      }
    }
  }
}

TEST(TablesA, BlackTwinsAreWhiteTablesUpsideDown) {
  const struct {
    const char* name;
    const s8* white;
    const s8* black;
  } pairs[] = {
      {"K DEB", KBDEB, KCDEB},   {"P DEB", BPDEB, CPDEB},   {"G DEB", GBDEB, GCDEB},
      {"W DEB", WBDEB, WCDEB},   {"H DEB", HBDEB, HCDEB},   {"K SROD", KBSROD, KCSROD},
      {"P SROD", PBSROD, PCSROD}, {"W SROD", WBSROD, WCSROD}, {"H SROD", HBSROD, HCSROD},
      {"P KONC", PBKONC, PCKONC},
  };
  for (const auto& p : pairs)
    for (int s = 0; s < 100; ++s) {
      SCOPED_TRACE(std::string(p.name) + " square " + std::to_string(s));
      EXPECT_EQ(p.black[flip(s)], p.white[s]);
    }
  // The examples the pawn tables are known by.
  EXPECT_EQ(CPDEB[75], -15);
  EXPECT_EQ(BPDEB[25], -15);
  EXPECT_EQ(CPDEB[65], -8);
  EXPECT_EQ(BPDEB[35], -8);
}

TEST(TablesA, SharedTablesAreSymmetricTopToBottomExceptTheQueenOnG1) {
  const struct {
    const char* name;
    const s8* v;
  } shared[] = {{"SDEB", SDEB}, {"SSROD", SSROD}, {"GSROD", GSROD},
                {"KKONC", KKONC}, {"HKONC", HKONC}, {"WKONC", WKONC}};
  for (const auto& t : shared)
    for (int s = 11; s <= 88; ++s) {
      if (is_border(s) || (t.v == HKONC && s % 10 == 7 && (s / 10 == 1 || s / 10 == 8))) continue;
      SCOPED_TRACE(std::string(t.name) + " square " + std::to_string(s));
      EXPECT_EQ(t.v[s], t.v[flip(s)]);
    }
  EXPECT_EQ(HKONC[sq("g1")], -2);
  EXPECT_EQ(HKONC[sq("g8")], -4);
  EXPECT_EQ(HKONC[sq("b1")], -4);
}

// The six fully fixed tables, rank 8 first, checked square by square: this
// catches a flipped or shifted board as well as a wrong number.
TEST(TablesA, FullyFixedTablesHoldTheirValues) {
  const struct {
    const char* name;
    const s8* v;
    int ranks[8][8];  // rank 8 first, files a..h
  } fixed[] = {
      {"KBDEB", KBDEB,
       {{-60, -60, -60, -60, -60, -60, -60, -60}, {-50, -50, -50, -50, -50, -50, -50, -50},
        {-40, -40, -40, -40, -40, -40, -40, -40}, {-30, -30, -30, -30, -30, -30, -30, -30},
        {-20, -20, -20, -20, -20, -20, -20, -20}, {-8, -15, -15, -15, -15, -15, -15, -8},
        {-3, -4, -3, -7, -7, -3, -4, -3}, {2, 3, 3, -5, 0, -5, 4, 2}}},
      {"BPDEB", BPDEB,
       {{0, 0, 0, 0, 0, 0, 0, 0}, {10, 10, 10, 15, 15, 10, 10, 10}, {5, 5, 5, 8, 8, 5, 5, 5},
        {2, 2, 3, 6, 6, 3, 2, 2}, {0, 0, 1, 3, 3, 1, 0, 0}, {-2, -2, -7, -8, -8, 0, 0, 0},
        {-4, -4, -10, -14, -15, 2, 2, 2}, {0, 0, 0, 0, 0, 0, 0, 0}}},
      {"SDEB", SDEB,
       {{-8, -7, -6, -6, -6, -6, -7, -8}, {-5, 0, 0, 0, 0, 0, 0, -5}, {-3, 0, 4, 4, 4, 4, 0, -3},
        {-1, 0, 4, 6, 6, 4, 0, -1}, {-1, 0, 4, 6, 6, 4, 0, -1}, {-3, 0, 4, 4, 4, 4, 0, -3},
        {-5, 0, 0, 0, 0, 0, 0, -5}, {-8, -7, -6, -6, -6, -6, -7, -8}}},
      {"PBSROD", PBSROD,
       {{0, 0, 0, 0, 0, 0, 0, 0}, {30, 30, 30, 30, 30, 30, 30, 30}, {12, 12, 12, 15, 15, 12, 12, 12},
        {6, 6, 8, 12, 12, 8, 6, 6}, {2, 2, 2, 4, 4, 2, 2, 2}, {0, 0, -2, -2, -2, 0, 0, 0},
        {-2, -2, -6, -10, -10, -2, -2, -2}, {0, 0, 0, 0, 0, 0, 0, 0}}},
      {"KKONC", KKONC,
       {{-8, -6, -4, -3, -3, -4, -6, -8}, {-5, -1, 0, 0, 0, 0, -1, -5}, {-3, 0, 6, 6, 6, 6, 0, -3},
        {-3, 0, 6, 8, 8, 6, 0, -3}, {-3, 0, 6, 8, 8, 6, 0, -3}, {-3, 0, 6, 6, 6, 6, 0, -3},
        {-5, -1, 0, 0, 0, 0, -1, -5}, {-8, -6, -4, -3, -3, -4, -6, -8}}},
      {"PBKONC", PBKONC,
       {{0, 0, 0, 0, 0, 0, 0, 0}, {40, 40, 40, 40, 40, 40, 40, 40}, {25, 25, 25, 25, 25, 25, 25, 25},
        {12, 12, 12, 15, 15, 12, 12, 12}, {6, 6, 6, 8, 8, 6, 6, 6}, {3, 3, 3, 5, 5, 3, 3, 3},
        {1, 1, -1, -3, -3, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}}},
  };
  for (const auto& t : fixed)
    for (int row = 0; row < 8; ++row)
      for (int f = 1; f <= 8; ++f) {
        const int s = 10 * (8 - row) + f;
        SCOPED_TRACE(std::string(t.name) + " square " + std::to_string(s));
        EXPECT_EQ(t.v[s], t.ranks[row][f - 1]);
      }
}

namespace {

// Squares named by their text, for the value lists below.
std::vector<int> squares(std::initializer_list<const char*> names) {
  std::vector<int> out;
  for (const char* n : names) out.push_back(sq(n));
  return out;
}
std::vector<int> rank_squares(int rank) {
  std::vector<int> out;
  for (int f = 1; f <= 8; ++f) out.push_back(10 * rank + f);
  return out;
}
std::vector<int> block(int file_lo, int file_hi, int rank_lo, int rank_hi) {
  std::vector<int> out;
  for (int r = rank_lo; r <= rank_hi; ++r)
    for (int f = file_lo; f <= file_hi; ++f) out.push_back(10 * r + f);
  return out;
}
const std::vector<int> MIDDLE4 = {44, 45, 54, 55};
const std::vector<int> CORNERS = {11, 18, 81, 88};

bool contains(const std::vector<int>& v, int s) {
  for (int x : v)
    if (x == s) return true;
  return false;
}

// Rim squares that are not corners.
std::vector<int> edges() {
  std::vector<int> out;
  for (int s = 11; s <= 88; ++s)
    if (!is_border(s) && (s / 10 == 1 || s / 10 == 8 || s % 10 == 1 || s % 10 == 8) && !contains(CORNERS, s))
      out.push_back(s);
  return out;
}

struct Rule {
  const char* what;
  const s8* table;
  std::vector<int> where;
  int lo, hi;  // every listed square lies in lo .. hi (lo == hi: exact value)
};

}  // namespace

// Every value, range and shape the descriptions of the other tables state.
TEST(TablesA, DescribedTablesHonourTheirStatedValues) {
  std::vector<Rule> rules = {
      // bishop, opening
      {"GBDEB back ranks a b g h", GBDEB, squares({"a1", "b1", "g1", "h1", "a8", "b8", "g8", "h8"}), -5, -5},
      {"GBDEB back ranks c..f", GBDEB, squares({"c1", "d1", "e1", "f1", "c8", "d8", "e8", "f8"}), -4, -4},
      {"GBDEB rim files", GBDEB, [] { auto a = block(1, 1, 2, 7), h = block(8, 8, 2, 7); a.insert(a.end(), h.begin(), h.end()); return a; }(), -3, -1},
      {"GBDEB centre", GBDEB, squares({"c4", "d4", "e4", "f4", "d5", "e5"}), 4, 4},
      {"GBDEB b2 g2", GBDEB, squares({"b2", "g2"}), 2, 2},
      {"GBDEB b3 g3", GBDEB, squares({"b3", "g3"}), 3, 3},
      // rook, opening
      {"WBDEB rank 8", WBDEB, rank_squares(8), 3, 3},
      {"WBDEB rank 7", WBDEB, rank_squares(7), 2, 2},
      {"WBDEB d1 e1", WBDEB, squares({"d1", "e1"}), 3, 3},
      {"WBDEB d2 e2", WBDEB, squares({"d2", "e2"}), 2, 2},
      {"WBDEB rim files", WBDEB, squares({"a1", "a3", "a4", "a5", "a6", "h1", "h3", "h4", "h5", "h6"}), -3, -3},
      {"WBDEB a2 h2", WBDEB, squares({"a2", "h2"}), -5, -5},
      {"WBDEB b1 g1", WBDEB, squares({"b1", "g1"}), -2, -2},
      {"WBDEB b2 g2", WBDEB, squares({"b2", "g2"}), -3, -3},
      {"WBDEB the rest", WBDEB, [] { auto v = block(2, 7, 3, 6); for (const char* n : {"c1", "f1", "c2", "f2"}) v.push_back(sq(n)); return v; }(), 0, 0},
      // queen, opening
      {"HBDEB rank 8", HBDEB, rank_squares(8), 5, 5},
      {"HBDEB rank 7", HBDEB, rank_squares(7), 4, 4},
      {"HBDEB centre", HBDEB, MIDDLE4, 2, 2},
      {"HBDEB a1 h1", HBDEB, squares({"a1", "h1"}), -5, -5},
      {"HBDEB d1 e1", HBDEB, squares({"d1", "e1"}), 0, 0},
      {"HBDEB a2 h2", HBDEB, squares({"a2", "h2"}), -3, -3},
      {"HBDEB near 0", HBDEB, [] { auto v = block(2, 7, 2, 6); for (const char* n : {"a3", "a4", "a5", "a6", "h3", "h4", "h5", "h6"}) v.push_back(sq(n)); std::erase_if(v, [](int s) { return contains(MIDDLE4, s); }); return v; }(), -1, 1},
      // king, middle game: every square fixed
      {"KBSROD rank 8", KBSROD, rank_squares(8), -50, -50},
      {"KBSROD rank 7", KBSROD, rank_squares(7), -40, -40},
      {"KBSROD rank 6", KBSROD, rank_squares(6), -30, -30},
      {"KBSROD rank 5", KBSROD, rank_squares(5), -20, -20},
      {"KBSROD rank 4", KBSROD, block(2, 7, 4, 4), -15, -15},
      {"KBSROD a4 h4", KBSROD, squares({"a4", "h4"}), -10, -10},
      {"KBSROD a3 h3", KBSROD, squares({"a3", "h3"}), -2, -2},
      {"KBSROD b3 g3", KBSROD, squares({"b3", "g3"}), -4, -4},
      {"KBSROD c3 f3", KBSROD, squares({"c3", "f3"}), -6, -6},
      {"KBSROD d3 e3", KBSROD, squares({"d3", "e3"}), -10, -10},
      {"KBSROD rank 2", KBSROD, squares({"a2", "b2", "c2", "f2", "g2", "h2"}), -1, -1},
      {"KBSROD d2 e2", KBSROD, squares({"d2", "e2"}), -5, -5},
      {"KBSROD a1 c1 f1 h1", KBSROD, squares({"a1", "c1", "f1", "h1"}), 0, 0},
      {"KBSROD b1 g1", KBSROD, squares({"b1", "g1"}), 1, 1},
      {"KBSROD d1 e1", KBSROD, squares({"d1", "e1"}), -2, -2},
      // knight, middle game (and endgame)
      {"SSROD c3..f6", SSROD, [] { auto v = block(3, 6, 3, 6); std::erase_if(v, [](int s) { return contains(MIDDLE4, s); }); return v; }(), 5, 5},
      {"SSROD middle", SSROD, MIDDLE4, 7, 7},
      {"SSROD edges", SSROD, edges(), -6, -2},
      {"SSROD corners", SSROD, CORNERS, -8, -8},
      // bishop, middle game and endgame
      {"GSROD c3..f6", GSROD, [] { auto v = block(3, 6, 3, 6); std::erase_if(v, [](int s) { return contains(MIDDLE4, s); }); return v; }(), 4, 4},
      {"GSROD middle", GSROD, MIDDLE4, 6, 6},
      {"GSROD b2 g2 b7 g7", GSROD, squares({"b2", "g2", "b7", "g7"}), 1, 1},
      {"GSROD corners", GSROD, CORNERS, -6, -6},
      // rook, middle game
      {"WBSROD rank 8", WBSROD, rank_squares(8), 5, 5},
      {"WBSROD rank 7", WBSROD, rank_squares(7), 5, 7},
      {"WBSROD rank 7 c..f", WBSROD, block(3, 6, 7, 7), 7, 7},
      {"WBSROD rank 6", WBSROD, rank_squares(6), 0, 0},
      {"WBSROD rim files", WBSROD, [] { auto a = block(1, 1, 1, 5), h = block(8, 8, 1, 5); a.insert(a.end(), h.begin(), h.end()); return a; }(), -4, -1},
      {"WBSROD d1 e1 d2 e2", WBSROD, squares({"d1", "e1", "d2", "e2"}), 2, 2},
      // queen, middle game
      {"HBSROD rank 7 c..f", HBSROD, block(3, 6, 7, 7), 6, 6},
      {"HBSROD rank 8", HBSROD, block(2, 7, 8, 8), 3, 3},
      {"HBSROD a8 h8", HBSROD, squares({"a8", "h8"}), 0, 0},
      {"HBSROD files d e", HBSROD, block(4, 5, 2, 6), 2, 3},
      {"HBSROD a1 h1", HBSROD, squares({"a1", "h1"}), -6, -6},
      {"HBSROD d1 e1", HBSROD, squares({"d1", "e1"}), -3, -3},
      // queen and rook, endgame
      {"HKONC c3..f6", HKONC, [] { auto v = block(3, 6, 3, 6); std::erase_if(v, [](int s) { return contains(MIDDLE4, s); }); return v; }(), 3, 3},
      {"HKONC middle", HKONC, MIDDLE4, 5, 5},
      {"HKONC corners", HKONC, CORNERS, -5, -5},
      {"WKONC c3..f6", WKONC, [] { auto v = block(3, 6, 3, 6); std::erase_if(v, [](int s) { return contains(MIDDLE4, s); }); return v; }(), 2, 2},
      {"WKONC middle", WKONC, MIDDLE4, 3, 3},
      {"WKONC corners", WKONC, CORNERS, -5, -5},
  };
  for (const Rule& r : rules) {
    ASSERT_FALSE(r.where.empty()) << r.what;
    for (int s : r.where) {
      SCOPED_TRACE(std::string(r.what) + " square " + std::to_string(s));
      EXPECT_GE(r.table[s], r.lo);
      EXPECT_LE(r.table[s], r.hi);
    }
  }
}

// "From -5 in the corners to 0 on d1, e1" and similar back-rank gradients:
// the values do not fall from the corner towards the middle.
TEST(TablesA, QueenBackRanksRiseTowardsTheMiddle) {
  for (const s8* t : {HBDEB, HBSROD})
    for (int f = 1; f < 4; ++f) {
      EXPECT_LE(t[10 + f], t[11 + f]);
      EXPECT_LE(t[19 - f], t[18 - f]);
    }
}
