// Engine A's alpha-beta search: fixed scores, the null move, killers,
// losing captures, the last ply, ordering, tree recording, and the position
// left as it was found.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "korvelan/gen7.h"
#include "korvelan/inic11.h"
#include "korvelan/oblicz20.h"
#include "test_korvelan_search_fixture.h"

using namespace korvelan;
using search_test::set_position;
using search_test::Snapshot;
using position_fixture::flip_diagram;

namespace {

constexpr int OPEN = 32000;


// Index in BP / CP of the piece on a square.
s8 white_at(int square) {
  for (int i = 0; i < ILB; ++i)
    if (BP[i][1] == square) return static_cast<s8>(i);
  ADD_FAILURE() << "no White piece on " << square;
  return 0;
}
s8 black_at(int square) {
  for (int i = 0; i < ILC; ++i)
    if (CP[i][1] == square) return static_cast<s8>(i);
  ADD_FAILURE() << "no Black piece on " << square;
  return 0;
}

// White to move can take the Black king on e8 with the rook on e2.
const std::string KING_EN_PRISE =
    "....k..."
    "........"
    "........"
    "........"
    "........"
    "........"
    "....W..."
    "K.......";

// White to move has no move at all, not even a pseudo-legal one: every
// piece is boxed in and the knight on f2 checks the king on h1.
const std::string WHITE_BOXED_IN_CHECK =
    "k......."
    "........"
    "........"
    "........"
    ".......p"
    "....p.pP"
    "....PsPW"
    ".....GWK";
// The same without the knight: no move and no check.
const std::string WHITE_BOXED_NO_CHECK =
    "k......."
    "........"
    "........"
    "........"
    ".......p"
    "....p.pP"
    "....P.PW"
    ".....GWK";

// White a queen up, nothing to capture, Black with four list entries.
const std::string QUEEN_UP =
    "....k..."
    "ppp....."
    "........"
    "........"
    "........"
    "........"
    "PPP....."
    "...HK...";

}  // namespace

TEST(Search, KingCaptureScoresTenThousandPlusPlies) {
  for (int ply = 2; ply <= 6; ++ply) {
    set_position(KING_EN_PRISE);
    PLY = static_cast<s8>(ply);
    EXPECT_EQ(OBLICZB(static_cast<s8>(ply), 500, -OPEN, OPEN, 0, nullptr, 0), 10000 + ply) << ply;
    // A window that would allow a null move changes nothing: no null move
    // while the king can be taken.
    EXPECT_EQ(OBLICZB(static_cast<s8>(ply), 500, 0, 1, 0, nullptr, 0), 10000 + ply) << ply;
    set_position(flip_diagram(KING_EN_PRISE));
    EXPECT_EQ(OBLICZC(static_cast<s8>(ply), -500, -OPEN, OPEN, 0, nullptr, 0), -10000 - ply) << ply;
  }
  set_position(KING_EN_PRISE);
  EXPECT_EQ(OBLICZBPLY1(0, -OPEN, OPEN), 10001);
  set_position(flip_diagram(KING_EN_PRISE));
  EXPECT_EQ(OBLICZCPLY1(0, -OPEN, OPEN), -10001);
}

