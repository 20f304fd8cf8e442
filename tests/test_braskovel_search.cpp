// Engine B's search: draws by repetition and material, the null-move
// states, extensions and reductions, mate and stalemate values, the last
// ply's stand-pat rules, the orderings and killers, and a position left as
// it was found.
#include <vector>

#include "braskovel/bib4.h"
#include "braskovel/gen15.h"
#include "tests/test_braskovel_search_fixture.h"

namespace {

using namespace searchb;

const char* const WHITE_AHEAD =
    "wsg.kgsw"
    "pppp.ppp"
    "........"
    "....p..."
    "....P..."
    ".....S.."
    "PPPP.PPP"
    "WSGHKG.W";

const char* const BLACK_AHEAD =
    "wsghkg.w"
    "pppp.ppp"
    ".....s.."
    "....p..."
    "....P..."
    "........"
    "PPPP.PPP"
    "WSG.KGSW";

int search(bool white, s8 ply, int alfa, int beta, FLAGA f, Path& path, std::int32_t* trasa) {
  return white ? OBLICZB(ply, OCENAMAT(PL), alfa, beta, f, path.p, trasa)
               : OBLICZC(ply, OCENAMAT(PL), alfa, beta, f, path.p, trasa);
}

TEST(BraskovelSearch, RepetitionScoresZeroOnlyWhereTheTestRuns) {
  struct Case {
    int distance;  // earlier occurrence this many entries back, 0 none
    bool zero_between;
    std::uint32_t pusty;
    bool iteracyjne;
    bool draw;
  };
  const Case cases[] = {
      {2, false, 0, false, true},  {6, false, 0, false, true},  {3, false, 0, false, false},
      {4, true, 0, false, false},  {2, false, 1, false, false}, {2, false, 2, false, false},
      {2, false, 0, true, false},  {0, false, 0, false, false},
  };
  for (const Case& c : cases) {
    set_position(WHITE_AHEAD, 0, 0);
    std::int32_t trasa[32];
    for (int i = 0; i < 32; ++i) trasa[i] = 1000 + i;  // other positions
    trasa[0] = trasa[1] = 0;
    std::int32_t* now = trasa + 20;
    if (c.distance) now[-c.distance] = KLUCZ();
    if (c.zero_between) now[-2] = 0;
    Path path;
    const int e = search(true, 3, -OKNO, OKNO, flags(c.pusty, c.iteracyjne), path, now);
    if (c.draw) {
      EXPECT_EQ(e, 0) << c.distance;
      EXPECT_TRUE(path.is(0, ZNAK_REMIS, ZNAK_REMIS));
    } else {
      EXPECT_GT(e, 500) << c.distance << " " << c.pusty << " " << c.iteracyjne;
    }
  }
}

TEST(BraskovelSearch, InsufficientMaterialDrawsOrCapsTheWindow) {
  // White: king and knight against a lone king.  Black: king and bishop
  // against king and pawn.
  const char* const white_minor =
      "....k..."
      "........"
      "........"
      "........"
      "........"
      "..S....."
      "........"
      "....K...";
  const char* const black_minor =
      "....k..."
      "........"
      "..g....."
      "........"
      "........"
      "........"
      "P......."
      "....K...";
  std::int32_t trasa[32] = {};
  {
    set_position(white_minor);
    Path path;
    EXPECT_EQ(search(true, 3, 0, 500, flags(), path, trasa + 4), 0);
    EXPECT_TRUE(path.is(0, ZNAK_REMIS, ZNAK_REMIS));
    // alfa below 0: beta becomes 0, the first move reaches it and the
    // lower bound 0 is stored.
    set_position(white_minor);
    const std::int32_t key = KLUCZ();
    EXPECT_GE(search(true, 3, -100, 1000, flags(), path, trasa + 4), 0);
    const std::int32_t* entry = entry_of(HB, key);
    EXPECT_EQ(entry_bound(entry), H_LOWER);
    EXPECT_EQ(entry[1], 0);
  }
  {
    set_position(black_minor);
    Path path;
    EXPECT_EQ(search(false, 3, -500, 0, flags(), path, trasa + 4), 0);
    EXPECT_TRUE(path.is(0, ZNAK_REMIS, ZNAK_REMIS));
    set_position(black_minor);
    const std::int32_t key = KLUCZ();
    EXPECT_LE(search(false, 3, -1000, 100, flags(), path, trasa + 4), 0);
    const std::int32_t* entry = entry_of(HC, key);
    EXPECT_EQ(entry_bound(entry), H_UPPER);
    EXPECT_EQ(entry[1], 0);
  }
}

TEST(BraskovelSearch, NullMoveStates) {
  // At depth 2 the null move is answered by the capture estimate alone, so
  // a null-move cut-off takes no move from a list (L stays 0).
  struct Case {
    bool white;
    std::uint32_t pusty;
    bool passes;
  };
  const Case cases[] = {{true, 0, true},  {true, 2, true},  {true, 1, false},
                        {false, 0, true}, {false, 1, true}, {false, 2, false}};
  for (const Case& c : cases) {
    set_position(c.white ? WHITE_AHEAD : BLACK_AHEAD, 0, 0);
    std::int32_t trasa[32] = {};
    Path path;
    if (c.white)
      search(true, 2, -OKNO, 0, flags(c.pusty), path, trasa + 4);
    else
      search(false, 2, 0, OKNO, flags(c.pusty), path, trasa + 4);
    EXPECT_EQ(L == 0, c.passes) << c.white << " " << c.pusty;
    if (c.passes) {
      EXPECT_TRUE(path.is(0, 0, 0) && path.is(1, 0, 0) && path.is(2, 0x55, 0x55));
    }
  }
  // No null move against three pieces or fewer.
  set_position(
      "....k..."
      "pp......"
      "........"
      "........"
      "........"
      "........"
      "PPPPPPPP"
      "WSGHKGSW");
  std::int32_t trasa[32] = {};
  Path path;
  search(true, 2, -OKNO, 0, flags(), path, trasa + 4);
  EXPECT_GT(L, 0);
}

// Positions for the extension rules, the move already made: Black's king
// on e8 is in check from the White rook on e1 in CHECK; in QUIET nothing
// gives check and Black's knight on d5 covers f4 but not d6.
const char* const QUIET =
    "....k..."
    "........"
    "........"
    "...s...."
    "........"
    "........"
    "........"
    "W...K...";
const char* const CHECK =
    "....k..."
    "........"
    "........"
    "........"
    "........"
    "........"
    "........"
    "K...W...";

TEST(BraskovelSearch, ExtensionsAndReductionOfAWhiteMove) {
  struct Case {
    const char* diagram;
    s8 ply;
    int b;
    unsigned spent;  // extension points on the path
    bool iteracyjne, redukcja;
    s8 mover, victim, to;
    unsigned ostatniebicie;
    int estimate, alfa;
    int result;
    unsigned spent_after;
    bool reduced_after;
    unsigned exchange_after;
  };
  const Case cases[] = {
      // Check extension while fewer than 5 points are spent.
      {CHECK, 5, 3, 0, false, false, W_ROOK, 0, 16, 0, 0, 0, 1, 1, false, 0},
      {CHECK, 5, 3, 4, false, false, W_ROOK, 0, 16, 0, 0, 0, 1, 5, false, 0},
      {CHECK, 5, 3, 5, false, false, W_ROOK, 0, 16, 0, 0, 0, 0, 5, false, 0},
      {CHECK, 5, 3, 0, true, false, W_ROOK, 0, 16, 0, 0, 0, 0, 0, false, 0},
      // Reduction: from ply 4, not the first move, estimate + margin < alfa.
      {QUIET, 4, 1, 0, false, false, W_ROOK, 0, 41, 0, -501, 0, -1, 0, true, 0},
      {QUIET, 4, 1, 0, false, false, W_ROOK, 0, 41, 0, -500, 0, 0, 0, false, 0},
      {QUIET, 5, 1, 0, false, false, W_ROOK, 0, 41, 0, -551, 0, -1, 0, true, 0},
      {QUIET, 5, 1, 0, false, false, W_ROOK, 0, 41, 0, -550, 0, 0, 0, false, 0},
      {QUIET, 4, 0, 0, false, false, W_ROOK, 0, 41, 0, -9000, 0, 0, 0, false, 0},
      {QUIET, 4, 1, 0, false, true, W_ROOK, 0, 41, 0, -9000, 0, 0, 0, true, 0},
      {QUIET, 3, 1, 0, false, false, W_ROOK, 0, 41, 0, -9000, 0, 0, 0, false, 0},
      // A check is never reduced.
      {CHECK, 4, 1, 0, false, false, W_ROOK, 0, 16, 0, -9000, 0, 1, 1, false, 0},
      // Even exchange: knight takes knight marks the square; rook takes
      // knight does not.
      {QUIET, 5, 0, 0, false, false, W_KNIGHT, B_KNIGHT, 64, 0, 0, 0, 0, 0, false, 64},
      {QUIET, 5, 0, 0, false, false, W_ROOK, B_KNIGHT, 64, 0, 0, 0, 0, 0, false, 0},
      // Recapture on the square of an even exchange costs 2 points: cheap
      // mover, or a dear one that Black cannot answer there.
      {QUIET, 5, 0, 0, false, false, W_KNIGHT, B_KNIGHT, 64, 64, 0, 0, 1, 2, false, 64},
      {QUIET, 5, 0, 3, false, false, W_KNIGHT, B_KNIGHT, 64, 64, 0, 0, 1, 5, false, 64},
      {QUIET, 5, 0, 5, false, false, W_KNIGHT, B_KNIGHT, 64, 64, 0, 0, 0, 5, false, 64},
      {QUIET, 5, 0, 0, false, false, W_QUEEN, B_KNIGHT, 64, 64, 0, 0, 1, 2, false, 0},
      {QUIET, 5, 0, 0, false, false, W_QUEEN, B_KNIGHT, 46, 46, 0, 0, 0, 0, false, 0},
      {QUIET, 5, 0, 0, false, false, W_KNIGHT, B_KNIGHT, 55, 64, 0, 0, 0, 0, false, 55},
      // Pawn to the sixth rank: at ply 3 whatever was spent, at ply 4 below
      // 5 points, and even over a reduction.
      {QUIET, 3, 0, 7, false, false, W_PAWN, 0, 63, 0, 0, 0, 1, 9, false, 0},
      {QUIET, 4, 0, 4, false, false, W_PAWN, 0, 63, 0, 0, 0, 1, 6, false, 0},
      {QUIET, 4, 0, 5, false, false, W_PAWN, 0, 63, 0, 0, 0, 0, 5, false, 0},
      {QUIET, 5, 0, 0, false, false, W_PAWN, 0, 63, 0, 0, 0, 0, 0, false, 0},
      {QUIET, 4, 1, 0, false, false, W_PAWN, 0, 63, 0, -9000, 0, 1, 2, true, 0},
      {QUIET, 4, 0, 0, false, false, W_PAWN, 0, 53, 0, 0, 0, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    set_position(c.diagram);
    FLAGA f = flags();
    f.przedluzenia = c.spent;
    f.iteracyjne = c.iteracyjne;
    f.redukcja = c.redukcja;
    f.ostatniebicie = c.ostatniebicie;
    FLAGA f2 = f;
    const int r = przedluzenieb(c.ply, c.b, f, f2, c.mover, c.victim, c.to, c.estimate, c.alfa);
    const std::string what = std::string(c.diagram == CHECK ? "check" : "quiet") + " ply " +
                             std::to_string(c.ply) + " mover " + std::to_string(c.mover) + " spent " +
                             std::to_string(c.spent);
    EXPECT_EQ(r, c.result) << what;
    EXPECT_EQ(f2.przedluzenia, c.spent_after) << what;
    EXPECT_EQ(f2.redukcja, c.reduced_after) << what;
    EXPECT_EQ(f2.ostatniebicie, c.exchange_after) << what;
  }
}

TEST(BraskovelSearch, ExtensionsOfABlackMoveMirrorWhite) {
  // Black rook on e8 checks the White king on e1; a Black pawn reaching
  // rank 3; a reduction above beta.
  const char* const black_check =
      "k...w..."
      "........"
      "........"
      "........"
      "........"
      "........"
      "........"
      "....K...";
  set_position(black_check);
  FLAGA f = flags(), f2 = f;
  EXPECT_EQ(przedluzeniec(5, 2, f, f2, B_ROOK, 0, 85, 0, 0), 1);
  EXPECT_EQ(f2.przedluzenia, 1u);
  set_position(QUIET);
  f2 = f;
  EXPECT_EQ(przedluzeniec(4, 1, f, f2, B_ROOK, 0, 41, 501, 0), -1);
  EXPECT_TRUE(f2.redukcja);
  f2 = f;
  EXPECT_EQ(przedluzeniec(4, 1, f, f2, B_ROOK, 0, 41, 500, 0), 0);
  f.przedluzenia = 6;
  f2 = f;
  EXPECT_EQ(przedluzeniec(3, 0, f, f2, B_PAWN, 0, 33, 0, 0), 1);
  EXPECT_EQ(f2.przedluzenia, 8u);
}

TEST(BraskovelSearch, MateStalemateAndKingCaptureValues) {
  struct Case {
    const char* diagram;
    bool white;
    s8 ply;
    int value;
    s8 marker;  // 0 when the path starts with a move
  };
  const Case cases[] = {
      // White king h1 boxed in by the queen on f2: stalemate.
      {"....k..."
       "........"
       "........"
       "........"
       "........"
       "........"
       ".....h.."
       ".......K",
       true, 3, 0, ZNAK_PAT},
      {"....k..."
       "........"
       "........"
       "........"
       "........"
       "........"
       ".....h.."
       ".......K",
       true, 2, 0, ZNAK_PAT},
      // Queen g2 defended by the king g3: mate.
      {"........"
       "........"
       "........"
       "........"
       "........"
       "......k."
       "......h."
       ".......K",
       true, 3, -10002, 0},
      {"........"
       "........"
       "........"
       "........"
       "........"
       "......k."
       "......h."
       ".......K",
       true, 2, -10001, 0},
      {"........"
       "........"
       "........"
       "........"
       "........"
       "......k."
       "......h."
       ".......K",
       true, 5, -10004, 0},
      // The mirror images for Black.
      {".......k"
       ".....H.."
       "........"
       "........"
       "........"
       "........"
       "........"
       "....K...",
       false, 3, 0, ZNAK_PAT},
      {".......k"
       "......H."
       "......K."
       "........"
       "........"
       "........"
       "........"
       "........",
       false, 3, 10002, 0},
      // The side to move can take the enemy king.
      {"....k..."
       "........"
       "........"
       "........"
       "........"
       "........"
       "........"
       "....W..K",
       true, 4, 10004, ZNAK_MAT},
      {"....w..k"
       "........"
       "........"
       "........"
       "........"
       "........"
       "........"
       "....K...",
       false, 4, -10004, ZNAK_MAT},
  };
  for (const Case& c : cases) {
    set_position(c.diagram);
    std::int32_t trasa[32] = {};
    Path path;
    EXPECT_EQ(search(c.white, c.ply, -OKNO, OKNO, flags(), path, trasa + 4), c.value) << c.diagram;
    if (c.marker != 0) {
      EXPECT_TRUE(path.is(0, c.marker, c.marker)) << c.diagram;
    }
  }
}

TEST(BraskovelSearch, LastPlyStandsPatOnlyAfterAQuietMove) {
  set_position(WHITE_AHEAD, 0, 0);
  Path path;
  // d >= beta after a quiet move: the score is d and the line ends.
  EXPECT_EQ(OBLICZBPLY1(100, 0, 50, flags(), path.p, 0), 100);
  EXPECT_TRUE(path.is(0, 0, 0));
  // After a check the side must play on: the line holds a move.
  Path played;
  OBLICZBPLY1(100, 0, 50, flags(), played.p, 1);
  EXPECT_GT(played.p[0][0], 10);
  EXPECT_TRUE(played.is(1, 0, 0));
  // Even a queen won cannot reach alfa: alfa - 1, marker "zlebicia".
  Path hopeless;
  EXPECT_EQ(OBLICZBPLY1(-1000, 0, 50, flags(), hopeless.p, 0), -1);
  EXPECT_TRUE(hopeless.is(0, ZNAK_ZLEBICIA, ZNAK_ZLEBICIA));
  // Black mirrors: stands pat at d <= alfa, beta + 1 when hopeless.
  Path black;
  EXPECT_EQ(OBLICZCPLY1(-100, -50, 0, flags(), black.p, 0), -100);
  EXPECT_TRUE(black.is(0, 0, 0));
  EXPECT_EQ(OBLICZCPLY1(1000, -50, 0, flags(), black.p, 0), 1);
  EXPECT_TRUE(black.is(0, ZNAK_ZLEBICIA, ZNAK_ZLEBICIA));
  // Outside recording mode nothing is written.
  Path silent;
  OBLICZBPLY1(100, 0, 50, flags(1), silent.p, 1);
  EXPECT_TRUE(silent.is(0, 0x55, 0x55));
}

TEST(BraskovelSearch, LastPlyCountsNodesWhiteBeforeItsEarlyReturnBlackAfter) {
  // One capture that wins a rook: the quiet moves behind it are not tried.
  set_position(
      "....k..."
      "........"
      "........"
      "...w...."
      "........"
      "........"
      "...H...."
      "....K...");
  Path path;
  const int d = OCENAMAT(PL);
  EXPECT_GT(OBLICZBPLY1(d, -OKNO, OKNO, flags(), path.p, 1), d + 300);
  EXPECT_EQ(L, 2);  // the capture, then the first quiet move counted before returning
  EXPECT_TRUE(path.is(1, 0, 0));
  EXPECT_EQ(path.p[0][0], 24);
  EXPECT_EQ(path.p[0][1], 54);

  set_position(
      "....k..."
      "...h...."
      "........"
      "........"
      "...W...."
      "........"
      "........"
      "....K...");
  const int db = OCENAMAT(PL);
  EXPECT_LT(OBLICZCPLY1(db, -OKNO, OKNO, flags(), path.p, 1), db - 300);
  EXPECT_EQ(L, 1);
}

TEST(BraskovelSearch, CaptureSortByVictimLessDefendedMover) {
  // White queen d1: the pawn d7 is defended by bishop and king, the
  // knight d5 by nothing, and d2 is quiet and safe.
  set_position(
      "..g.k..w"
      "...p...."
      "........"
      "...s...."
      "........"
      "........"
      "........"
      "...HK...");
  s8 q = 0;
  while (BP[q][0] != W_QUEEN) ++q;
  RUCH moves[3] = {{q, 74}, {q, 54}, {q, 24}};
  const int good = SORTBICB(moves, 3);
  // Knight 340 undefended first; the quiet move 0 next; the pawn, with the
  // queen lost to the bishop, last.
  EXPECT_EQ(moves[0].napole, 54);
  EXPECT_EQ(moves[1].napole, 24);
  EXPECT_EQ(moves[2].napole, 74);
  EXPECT_EQ(good, 2);

  // Only the first 64 moves are sorted.
  std::vector<RUCH> many(100, RUCH{q, 24});
  many[70] = RUCH{q, 54};
  SORTBICB(many.data(), 100);
  EXPECT_EQ(many[70].napole, 54);
}

TEST(BraskovelSearch, KillerInsertion) {
  std::memset(KILB, 0, sizeof KILB);
  auto row = [](int i) { return KILB[4][i]; };
  const int ilk = 14;
  for (s8 i = 1; i <= 14; ++i) WSTAWKILLERSB(RUCH{i, 30}, ilk, 4);
  // Now slots hold 14, 13, ..., 1.
  EXPECT_EQ(row(0).nr, 14);
  EXPECT_EQ(row(13).nr, 1);
  // A move already at slot 5 moves to the front, the slots before it up.
  WSTAWKILLERSB(RUCH{9, 30}, ilk, 4);
  EXPECT_EQ(row(0).nr, 9);
  EXPECT_EQ(row(1).nr, 14);
  EXPECT_EQ(row(5).nr, 10);
  EXPECT_EQ(row(6).nr, 8);
  // A new move drops the last slot in use; slot 14 is never written.
  WSTAWKILLERSB(RUCH{20, 30}, ilk, 4);
  EXPECT_EQ(row(0).nr, 20);
  EXPECT_EQ(row(13).nr, 2);
  EXPECT_EQ(row(14).nr, 0);
  // A move in the last slot in use counts as not found.
  WSTAWKILLERSB(RUCH{2, 30}, ilk, 4);
  EXPECT_EQ(row(0).nr, 2);
  EXPECT_EQ(row(13).nr, 3);
  // Black's table is separate.
  EXPECT_EQ(KILC[4][0].nr, 0);
}

TEST(BraskovelSearch, KillerRowsMoveUpBetweenIterations) {
  for (int g = 0; g < KILLER_ROWS; ++g)
    for (int i = 0; i < KILLER_SLOTS; ++i) {
      KILB[g][i] = RUCH{static_cast<s8>(g), static_cast<s8>(i)};
      KILC[g][i] = RUCH{static_cast<s8>(g + 50), static_cast<s8>(i)};
    }
  przesun_killery(5);
  for (int g = 0; g < KILLER_ROWS; ++g)
    for (int i = 0; i < KILLER_SLOTS; ++i) {
      const int from = g >= 3 && g <= 5 && i < 19 ? g - 1 : g;
      EXPECT_EQ(KILB[g][i].nr, from) << g << " " << i;
      EXPECT_EQ(KILC[g][i].nr, from + 50) << g << " " << i;
    }
  // From depth 20 on the shift starts at row 19.
  przesun_killery(20);
  EXPECT_EQ(KILB[19][0].nr, 18);
  EXPECT_EQ(KILB[3][0].nr, 2);
}

TEST(BraskovelSearch, OrderingSearchSortsBestFirstForTheSideToMove) {
  // White can take a queen with a pawn, a rook with a knight, or do
  // nothing much.
  set_position(
      "....k..."
      "........"
      "........"
      "...h.w.."
      "..P....."
      "......S."
      "........"
      "....K...");
  RUCH quiet[ROZMIARLISTY], list[ROZMIARLISTY];
  int m = 0;
  const int q = SUPERRUCHYB(PL, BP, quiet, list, WYJ, &m);
  for (int i = 0; i < q; ++i) list[m + i] = quiet[i];
  const int first = ITERACJASORTB(3, list, m + q, 0);
  EXPECT_EQ(list[0].napole, 54);  // c4 takes the queen on d5
  EXPECT_EQ(BP[list[0].nr][0], W_PAWN);
  EXPECT_GT(first, 400);
}

TEST(BraskovelSearch, PositionLeftAsFound) {
  const char* const positions[] = {
      START,
      // Castling on both wings, en passant open for White on d6.
      "w...k..w"
      "ppp..ppp"
      "..s.gs.."
      "..gpP..."
      "..G....h"
      "..S..S.."
      "PPPP.PPP"
      "W.GHK..W",
  };
  const int ep[] = {0, 64};
  for (int i = 0; i < 2; ++i)
    for (bool white : {true, false}) {
      set_position(positions[i], 3, 3, 0, white ? ep[i] : 0);
      const Snapshot before = Snapshot::take();
      std::int32_t trasa[64] = {};
      Path path;
      search(white, 5, -OKNO, OKNO, flags(), path, trasa + 4);
      EXPECT_TRUE(Snapshot::take() == before) << i << white;
      EXPECT_TRUE(position_is_ok());
    }
}

TEST(BraskovelSearch, MoreMovesThanTheListsHold) {
  // 218 legal White moves: the lists keep 128 and the search stays inside.
  set_position(MANY_MOVES);
  const Snapshot before = Snapshot::take();
  std::int32_t trasa[64] = {};
  Path path;
  const int e = search(true, 3, -OKNO, OKNO, flags(), path, trasa + 4);
  EXPECT_GT(e, 1000);
  EXPECT_TRUE(Snapshot::take() == before);
}

}  // namespace
