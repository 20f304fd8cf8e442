// Shape rules of engine B's piece-square tables: border, bounds, the flip
// between colour twins with exactly the intended exceptions, the values
// the tables are built around, and the relation to engine A's tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/tables_a.h"
#include "core/tables_b.h"

namespace b = braskovel;
namespace a = korvelan;

namespace {

constexpr int sq(const char* name) { return 10 * (name[1] - '0') + (name[0] - 'a' + 1); }
constexpr int flip(int s) { return 10 * (9 - s / 10) + s % 10; }
bool playing(int s) { return s / 10 >= 1 && s / 10 <= 8 && s % 10 >= 1 && s % 10 <= 8; }

std::vector<int> rank_of_table(const s8* t, int rank) {
  std::vector<int> v;
  for (int f = 1; f <= 8; ++f) v.push_back(t[10 * rank + f]);
  return v;
}
std::vector<int> file_top_down(const s8* t, int file) {
  std::vector<int> v;
  for (int r = 8; r >= 1; --r) v.push_back(t[10 * r + file]);
  return v;
}
std::vector<int> same(int value) { return std::vector<int>(8, value); }

// Squares (named as in the table) where t differs from u.
std::set<int> differing(const s8* t, const s8* u) {
  std::set<int> out;
  for (int s = 0; s < 100; ++s)
    if (t[s] != u[s]) out.insert(s);
  return out;
}
std::set<int> squares(std::initializer_list<const char*> names) {
  std::set<int> out;
  for (const char* n : names) out.insert(sq(n));
  return out;
}
// The 16 squares c3 .. f6.
std::set<int> centre16() {
  std::set<int> out;
  for (int r = 3; r <= 6; ++r)
    for (int f = 3; f <= 6; ++f) out.insert(10 * r + f);
  return out;
}
bool middle4(int s) { return s == 44 || s == 45 || s == 54 || s == 55; }

struct Named {
  const char* name;
  const s8* t;
};
const Named ALL[] = {
    {"KBDEB", b::KBDEB},   {"KCDEB", b::KCDEB},   {"BPDEB", b::BPDEB},   {"CPDEB", b::CPDEB},
    {"SDEB", b::SDEB},     {"GBDEB", b::GBDEB},   {"GCDEB", b::GCDEB},   {"WBDEB", b::WBDEB},
    {"WCDEB", b::WCDEB},   {"HBDEB", b::HBDEB},   {"HCDEB", b::HCDEB},   {"KBSROD", b::KBSROD},
    {"KCSROD", b::KCSROD}, {"PBSROD", b::PBSROD}, {"PCSROD", b::PCSROD}, {"SSRODB", b::SSRODB},
    {"SSRODC", b::SSRODC}, {"GSROD", b::GSROD},   {"WBSROD", b::WBSROD}, {"WCSROD", b::WCSROD},
    {"HBSROD", b::HBSROD}, {"HCSROD", b::HCSROD}, {"KKONC", b::KKONC},   {"PBKONC", b::PBKONC},
    {"PCKONC", b::PCKONC}, {"HKONC", b::HKONC},   {"WKONC", b::WKONC},   {"SKONC", b::SKONC},
};

}  // namespace

TEST(TablesB, BorderIsZero) {
  for (const Named& n : ALL) {
    for (int s = 0; s < 100; ++s) {
      if (!playing(s)) {
        EXPECT_EQ(n.t[s], 0) << n.name << " " << s;
      }
    }
  }
}

TEST(TablesB, BoundsAreReached) {
  struct Bound {
    const char* name;
    const s8* t;
    int lo, hi;
  };
  const Bound bounds[] = {
      {"KBDEB", b::KBDEB, -60, 4},    {"SDEB", b::SDEB, -8, 8},       {"WBDEB", b::WBDEB, -5, 3},
      {"KBSROD", b::KBSROD, -50, 1},  {"PBSROD", b::PBSROD, -20, 40}, {"SSRODB", b::SSRODB, -18, 16},
      {"SSRODC", b::SSRODC, -15, 16}, {"GSROD", b::GSROD, -8, 9},     {"WBSROD", b::WBSROD, -10, 30},
      {"HBSROD", b::HBSROD, -10, 20}, {"KKONC", b::KKONC, -8, 14},    {"PBKONC", b::PBKONC, -10, 50},
  };
  for (const Bound& bd : bounds) {
    int lo = 127, hi = -128;
    for (int s = 0; s < 100; ++s) {
      if (playing(s)) lo = std::min<int>(lo, bd.t[s]), hi = std::max<int>(hi, bd.t[s]);
    }
    EXPECT_EQ(lo, bd.lo) << bd.name;
    EXPECT_EQ(hi, bd.hi) << bd.name;
  }
}

