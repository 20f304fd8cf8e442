// Engine A's make/unmake pairs: exact restoration over random games, the
// results of the special moves, and the en-passant square without a victim.
#include <gtest/gtest.h>

#include <random>

#include "tests/test_korvelan_gen_position.h"

namespace {

using namespace korvelan;
using testpos::Snapshot;

// The generated move of the side to move from one square to another
// (castling by its king target); fails the test when there is none.
RUCH find_move(bool black, int from, int to) {
  const s8(*list)[2] = black ? CP : BP;
  const int king_home = black ? 85 : 15;
  for (RUCH m : testpos::full_moves(black)) {
    if (m.napole == KING_SIDE && from == king_home && to == king_home + 2) return m;
    if (m.napole == QUEEN_SIDE && from == king_home && to == king_home - 2) return m;
    if (m.napole > 0 && list[m.nr][1] == from && m.napole == to) return m;
  }
  ADD_FAILURE() << "no move " << from << "-" << to;
  return RUCH{0, 0};
}

int make_light(bool black, s8* z, RUCH m) {
  return black ? MAKEMOVEC(z, m.nr, m.napole) : MAKEMOVEB(z, m.nr, m.napole);
}
void unmake_light(bool black, const s8* z, RUCH m) {
  black ? UNMAKEMOVEC(z, m.nr, m.napole) : UNMAKEMOVEB(z, m.nr, m.napole);
}

// What a make routine must return for m: minus the victim's value, the
// fixed en-passant and promotion figures, 0 otherwise; White's view.
int expected_result(bool black, RUCH m) {
  if (m.napole < 0) return 0;
  const s8(*list)[2] = black ? CP : BP;
  const s8 code = list[m.nr][0];
  const int from = list[m.nr][1];
  const int to = m.napole;
  const int sign = black ? -1 : 1;
  const bool pawn = code == (black ? B_PAWN : W_PAWN);
  if (pawn && PL[to] == EMPTY && (to - from) % 10 != 0) return sign * 100;
  int result = -WART[PL[to]];
  if (pawn && rank_of(to) == (black ? 1 : 8)) result += sign * 800;
  return result;
}

const char* const STARTS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/1P4p1/8/3pP3/8/8/1p4P1/4K3 w - d6 0 1",
};

// Random games from several positions: at every ply each generated move is
// made and unmade with both pairs (the light one off castling), and the
// position must come back byte for byte; the light pair must produce the
// same position and result as the full one.  Now and then the lists are
// rebuilt, as between moves of a game; otherwise the game is unwound at the
// end and must give back its first position.
TEST(KorvelanMake, BothPairsRestoreOverRandomGames) {
  std::mt19937 rng(20240601);
  int checked = 0;
  for (const char* start : STARTS) {
    for (const std::string& fen : {std::string(start), testpos::flip_fen(start)}) {
      for (int game = 0; game < 12; ++game) {
        bool black = testpos::set_fen(fen);
        Snapshot base = Snapshot::take();
        struct Made {
          bool black;
          RUCH m;
          s8 z[FULL_RECORD];
        };
        std::vector<Made> stack;
        for (int ply = 0; ply < 100; ++ply) {
          const Snapshot before = Snapshot::take();
          for (RUCH m : testpos::full_moves(black)) {
            s8 z[FULL_RECORD];
            const int expected = expected_result(black, m);
            const int result = testpos::make_full(black, z, m);
            ASSERT_EQ(result, expected) << fen << " ply " << ply;
            ASSERT_TRUE(position_is_ok());
            ASSERT_EQ(ILB, before.ilb);
            ASSERT_EQ(ILC, before.ilc);
            const Snapshot after_full = Snapshot::take();
            testpos::unmake_full(black, z, m);
            ASSERT_TRUE(Snapshot::take() == before) << fen << " ply " << ply;
            if (m.napole < 0) continue;
            s8 zl[LIGHT_RECORD];
            ASSERT_EQ(make_light(black, zl, m), expected);
            ASSERT_TRUE(Snapshot::take() == after_full);
            unmake_light(black, zl, m);
            ASSERT_TRUE(Snapshot::take() == before);
            ++checked;
          }
          const std::vector<RUCH> legal = testpos::legal_moves(black);
          if (legal.empty()) break;
          Made made{black, legal[rng() % legal.size()], {}};
          testpos::make_full(black, made.z, made.m);
          stack.push_back(made);
          black = !black;
          if (rng() % 8 == 0) {
            korvelan::skroctablice();
            base = Snapshot::take();
            stack.clear();
          }
        }
        while (!stack.empty()) {
          const Made& made = stack.back();
          testpos::unmake_full(made.black, made.z, made.m);
          stack.pop_back();
        }
        ASSERT_TRUE(Snapshot::take() == base) << fen << " game " << game;
      }
    }
  }
  EXPECT_GT(checked, 10000);
}

