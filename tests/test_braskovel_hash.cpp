// Engine B's hash tables as the search uses them: the probe by depth and
// bound, the replacement rule, the stored move (castling included) and
// ordering searches that never write.
#include "braskovel/bib4.h"
#include "braskovel/gen15.h"
#include "tests/test_braskovel_search_fixture.h"

namespace {

using namespace searchb;

// White to move, Black without its queen: far ahead for White.
const char* const WHITE_AHEAD =
    "wsg.kgsw"
    "pppp.ppp"
    "........"
    "....p..."
    "....P..."
    ".....S.."
    "PPPP.PPP"
    "WSGHKG.W";

// The same with the White queen gone instead: far behind for White.
const char* const WHITE_BEHIND =
    "wsghkgsw"
    "pppp.ppp"
    "........"
    "....p..."
    "....P..."
    ".....S.."
    "PPPP.PPP"
    "WSG.KG.W";

// Castling both ways open to both sides, nothing else to do much.
const char* const CASTLES =
    "w...k..w"
    "pppppppp"
    "........"
    "........"
    "........"
    "........"
    "PPPPPPPP"
    "W...K..W";

int search_white(s8 ply, int alfa, int beta, FLAGA f, Path& path) {
  std::int32_t trasa[64] = {};
  return OBLICZB(ply, OCENAMAT(PL), alfa, beta, f, path.p, trasa + 40);
}
int search_black(s8 ply, int alfa, int beta, FLAGA f, Path& path) {
  std::int32_t trasa[64] = {};
  return OBLICZC(ply, OCENAMAT(PL), alfa, beta, f, path.p, trasa + 40);
}

TEST(BraskovelHash, ExactEntryAnswersAtItsDepthAndBelowButNotDeeper) {
  set_position(START, 3, 3);
  const std::int32_t key = KLUCZ();
  // Stored move b1c3, the 13th of White's list.
  put_entry(HB, key, 123, 5, H_EXACT, 12, 33);
  for (s8 ply : {2, 4, 5}) {
    Path path;
    EXPECT_EQ(search_white(ply, -OKNO, OKNO, flags(), path), 123) << int(ply);
    EXPECT_TRUE(path.is(0, ZNAK_HT, ZNAK_HT));
  }
  // At depth 6 the entry does not answer, but its move goes first: with a
  // bound that any move reaches, the first move cuts and is stored.
  Path path;
  const int e = search_white(6, -OKNO, -14000, flags(1), path);
  EXPECT_NE(e, 123);
  const std::int32_t* entry = entry_of(HB, key);
  EXPECT_EQ(entry[0], key);
  EXPECT_EQ(entry_depth(entry), 6);
  EXPECT_EQ(entry_bound(entry), H_LOWER);
  EXPECT_EQ(entry[1], -14000);  // the window bound, not the score
  EXPECT_EQ(entry_from(entry), 12);
  EXPECT_EQ(entry_to(entry), 33);
}

TEST(BraskovelHash, BoundsAnswerOrNarrowTheWindow) {
  struct Case {
    const char* diagram;
    std::uint32_t bound;
    int value, alfa, beta;
    int answer;  // returned at once, or 0 when the search goes on
    std::uint32_t stored_bound;
    int stored_value;  // what the node stores at the end: the narrowed bound
  };
  const Case cases[] = {
      {START, H_UPPER, -40, -20, 50, -20, 0, 0},
      {START, H_LOWER, 70, -20, 50, 50, 0, 0},
      // Upper -40 below beta 0: beta becomes -40, a first move reaching it
      // cuts and the lower bound -40 is stored.
      {WHITE_AHEAD, H_UPPER, -40, -60, 0, 0, H_LOWER, -40},
      // Lower 30 above alfa -100: alfa becomes 30, every move fails low and
      // the upper bound 30 is stored.
      {WHITE_BEHIND, H_LOWER, 30, -100, 50, 0, H_UPPER, 30},
  };
  for (const Case& c : cases) {
    set_position(c.diagram, 3, 3);
    const std::int32_t key = KLUCZ();
    put_entry(HB, key, c.value, 3, c.bound);
    Path path;
    const int e = search_white(3, c.alfa, c.beta, flags(1), path);
    const std::int32_t* entry = entry_of(HB, key);
    if (c.answer != 0) {
      EXPECT_EQ(e, c.answer);
      EXPECT_TRUE(path.is(0, ZNAK_HT, ZNAK_HT));
      EXPECT_EQ(entry[1], c.value);
    } else {
      EXPECT_EQ(entry_bound(entry), c.stored_bound);
      EXPECT_EQ(entry[1], c.stored_value);
      // The result is fail-soft, beyond the stored bound.
      if (c.stored_bound == H_LOWER) {
        EXPECT_GT(e, c.stored_value);
      } else {
        EXPECT_LT(e, c.stored_value);
      }
    }
  }
}

TEST(BraskovelHash, ReplacementByOtherPositionButNotByShallowerSamePosition) {
  set_position(START, 3, 3);
  const std::int32_t key = KLUCZ();
  // Another position on the same entry (same low 23 bits), from depth 7.
  const std::int32_t other = static_cast<std::int32_t>(static_cast<std::uint32_t>(key) + (1u << 23));
  put_entry(HB, other, 55, 7, H_EXACT, 12, 33);
  Path path;
  search_white(2, -OKNO, OKNO, flags(1), path);
  const std::int32_t* entry = entry_of(HB, key);
  EXPECT_EQ(entry[0], key);
  EXPECT_EQ(entry_depth(entry), 2);

  // The same position from depth 7, with a bound that neither answers nor
  // narrows: a depth-2 search leaves it untouched.
  put_entry(HB, key, -OKNO, 7, H_LOWER, 12, 33);
  std::int32_t before[3];
  std::memcpy(before, entry, sizeof before);
  search_white(2, -OKNO, OKNO, flags(1), path);
  EXPECT_EQ(std::memcmp(before, entry, sizeof before), 0);
}

TEST(BraskovelHash, StoredCastlingMoveIsTriedFirstAndStoredAgain) {
  struct Case {
    bool white;
    int rook, target;
  };
  const Case cases[] = {{true, 18, 255}, {true, 11, 254}, {false, 88, 255}, {false, 81, 254}};
  for (const Case& c : cases) {
    set_position(CASTLES, 3, 3);
    const std::int32_t key = KLUCZ();
    std::int32_t* table = c.white ? HB : HC;
    put_entry(table, key, 0, 0, H_UPPER, c.rook, c.target);
    Path path;
    // Any move reaches the bound, so the first one tried cuts.
    if (c.white)
      search_white(3, -OKNO, -14000, flags(1), path);
    else
      search_black(3, 14000, OKNO, flags(2), path);
    const std::int32_t* entry = entry_of(table, key);
    EXPECT_EQ(entry_bound(entry), c.white ? H_LOWER : H_UPPER);
    EXPECT_EQ(entry_depth(entry), 3);
    EXPECT_EQ(entry_from(entry), c.rook);
    EXPECT_EQ(entry_to(entry), c.target);
  }
}

TEST(BraskovelHash, NodeWithoutImprovementKeepsTheMoveItRead) {
  // Every move fails low: the entry's move is stored again with the upper
  // bound; without an entry no move is stored.
  for (bool with_entry : {true, false}) {
    set_position(WHITE_BEHIND, 3, 3);
    const std::int32_t key = KLUCZ();
    if (with_entry) put_entry(HB, key, 0, 0, H_UPPER, 12, 33);
    Path path;
    search_white(3, 2000, 2100, flags(1), path);
    const std::int32_t* entry = entry_of(HB, key);
    EXPECT_EQ(entry_bound(entry), H_UPPER);
    EXPECT_EQ(entry[1], 2000);
    EXPECT_EQ(entry_from(entry), with_entry ? 12 : 0);
    EXPECT_EQ(entry_to(entry), with_entry ? 33 : 0);
  }
}

// True when every word of both tables is still zero.
bool tables_empty() {
  for (std::uint32_t i = 0; i < 3 * HASH_ENTRIES; ++i)
    if (HB[i] != 0 || HC[i] != 0) return false;
  return true;
}

TEST(BraskovelHash, OrderingSearchesNeverStore) {
  set_position(START, 3, 3);
  RUCH quiet[ROZMIARLISTY], list[ROZMIARLISTY];
  int m = 0;
  const int q = SUPERRUCHYB(PL, BP, quiet, list, WYJ, &m);
  for (int i = 0; i < q; ++i) list[m + i] = quiet[i];
  ITERACJASORTB(4, list, m + q, 1);
  ITERACJASORTB(3, list, m + q, 0);
  EXPECT_TRUE(tables_empty());
  // The same search outside an ordering search does store.
  Path path;
  search_white(3, -OKNO, OKNO, flags(), path);
  EXPECT_FALSE(tables_empty());
}

}  // namespace