TEST(TablesB, PawnTablesAreEmptyOnTheFirstAndLastRank) {
  for (const s8* t : {b::BPDEB, b::CPDEB, b::PBSROD, b::PCSROD, b::PBKONC, b::PCKONC}) {
    EXPECT_EQ(rank_of_table(t, 1), same(0));
    EXPECT_EQ(rank_of_table(t, 8), same(0));
  }
}

TEST(TablesB, BlackTwinsAreFlipsExceptTheListedSquares) {
  struct Pair {
    const char* name;
    const s8* white;
    const s8* black;
    std::set<int> exceptions;  // Black squares that are not the flip
  };
  std::set<int> rim;
  for (int r = 1; r <= 8; ++r) rim.insert(10 * r + 1), rim.insert(10 * r + 8);
  const Pair pairs[] = {
      {"K DEB", b::KBDEB, b::KCDEB, {}},
      {"P DEB", b::BPDEB, b::CPDEB, {}},
      {"G DEB", b::GBDEB, b::GCDEB, {}},
      {"W DEB", b::WBDEB, b::WCDEB, squares({"a8", "b8", "g8", "h8"})},
      {"H DEB", b::HBDEB, b::HCDEB, {}},
      {"K SROD", b::KBSROD, b::KCSROD, {}},
      {"P SROD", b::PBSROD, b::PCSROD, {}},
      {"S SROD", b::SSRODB, b::SSRODC, rim},
      {"W SROD", b::WBSROD, b::WCSROD, squares({"b8", "g8"})},
      {"H SROD", b::HBSROD, b::HCSROD, squares({"h7"})},
      {"P KONC", b::PBKONC, b::PCKONC, {}},
  };
  for (const Pair& p : pairs) {
    std::set<int> off;
    for (int s = 0; s < 100; ++s)
      if (p.black[s] != p.white[flip(s)]) off.insert(s);
    EXPECT_EQ(off, p.exceptions) << p.name;
  }

  // Shared tables read the same for both colours; they are symmetric top to
  // bottom except where listed.
  struct Shared {
    const char* name;
    const s8* t;
    std::set<int> exceptions;
  };
  const Shared shared[] = {
      {"SDEB", b::SDEB, {}},
      {"GSROD", b::GSROD, {}},
      {"KKONC", b::KKONC, squares({"f2", "f7"})},
      {"HKONC", b::HKONC, squares({"g1", "g8"})},
      {"WKONC", b::WKONC, {}},
      {"SKONC", b::SKONC, {}},
  };
  for (const Shared& s : shared) {
    std::set<int> off;
    for (int i = 0; i < 100; ++i)
      if (s.t[i] != s.t[flip(i)]) off.insert(i);
    EXPECT_EQ(off, s.exceptions) << s.name;
  }
}