// Mate is scored only where the full generator and the attack map run
// (4 plies and more); below that a side without moves scores 0.
TEST(Search, NoMoveScoresByDepthAndCheck) {
  struct Case {
    const std::string* diagram;
    int ply;
    int white_to_move_score;
  };
  const Case cases[] = {
      {&WHITE_BOXED_IN_CHECK, 2, 0},      {&WHITE_BOXED_IN_CHECK, 3, 0},
      {&WHITE_BOXED_IN_CHECK, 4, -10004}, {&WHITE_BOXED_IN_CHECK, 5, -10005},
      {&WHITE_BOXED_IN_CHECK, 7, -10007}, {&WHITE_BOXED_NO_CHECK, 2, 0},
      {&WHITE_BOXED_NO_CHECK, 4, 0},      {&WHITE_BOXED_NO_CHECK, 6, 0},
  };
  for (const Case& c : cases) {
    PLY = static_cast<s8>(c.ply);
    set_position(*c.diagram);
    EXPECT_EQ(OBLICZB(static_cast<s8>(c.ply), -500, -OPEN, OPEN, 0, nullptr, 0), c.white_to_move_score)
        << c.ply;
    set_position(flip_diagram(*c.diagram));
    EXPECT_EQ(OBLICZC(static_cast<s8>(c.ply), 500, -OPEN, OPEN, 0, nullptr, 0), -c.white_to_move_score)
        << c.ply;
  }
  // The last ply in check without any move scores 0 as well.
  set_position(WHITE_BOXED_IN_CHECK);
  EXPECT_EQ(OBLICZBPLY1(-500, -OPEN, OPEN), 0);
  set_position(flip_diagram(WHITE_BOXED_IN_CHECK));
  EXPECT_EQ(OBLICZCPLY1(500, -OPEN, OPEN), 0);
}

TEST(Search, NullMoveFailsHighWithBetaPlusOneOnlyUnderItsConditions) {
  PLY = 4;
  set_position(QUEEN_UP);
  const int d = OCENAMAT(PL);
  ASSERT_EQ(d, 900);
  EXPECT_EQ(OBLICZB(4, d, -100, 0, 0, nullptr, 0), 1);
  EXPECT_EQ(OBLICZB(5, d, 100, 200, 0, nullptr, 0), 201);
  // Inside a null-move search no second null move: the real score comes back.
  EXPECT_GT(OBLICZB(4, d, -100, 0, 1, nullptr, 0), 500);
  // Not with beta at 11000 or more.
  EXPECT_NE(OBLICZB(4, 11500, 10990, 11000, 0, nullptr, 0), 11001);
  // Not when Black has three list entries or fewer.
  set_position(
      "....k..."
      "pp......"
      "........"
      "........"
      "........"
      "........"
      "PPP....."
      "...HK...");
  EXPECT_GT(OBLICZB(4, OCENAMAT(PL), -100, 0, 0, nullptr, 0), 500);

  // Black's null move: alfa - 1.
  set_position(flip_diagram(QUEEN_UP));
  EXPECT_EQ(OBLICZC(4, -900, 0, 100, 0, nullptr, 0), -1);
  EXPECT_EQ(OBLICZC(6, -900, -200, -100, 0, nullptr, 0), -201);
  EXPECT_LT(OBLICZC(4, -900, 0, 100, 1, nullptr, 0), -500);
  EXPECT_NE(OBLICZC(4, -11500, -11000, -10990, 0, nullptr, 0), -11001);
}