// The special moves of both colours: result, the squares and list entries
// they change, WYJ after the move, and full restoration.
TEST(KorvelanMake, SpecialMoves) {
  struct Case {
    const char* what;
    const char* fen;
    int from, to;
    int result;  // fixed part of the make result
    int victim;  // code whose WART value is subtracted from it, 0 for none
    int changed_square, changed_value;  // one more square to check after the move
    int list_code;  // code of the mover's entry after the move
    s8 wyj[4];      // WYJ after the move
  };
  const Case cases[] = {
      {"white en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 55, 64, 100, 0, 54, EMPTY, W_PAWN, {0, 0, 0, 0}},
      {"black en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", 45, 34, -100, 0, 44, EMPTY, B_PAWN, {0, 0, 0, 0}},
      {"white promotion with capture", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 72, 81, 800, B_ROOK, 81, W_QUEEN, W_QUEEN,
       {0, 0, 0, 0}},
      {"black promotion with capture", "4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", 22, 11, -800, W_ROOK, 11, B_QUEEN,
       B_QUEEN, {0, 0, 0, 0}},
      {"white promotion", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 72, 82, 800, 0, 82, W_QUEEN, W_QUEEN, {0, 0, 0, 0}},
      {"black promotion", "4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", 22, 12, -800, 0, 12, B_QUEEN, B_QUEEN, {0, 0, 0, 0}},
      {"white double step", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 25, 45, 0, 0, 25, EMPTY, W_PAWN, {0, 0, 35, 0}},
      {"black double step", "4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", 75, 55, 0, 0, 75, EMPTY, B_PAWN, {0, 0, 0, 65}},
      {"quiet move clears en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 15, 16, 0, 0, 15, EMPTY, W_KING,
       {0, 0, 0, 0}},
      {"white king side", "r3k2r/8/8/3p4/8/8/8/R3K2R w KQkq d6 0 1", 15, 17, 0, 0, 16, W_ROOK, W_ROOK, {0, 3, 0, 0}},
      {"white queen side", "r3k2r/8/8/3p4/8/8/8/R3K2R w KQkq d6 0 1", 15, 13, 0, 0, 14, W_ROOK, W_ROOK, {0, 3, 0, 0}},
      {"black king side", "r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 0 1", 85, 87, 0, 0, 86, B_ROOK, B_ROOK, {3, 0, 0, 0}},
      {"black queen side", "r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 0 1", 85, 83, 0, 0, 84, B_ROOK, B_ROOK, {3, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool black = testpos::set_fen(c.fen);
    const Snapshot before = Snapshot::take();
    const RUCH m = find_move(black, c.from, c.to);
    s8(*own)[2] = black ? CP : BP;
    s8(*enemy)[2] = black ? BP : CP;
    // The victim's entry, found on the board before the move.
    int victim_index = -1;
    const int victim_square = c.result == 100 || c.result == -100 ? c.changed_square : c.to;
    for (int i = 0; i < (black ? ILB : ILC); ++i)
      if (enemy[i][1] == victim_square) victim_index = i;
    const int victim_value = c.victim ? WART[c.victim] : 0;

    s8 z[FULL_RECORD];
    EXPECT_EQ(testpos::make_full(black, z, m), c.result - victim_value);
    EXPECT_EQ(PL[c.changed_square], c.changed_value);
    EXPECT_EQ(own[m.nr][0], c.list_code);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(WYJ[i], c.wyj[i]) << "WYJ[" << i << "]";
    if (m.napole < 0) {
      EXPECT_EQ(own[black ? KROLC : KROLB][1], c.to);
      EXPECT_EQ(PL[c.to], black ? B_KING : W_KING);
      EXPECT_EQ(PL[c.from], EMPTY);
    }
    if (victim_index >= 0) {
      EXPECT_EQ(enemy[victim_index][0], 0);
      EXPECT_EQ(enemy[victim_index][1], 0);
    }
    EXPECT_TRUE(position_is_ok());
    testpos::unmake_full(black, z, m);
    EXPECT_TRUE(Snapshot::take() == before);

    if (m.napole < 0) continue;
    s8 zl[LIGHT_RECORD];
    EXPECT_EQ(make_light(black, zl, m), c.result - victim_value);
    for (int i = 2; i < 4; ++i) EXPECT_EQ(WYJ[i], c.wyj[i]) << "WYJ[" << i << "]";
    unmake_light(black, zl, m);
    EXPECT_TRUE(Snapshot::take() == before);
  }
}

// An en-passant square with no pawn behind it (a state the loader refuses,
// set here by hand): the pawn's move onto it is generated, but making it
// takes nothing, writes no list entry, and unmaking restores everything.
TEST(KorvelanMake, EnPassantSquareWithoutVictim) {
  for (bool black : {false, true}) {
    SCOPED_TRACE(black ? "black" : "white");
    testpos::set_fen(black ? "4k3/8/8/8/4p3/8/8/4K3 b - - 0 1" : "4k3/8/8/4P3/8/8/8/4K3 w - - 0 1");
    WYJ[black ? 2 : 3] = static_cast<s8>(black ? 34 : 64);  // d3 / d6, nothing on d4 / d5
    const Snapshot before = Snapshot::take();
    const RUCH m = find_move(black, black ? 45 : 55, black ? 34 : 64);
    s8 z[FULL_RECORD];
    EXPECT_EQ(testpos::make_full(black, z, m), 0);
    EXPECT_EQ(std::memcmp(black ? BP : CP, black ? before.bp : before.cp, sizeof BP), 0);
    EXPECT_EQ(PL[black ? 44 : 54], EMPTY);
    EXPECT_TRUE(position_is_ok());
    testpos::unmake_full(black, z, m);
    EXPECT_TRUE(Snapshot::take() == before);

    s8 zl[LIGHT_RECORD];
    EXPECT_EQ(make_light(black, zl, m), 0);
    EXPECT_EQ(std::memcmp(black ? BP : CP, black ? before.bp : before.cp, sizeof BP), 0);
    unmake_light(black, zl, m);
    EXPECT_TRUE(Snapshot::take() == before);
  }
}

}  // namespace