TEST(TablesB, ListedValues) {
  // Opening.
  EXPECT_EQ(rank_of_table(b::WBDEB, 1), (std::vector<int>{-5, -3, 0, 3, 3, 0, -3, -5}));
  EXPECT_EQ(b::WCDEB[sq("a8")], -3);
  EXPECT_EQ(b::WCDEB[sq("b8")], -2);
  EXPECT_EQ(b::WCDEB[sq("g8")], -2);
  EXPECT_EQ(b::WCDEB[sq("h8")], -3);
  for (int s : centre16()) EXPECT_EQ(b::SDEB[s], middle4(s) ? 8 : 6) << s;

  // Middle game.
  EXPECT_EQ(rank_of_table(b::KBSROD, 8), same(-50));
  EXPECT_EQ(rank_of_table(b::KBSROD, 7), same(-40));
  EXPECT_EQ(rank_of_table(b::KBSROD, 6), same(-30));
  EXPECT_EQ(rank_of_table(b::KBSROD, 5), (std::vector<int>{-20, -20, -30, -30, -30, -30, -20, -20}));
  EXPECT_EQ(rank_of_table(b::KBSROD, 4), (std::vector<int>{-15, -15, -15, -20, -20, -15, -15, -15}));
  EXPECT_EQ(rank_of_table(b::KBSROD, 3), (std::vector<int>{-2, -4, -10, -15, -15, -10, -4, -2}));
  EXPECT_EQ(rank_of_table(b::KBSROD, 2), (std::vector<int>{-1, -1, -5, -10, -10, -5, -1, -1}));
  EXPECT_EQ(rank_of_table(b::KBSROD, 1), (std::vector<int>{0, 1, 0, -5, -5, 0, 1, 0}));

  EXPECT_EQ(rank_of_table(b::PBSROD, 7), same(40));
  EXPECT_EQ(rank_of_table(b::PBSROD, 6), same(20));
  for (int f = 1; f <= 8; ++f) {
    EXPECT_GE(b::PBSROD[50 + f], 2);
    EXPECT_LE(b::PBSROD[50 + f], 8);
    for (int r = 2; r <= 4; ++r) EXPECT_LT(b::PBSROD[10 * r + f], 0) << r << f;
  }
  EXPECT_EQ(b::PBSROD[sq("d5")], 8);
  EXPECT_EQ(b::PBSROD[sq("e5")], 8);
  EXPECT_EQ(b::PBSROD[sq("d2")], -20);
  EXPECT_EQ(b::PBSROD[sq("e2")], -20);

  EXPECT_EQ(file_top_down(b::SSRODB, 1), (std::vector<int>{-12, -4, -3, -5, -6, -6, -7, -18}));
  EXPECT_EQ(file_top_down(b::SSRODB, 8), (std::vector<int>{-12, -4, -3, -5, -6, -6, -7, -18}));
  EXPECT_EQ(file_top_down(b::SSRODC, 1), (std::vector<int>{-15, -6, -5, -5, -4, 0, -3, -10}));
  EXPECT_EQ(file_top_down(b::SSRODC, 8), (std::vector<int>{-15, -6, -5, -5, -4, 0, -3, -10}));
  for (const char* s : {"c6", "d6", "e6", "f6"}) {
    EXPECT_GE(b::SSRODB[sq(s)], 14) << s;
    EXPECT_LE(b::SSRODB[sq(s)], 16) << s;
  }
  EXPECT_EQ(b::SSRODB[sq("d5")], 14);
  EXPECT_EQ(b::SSRODB[sq("e5")], 14);
  EXPECT_EQ(b::SSRODB[sq("d7")], 10);
  EXPECT_EQ(b::SSRODB[sq("e7")], 10);
  for (int f = 2; f <= 7; ++f) {
    EXPECT_GE(b::SSRODB[10 + f], -10) << f;
    EXPECT_LE(b::SSRODB[10 + f], -8) << f;
  }

  for (int s : centre16()) EXPECT_EQ(b::GSROD[s], middle4(s) ? 9 : 7) << s;
  for (const char* s : {"b2", "g2", "b7", "g7"}) EXPECT_EQ(b::GSROD[sq(s)], 3) << s;
  for (const char* s : {"a1", "h1", "a8", "h8"}) EXPECT_EQ(b::GSROD[sq(s)], -8) << s;

  EXPECT_EQ(rank_of_table(b::WBSROD, 8), same(30));
  EXPECT_EQ(rank_of_table(b::WBSROD, 7), same(30));
  EXPECT_EQ(rank_of_table(b::WBSROD, 6), same(10));
  EXPECT_EQ(rank_of_table(b::WBSROD, 1), (std::vector<int>{-10, -4, 2, 4, 4, 2, -4, -10}));
  for (int r = 2; r <= 5; ++r)
    for (int f : {1, 8}) {
      EXPECT_GE(b::WBSROD[10 * r + f], -5) << r << f;
      EXPECT_LE(b::WBSROD[10 * r + f], -1) << r << f;
    }
  EXPECT_EQ(b::WCSROD[sq("b8")], -5);
  EXPECT_EQ(b::WCSROD[sq("g8")], -5);

  EXPECT_EQ(rank_of_table(b::HBSROD, 7), same(20));
  EXPECT_EQ(rank_of_table(b::HBSROD, 8), same(15));
  for (int r = 4; r <= 6; ++r) {
    EXPECT_EQ(b::HBSROD[10 * r + 4], 10);
    EXPECT_EQ(b::HBSROD[10 * r + 5], 10);
  }
  const std::vector<int> back = rank_of_table(b::HBSROD, 1);
  EXPECT_EQ(back[0], -10);
  EXPECT_EQ(back[7], -10);
  EXPECT_EQ(back[3], -3);
  EXPECT_EQ(back[4], -3);
  EXPECT_TRUE(std::is_sorted(back.begin(), back.begin() + 4));
  EXPECT_TRUE(std::is_sorted(back.rbegin(), back.rbegin() + 4));
  EXPECT_EQ(b::HBSROD[sq("h2")], -5);
  EXPECT_EQ(b::HCSROD[sq("h7")], -3);
  EXPECT_EQ(b::HCSROD[sq("a7")], -5);

  // Endgame.
  for (int s : centre16()) {
    if (middle4(s)) {
      EXPECT_EQ(b::KKONC[s], 14) << s;
    } else {
      EXPECT_GE(b::KKONC[s], 8) << s;
      EXPECT_LE(b::KKONC[s], 10) << s;
    }
  }
  for (const char* s : {"a1", "h1", "a8", "h8"}) EXPECT_EQ(b::KKONC[sq(s)], -8) << s;
  EXPECT_EQ(b::KKONC[sq("f7")], 1);
  EXPECT_EQ(b::KKONC[sq("f2")], 0);
  EXPECT_EQ(b::KKONC[sq("c7")], 0);

  const int pawn_endgame[9] = {0, 0, -10, -5, 0, 10, 25, 50, 0};
  for (int r = 1; r <= 8; ++r) EXPECT_EQ(rank_of_table(b::PBKONC, r), same(pawn_endgame[r])) << r;
}