TEST(Search, KillerInsertionMovesToFront) {
  struct Case {
    int ilk;
    RUCH move;
    std::vector<int> expected_nr;  // slots 0 .. ilk of the row afterwards
  };
  // Row before each case: slot i holds {i + 1, 30 + i}; slot ilk and later
  // must never change.
  const Case cases[] = {
      {14, {4, 33}, {4, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},   // was in slot 3
      {14, {60, 70}, {60, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15}},  // new: slot 13 dropped
      {14, {1, 30}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},   // already first
      {3, {60, 70}, {60, 1, 2, 4}},                                         // 3 slots at 7 plies
      {3, {5, 34}, {5, 1, 2, 4}},  // in slot 4, outside the 3 in use: new
  };
  for (const Case& c : cases) {
    for (int i = 0; i < KILLER_SLOTS; ++i) {
      KILB[9][i] = RUCH{static_cast<s8>(i + 1), static_cast<s8>(30 + i)};
      KILC[9][i] = KILB[9][i];
    }
    WSTAWKILLERSB(c.move.nr, c.move.napole, c.ilk, 9);
    WSTAWKILLERSC(c.move.nr, c.move.napole, c.ilk, 9);
    for (int i = 0; i <= c.ilk; ++i) {
      EXPECT_EQ(KILB[9][i].nr, c.expected_nr[i]) << "ilk " << c.ilk << " slot " << i;
      EXPECT_EQ(KILC[9][i], KILB[9][i]);
    }
    EXPECT_EQ(KILB[9][0], c.move);
    // A slot keeps its own target when it moves.
    for (int i = 1; i <= c.ilk; ++i) {
      if (KILB[9][i].nr != c.move.nr) {
        EXPECT_EQ(KILB[9][i].napole, 29 + KILB[9][i].nr);
      }
    }
  }
  for (int i = 0; i < KILLER_SLOTS; ++i) KILB[9][i] = KILC[9][i] = RUCH{0, 0};
}

// Queen takes a pawn that a pawn defends, the rook likewise: both losing;
// the knight takes a bishop (not worth 50 less): good.
TEST(Search, LosingCapturesGoBehindAndTheSwappedInOneIsNotTested) {
  const std::string diagram =
      "......k."
      "........"
      "....p..."
      "..pp...."
      "Wp..g..."
      "..S....."
      "........"
      "...H..K.";
  for (bool white : {true, false}) {
    set_position(white ? diagram : flip_diagram(diagram));
    // Squares as seen from the side to move (flipped for Black).
    auto sq = [&](int s) { return white ? s : (9 - s / 10) * 10 + s % 10; };
    auto at = [&](int s) { return white ? white_at(sq(s)) : black_at(sq(s)); };
    const RUCH queen{at(14), static_cast<s8>(sq(54))};  // d1 x d5
    const RUCH knight{at(33), static_cast<s8>(sq(55))};  // c3 x e5... the bishop
    const RUCH rook{at(41), static_cast<s8>(sq(42))};    // a4 x b4
    struct Case {
      std::vector<RUCH> before, after;
      int good;
    };
    const Case cases[] = {
        {{queen, knight, rook}, {rook, knight, queen}, 2},
        {{knight, queen, rook}, {knight, rook, queen}, 2},
        {{knight}, {knight}, 1},
        {{rook}, {rook}, 0},
    };
    for (const Case& c : cases) {
      RUCH list[8];
      std::copy(c.before.begin(), c.before.end(), list);
      const int n = static_cast<int>(c.before.size());
      const int g = white ? losing_captures_back_b(list, n) : losing_captures_back_c(list, n);
      EXPECT_EQ(g, c.good) << white;
      EXPECT_EQ(std::vector<RUCH>(list, list + n), c.after) << white;
    }
  }
}

TEST(Search, LastPlyStandsPatAndCapturesOnly) {
  // White's rook can take an undefended Black queen.
  const std::string diagram =
      "......k."
      "........"
      "........"
      "...h...."
      "........"
      "........"
      "........"
      "...W..K.";
  set_position(diagram);
  const int queen = -WART[B_QUEEN];
  // Stand pat at or above beta returns d at once, captures or not.
  EXPECT_EQ(OBLICZBPLY1(100, 0, 100), 100);
  EXPECT_EQ(OBLICZBPLY1(100, -OPEN, OPEN), 100 + queen);
  set_position(flip_diagram(diagram));
  EXPECT_EQ(OBLICZCPLY1(-100, -100, 0), -100);
  EXPECT_EQ(OBLICZCPLY1(-100, -OPEN, OPEN), -100 - WART[W_QUEEN]);
  // No capture at all: d.
  set_position(QUEEN_UP);
  EXPECT_EQ(OBLICZBPLY1(-30, -100, 100), -30);
  set_position(flip_diagram(QUEEN_UP));
  EXPECT_EQ(OBLICZCPLY1(30, -100, 100), 30);
}

TEST(Search, LastPlyInCheckSearchesEveryMoveEvenAboveBeta) {
  // The White king on e1 in check from the rook on e8 must step aside; the
  // stand-pat score above beta does not end the node.
  set_position(
      "k...w..."
      "........"
      "........"
      "........"
      "........"
      "........"
      "........"
      "....K...");
  const int e = OBLICZBPLY1(5000, -OPEN, 0);
  EXPECT_EQ(e, 5000);  // a king step, nothing captured, the rook cannot take the king
  // Steps onto attacked squares lose the king (the capture estimate finds
  // the king capture); taking the undefended rook is best.
  set_position(
      "k...w..."
      "........"
      "........"
      "........"
      "........"
      "........"
      "...w...."
      "....K...");
  EXPECT_EQ(OBLICZBPLY1(0, -OPEN, OPEN), -WART[B_ROOK]);  // king takes the rook on d2
}

TEST(Search, PosortujRanksPawnCapturesAndPawnCoveredSquares) {
  // Pawn c4 and knight c3 can both take the undefended knight on d5, the
  // knight also the one on b5.  The pawn's capture gets the bonus and comes
  // first although listed last; the knight's two equal captures keep their
  // order.
  set_position(
      "......k."
      "........"
      "........"
      ".s.s...."
      "..P....."
      "..S....."
      "........"
      "......K.");
  const s8 none[100] = {};
  const s8 n = white_at(33), p = white_at(43);
  RUCH captures[3] = {{n, 54}, {n, 52}, {p, 54}};
  POSORTUJB(captures, 3, 3, none);
  EXPECT_EQ(captures[0], (RUCH{p, 54}));
  EXPECT_EQ(captures[1], (RUCH{n, 54}));
  EXPECT_EQ(captures[2], (RUCH{n, 52}));
  // The same for Black on the flipped board.
  set_position(flip_diagram(
      "......k."
      "........"
      "........"
      ".s.s...."
      "..P....."
      "..S....."
      "........"
      "......K."));
  const s8 bn = black_at(63), bp = black_at(53);
  RUCH black[3] = {{bn, 44}, {bn, 42}, {bp, 44}};
  POSORTUJC(black, 3, 3, none);
  EXPECT_EQ(black[0], (RUCH{bp, 44}));
  EXPECT_EQ(black[1], (RUCH{bn, 44}));

  // Quiet knight moves from b1: the one onto a square covered by a Black
  // pawn (marked in the map) drops 300 and goes last.
  set_position(
      "......k."
      "........"
      "........"
      "........"
      "........"
      "........"
      "........"
      ".S....K.");
  s8 si[100] = {};
  si[33] = 0x01;
  const s8 b1 = white_at(12);
  RUCH quiet[3] = {{b1, 33}, {b1, 31}, {b1, 24}};  // c3, a3, d2
  POSORTUJB(quiet, 0, 3, si);
  EXPECT_EQ(quiet[2].napole, 33);
}

// Walks a recorded tree: every entry's score is what was recorded, children
// only under the first level, none beyond ile1.
TEST(Search, TreeRecordsSearchedMovesAndCountsAfterCutOffs) {
  // Null-move cut-off of a level-1 node: nothing recorded.
  set_position(flip_diagram(QUEEN_UP));
  PLY = 4;
  wezel node;
  node.inic();
  const long live = wezel::zywe;
  EXPECT_EQ(OBLICZC(4, -900, 0, 100, 0, &node, 1), -1);
  EXPECT_EQ(node.ile1, 0);
  EXPECT_EQ(wezel::zywe, live);

  // White to move, window far above anything reachable: every move is
  // searched and recorded; below each, Black's first reply already falls
  // to alfa, so every level-2 node ends with one entry.
  set_position(
      "......k."
      "pp......"
      "........"
      "...h...."
      "........"
      "........"
      "PP......"
      "...W..K.");
  const int d = OCENAMAT(PL);
  node.inic();
  PLY = 4;
  OBLICZB(4, d, d + 3000, d + 3001, 1, &node, 1);
  RUCH quiet[100], captures[120];
  s8 nbic = 0;
  s8 si[100];
  SIATKAC(PL, si, CP);
  const int nquiet = RUCHYB(PL, BP, quiet, captures, WYJ, &nbic, si);
  EXPECT_EQ(node.ile1, nquiet + nbic);
  EXPECT_EQ(node.ile2, node.ile1);
  EXPECT_EQ(wezel::zywe - live, node.ile1);
  for (int b = 0; b < node.ile1; ++b) {
    ASSERT_NE(node.nast[b], nullptr);
    EXPECT_EQ(node.nast[b]->ile1, 1) << b;
    EXPECT_EQ(node.nast[b]->nast[0], nullptr);
  }
  node.zwolnij();
  EXPECT_EQ(wezel::zywe, live);

  // Window far below: White's first move already reaches beta; one entry.
  node.inic();
  EXPECT_GE(OBLICZB(4, d, d - 3001, d - 3000, 1, &node, 1), d - 3000);
  EXPECT_EQ(node.ile1, 1);
  node.zwolnij();
  // Without the flag nothing is recorded or allocated.
  node.inic();
  OBLICZB(4, d, -OPEN, OPEN, 1, &node, 0);
  EXPECT_EQ(node.ile1, 0);
  EXPECT_EQ(wezel::zywe, live);
}

TEST(Search, LeavesThePositionAsItFoundIt) {
  struct Case {
    std::string diagram;
    int w0, w1, w2, w3;
  };
  const Case cases[] = {
      // Start position.
      {"wsghkgswppppppppPPPPPPPPWSGHKGSW", 3, 3, 0, 0},
      // Both sides may castle, an en-passant capture is open (d6), a pawn
      // can promote with and without capture, pieces hang.
      {"w...k..w"
       "pPp..ppp"
       "..s..s.."
       "...pP..."
       ".g..h..."
       "..S..S.."
       "PPPG.PpP"
       "W...K..W",
       3, 3, 0, 64},
      // Black to move at the root of its own search with en passant on e3.
      {"....k..."
       "...p...."
       "........"
       "........"
       "...pP..."
       "........"
       "........"
       "....K...",
       0, 0, 35, 0},
  };
  for (const Case& c : cases) {
    std::string diagram = c.diagram;
    if (diagram.size() == 32) diagram = diagram.substr(0, 16) + std::string(32, '.') + diagram.substr(16);
    for (int ply : {2, 3, 5}) {
      set_position(diagram, c.w0, c.w1, c.w2, c.w3);
      const Snapshot before = Snapshot::take();
      PLY = static_cast<s8>(ply);
      wezel node;
      node.inic();
      OBLICZB(static_cast<s8>(ply), 0, -OPEN, OPEN, 0, &node, 1);
      node.zwolnij();
      EXPECT_TRUE(Snapshot::take() == before) << "White " << ply;
      OBLICZB(static_cast<s8>(ply), 0, -20, -19, 0, nullptr, 0);
      EXPECT_TRUE(Snapshot::take() == before) << "White null window " << ply;
      OBLICZC(static_cast<s8>(ply), 0, -OPEN, OPEN, 0, nullptr, 0);
      OBLICZC(static_cast<s8>(ply), 0, 19, 20, 0, nullptr, 0);
      EXPECT_TRUE(Snapshot::take() == before) << "Black " << ply;
      RUCH list[120], quiet[100];
      s8 nbic = 0;
      s8 si[100];
      SIATKAC(PL, si, CP);
      const int nq = RUCHYB(PL, BP, quiet, list, WYJ, &nbic, si);
      for (int i = 0; i < nq; ++i) list[nbic + i] = quiet[i];
      ITERACJASORTB(2, list, nbic + nq, 1);
      POSORTUJB(list, nbic, nbic + nq, si);
      EXPECT_TRUE(Snapshot::take() == before) << "ordering " << ply;
    }
  }
}

namespace {

// White: pawn h2, knight b1, king g1; Black: king a8, pawns a7 b7 c7.  No
// captures; White's moves in generation order (list order pawn, knight,
// king; each piece in its table or step order) are
// h2h3 h2h4 b1c3 b1d2 b1a3 g1g2 g1h1 g1f1 g1f2, and on the flipped board
// Black's are h7h6 h7h5 g8h8 g8g7 g8f7 g8f8 b8a6 b8c6 b8d7.
const std::string KILLER_BOARD =
    "k......."
    "ppp....."
    "........"
    "........"
    "........"
    "........"
    ".......P"
    ".S....K.";

// A move of the side to move from its text, as {list index, target}.
RUCH move_of(const std::string& text, bool white) {
  const s8 from = square_of_text(text[0], text[1]);
  return RUCH{white ? white_at(from) : black_at(from), square_of_text(text[2], text[3])};
}

std::string text_of(RUCH m, bool white) {
  char out[5] = {};
  square_to_text(white ? BP[m.nr][1] : CP[m.nr][1], out);
  square_to_text(m.napole, out + 2);
  return out;
}

// Searches the position at `ply` with an open window (no null move, no
// cut-off) and returns the moves in the order they were searched, read from
// the node the search records into.
std::vector<std::string> searched_order(bool white, int ply) {
  PLY = static_cast<s8>(ply + 1);  // record this node, allocate nothing
  wezel node;
  node.inic();
  const int d = OCENAMAT(PL);
  if (white)
    OBLICZB(static_cast<s8>(ply), d, -OPEN, OPEN, 0, &node, 1);
  else
    OBLICZC(static_cast<s8>(ply), d, -OPEN, OPEN, 0, &node, 1);
  std::vector<std::string> order;
  for (int b = 0; b < node.ile1; ++b) order.push_back(text_of(node.ruch[b], white));
  EXPECT_EQ(node.nast[0], nullptr);
  return order;
}

}  // namespace

// The killer step: each killer slot, in order, brings its move to the
// current place (a move already there stays and still uses the slot), a
// killer not in the list only uses its slot; from 4 to 6 plies, once the
// slots are used up, the rest of the list is sorted by the heuristics,
// killers already placed included when the last slot placed one.
TEST(Search, KillersComeForwardSlotBySlot) {
  struct Case {
    bool white;
    int ply;
    std::vector<std::pair<int, std::string>> killers;  // slot, move text
    std::vector<std::string> expected;  // searched order; empty: see below
    int sorted_from;                    // first place sorted by POSORTUJ, -1 none
  };
  const Case cases[] = {
      {true, 2, {}, {"h2h3", "h2h4", "b1c3", "b1d2", "b1a3", "g1g2", "g1h1", "g1f1", "g1f2"}, -1},
      // The first killer comes from the end, the second is no move of this
      // position, the third is already in place.
      {true, 2, {{0, "g1f2"}, {1, "b1e4"}, {2, "h2h4"}},
       {"g1f2", "h2h4", "b1c3", "b1d2", "b1a3", "g1g2", "g1h1", "g1f1", "h2h3"}, -1},
      // A killer at the current place stays; the next one is swapped in.
      {true, 2, {{0, "h2h3"}, {1, "g1f1"}},
       {"h2h3", "g1f1", "b1c3", "b1d2", "b1a3", "g1g2", "g1h1", "h2h4", "g1f2"}, -1},
      // Slots past the first empty one still count: the last slot in use.
      {true, 3, {{9, "b1a3"}}, {"b1a3", "h2h4", "b1c3", "b1d2", "h2h3", "g1g2", "g1h1", "g1f1", "g1f2"}, -1},
      {false, 2, {{0, "b8d7"}, {1, "g8h8"}},
       {"b8d7", "g8h8", "h7h5", "g8g7", "g8f7", "g8f8", "b8a6", "b8c6", "h7h6"}, -1},
      // Four plies: the killer first, then the rest sorted once.
      {true, 4, {{0, "b1a3"}}, {"b1a3", "h2h4", "b1c3", "b1d2", "h2h3", "g1g2", "g1h1", "g1f1", "g1f2"}, 1},
      {false, 5, {{3, "b8a6"}}, {"b8a6", "h7h5", "g8h8", "g8g7", "g8f7", "g8f8", "h7h6", "b8c6", "b8d7"}, 1},
      // The killer in the last slot (12 at four plies) is placed and the
      // slots are used up at once, so the sort takes in the killer too.
      {true, 4, {{11, "b1a3"}}, {"b1a3", "h2h4", "b1c3", "b1d2", "h2h3", "g1g2", "g1h1", "g1f1", "g1f2"}, 0},
  };
  for (const Case& c : cases) {
    set_position(c.white ? KILLER_BOARD : flip_diagram(KILLER_BOARD));
    RUCH(&row)[KILLER_SLOTS] = c.white ? KILB[c.ply] : KILC[c.ply];
    for (RUCH& slot : row) slot = RUCH{0, 0};
    for (const auto& [slot, text] : c.killers) row[slot] = move_of(text, c.white);
    std::vector<std::string> expected = c.expected;
    if (c.sorted_from >= 0) {
      // The heuristic order of the places from sorted_from on, as POSORTUJ
      // gives it for the list as it stands there.
      s8 si[100];
      RUCH rest[16];
      const int n = static_cast<int>(expected.size());
      for (int i = 0; i < n; ++i) rest[i] = move_of(expected[i], c.white);
      if (c.white) {
        SIATKAC(PL, si, CP);
        POSORTUJB(rest + c.sorted_from, 0, n - c.sorted_from, si);
      } else {
        SIATKAB(PL, si, BP);
        POSORTUJC(rest + c.sorted_from, 0, n - c.sorted_from, si);
      }
      for (int i = 0; i < n; ++i) expected[i] = text_of(rest[i], c.white);
    }
    EXPECT_EQ(searched_order(c.white, c.ply), expected) << (c.white ? "White" : "Black") << " ply " << c.ply;
    // No cut-off: the killers are where they were.
    for (const auto& [slot, text] : c.killers) EXPECT_EQ(row[slot], move_of(text, c.white));
    for (RUCH& slot : row) slot = RUCH{0, 0};
  }
}

// From 7 plies on the shallow search orders the whole list and its first
// move is searched first (here the knight taking the queen on d2); killers
// come in from the second place, three slots only.  A killer that the
// shallow search already put first is not found behind it and uses up its
// slot.
TEST(Search, DeepNodesTakeThreeKillersBehindTheFirstMove) {
  const std::string board =
      "k......."
      "ppp....."
      "........"
      "........"
      "........"
      "........"
      "...h...P"
      ".S....K.";
  struct Case {
    bool white;
    std::vector<std::string> killers;  // slots 0 .. 3
  };
  const Case cases[] = {
      {true, {"g1h1", "b1a3", "h2h3", "g1f1"}},
      {true, {"b1d2", "g1h1", "b1a3", "h2h3"}},  // the first slot holds the first move
      {false, {"g8h8", "b8a6", "h7h6", "g8f8"}},
  };
  for (const Case& c : cases) {
    set_position(c.white ? board : flip_diagram(board));
    RUCH(&row)[KILLER_SLOTS] = c.white ? KILB[7] : KILC[7];
    for (RUCH& slot : row) slot = RUCH{0, 0};
    for (std::size_t i = 0; i < c.killers.size(); ++i) row[i] = move_of(c.killers[i], c.white);
    const std::vector<std::string> order = searched_order(c.white, 7);
    ASSERT_GE(order.size(), 6u);
    EXPECT_EQ(order[0], c.white ? "b1d2" : "b8d7");
    std::vector<std::string> placed;
    for (int i = 0; i < 3; ++i)
      if (c.killers[i] != order[0]) placed.push_back(c.killers[i]);
    EXPECT_EQ(std::vector<std::string>(order.begin() + 1, order.begin() + 1 + placed.size()), placed)
        << (c.white ? "White" : "Black");
    // The fourth slot is not used: its move is not brought in behind them.
    EXPECT_NE(order[1 + placed.size()], c.killers[3]) << (c.white ? "White" : "Black");
    for (RUCH& slot : row) slot = RUCH{0, 0};
  }
}