TEST(TablesB, ReadingsAsTheEvaluationSeesThem) {
  // A Black pawn on e7 in the opening reads what a White pawn on e2 reads.
  EXPECT_EQ(b::CPDEB[sq("e7")], -15);
  EXPECT_EQ(b::BPDEB[sq("e2")], -15);
  EXPECT_EQ(b::CPDEB[sq("e6")], -8);
  EXPECT_EQ(b::BPDEB[sq("e3")], -8);
  // The shared endgame queen table is not symmetric.
  EXPECT_EQ(b::HKONC[sq("g1")], -2);
  EXPECT_EQ(b::HKONC[sq("g8")], -4);
  EXPECT_EQ(b::HKONC[sq("b1")], -4);
  // Rooks in the opening: -5 for White on a1, -3 for Black on a8.
  EXPECT_EQ(b::WBDEB[sq("a1")], -5);
  EXPECT_EQ(b::WCDEB[sq("a8")], -3);
  // Middle-game knights are not twins on the rim files.
  EXPECT_EQ(b::SSRODB[sq("a3")], -6);
  EXPECT_EQ(b::SSRODC[61], -5);
  EXPECT_EQ(b::SSRODC[sq("a3")], 0);
}

TEST(TablesB, SharedTablesAreEngineAsData) {
  EXPECT_EQ(b::BPDEB, a::BPDEB);
  EXPECT_EQ(b::CPDEB, a::CPDEB);
  EXPECT_EQ(b::GBDEB, a::GBDEB);
  EXPECT_EQ(b::GCDEB, a::GCDEB);
  EXPECT_EQ(b::HBDEB, a::HBDEB);
  EXPECT_EQ(b::HCDEB, a::HCDEB);
  EXPECT_EQ(b::WCDEB, a::WCDEB);
  EXPECT_EQ(b::HKONC, a::HKONC);
  EXPECT_EQ(b::WKONC, a::WKONC);
  EXPECT_EQ(b::SKONC, a::SSROD);
}

TEST(TablesB, DifferencesFromEngineA) {
  // Where the change from engine A's table is a stated set of squares.
  std::set<int> kkonc = centre16();
  kkonc.insert(sq("f7"));
  EXPECT_EQ(differing(b::KBDEB, a::KBDEB), squares({"d2", "e2", "d3", "e3", "d4", "e4"}));
  EXPECT_EQ(differing(b::KCDEB, a::KCDEB), squares({"d7", "e7", "d6", "e6", "d5", "e5"}));
  EXPECT_EQ(differing(b::WBDEB, a::WBDEB), squares({"a1", "b1", "g1", "h1"}));
  EXPECT_EQ(differing(b::SDEB, a::SDEB), centre16());
  EXPECT_EQ(differing(b::KKONC, a::KKONC), kkonc);

  // Counts of differing squares, White tables and their Black twins.
  struct Count {
    const char* name;
    const s8* mine;
    const s8* theirs;
    int count;
  };
  const Count counts[] = {
      {"KBSROD", b::KBSROD, a::KBSROD, 18}, {"KCSROD", b::KCSROD, a::KCSROD, 18},
      {"WBSROD", b::WBSROD, a::WBSROD, 36}, {"WCSROD", b::WCSROD, a::WCSROD, 36},
      {"GSROD", b::GSROD, a::GSROD, 44},    {"PBSROD", b::PBSROD, a::PBSROD, 48},
      {"PCSROD", b::PCSROD, a::PCSROD, 48}, {"HBSROD", b::HBSROD, a::HBSROD, 53},
      // Engine A's queen table holds -3 on h2, the value engine B's Black
      // twin must hold on h7, while engine B's White table holds -5 on h2:
      // the Black twin therefore differs from engine A's in one square less.
      {"HCSROD", b::HCSROD, a::HCSROD, 52}, {"PBKONC", b::PBKONC, a::PBKONC, 40},
      {"PCKONC", b::PCKONC, a::PCKONC, 40},
  };
  for (const Count& c : counts)
    EXPECT_EQ(static_cast<int>(differing(c.mine, c.theirs).size()), c.count) << c.name;
}
