// Engine A's attack tests, attack maps and move generators: the cases
// that decide move orders, king steps, castling, promotions, en passant,
// king captures and list bounds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/test_korvelan_gen_position.h"

namespace {

using namespace korvelan;

// Text of a move in the engine's notation, castling as the king's move.
std::string text(bool black, RUCH m) {
  const s8(*list)[2] = black ? CP : BP;
  const int home = black ? 85 : 15;
  const int from = m.napole < 0 ? home : list[m.nr][1];
  const int to = m.napole == KING_SIDE ? home + 2 : m.napole == QUEEN_SIDE ? home - 2 : m.napole;
  char t[5] = {};
  square_to_text(from, t);
  square_to_text(to, t + 2);
  return t;
}

std::string text(bool black, const std::vector<RUCH>& moves) {
  std::string out;
  for (RUCH m : moves) {
    if (!out.empty()) out += ' ';
    out += text(black, m);
  }
  return out;
}

enum class Generator { full, all, captures };

struct Lists {
  int result;
  std::vector<RUCH> quiet;
  std::vector<RUCH> captures;
};

// Runs one generator of the side on the global position.
Lists generate(Generator g, bool black) {
  RUCH ru[QUIET_CAPACITY];
  RUCH bi[CAPTURE_CAPACITY];
  s8 ilb = 0;
  s8 si[100];
  Lists out{};
  if (g == Generator::captures) {
    out.result = black ? BICIAC(PL, CP, bi, WYJ) : BICIAB(PL, BP, bi, WYJ);
    if (out.result > 0) out.captures.assign(bi, bi + out.result);
    return out;
  }
  if (g == Generator::full) {
    black ? SIATKAB(PL, si, BP) : SIATKAC(PL, si, CP);
    out.result = black ? RUCHYC(PL, CP, ru, bi, WYJ, &ilb, si) : RUCHYB(PL, BP, ru, bi, WYJ, &ilb, si);
  } else {
    out.result = black ? SUPERRUCHYC(PL, CP, ru, bi, WYJ, &ilb) : SUPERRUCHYB(PL, BP, ru, bi, WYJ, &ilb);
  }
  if (out.result >= 0) out.quiet.assign(ru, ru + out.result);
  out.captures.assign(bi, bi + ilb);
  return out;
}

bool contains(const std::string& moves, const std::string& move) {
  return (" " + moves + " ").find(" " + move + " ") != std::string::npos;
}

// ------------------------------------------------------------ attack tests

TEST(KorvelanAttack, TableOfCases) {
  struct Case {
    const char* fen;
    int square;
    bool by_black;
    int expected;
    const char* why;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", 15, false, 1, "own rook next to the king"},
      {"4k3/8/8/8/8/4Q3/4R3/4K3 w - - 0 1", 15, false, 1, "rook e2 before queen e3"},
      {"4k3/8/8/8/8/4Q3/4n3/4K3 w - - 0 1", 15, false, 0, "black piece e2 hides queen e3"},
      {"4k3/8/8/8/3P4/8/8/K7 w - - 0 1", 53, false, 1, "pawn d4 attacks c5"},
      {"4k3/8/8/8/3P4/8/8/K7 w - - 0 1", 55, false, 1, "pawn d4 attacks e5"},
      {"4k3/8/8/8/3P4/8/8/K7 w - - 0 1", 54, false, 0, "pawn d4 not d5"},
      {"4k3/8/8/8/3P4/8/8/K7 w - - 0 1", 33, false, 0, "pawn d4 not c3"},
      {"4k3/8/8/3p4/8/8/8/K7 w - - 0 1", 44 - 1, true, 1, "black pawn d5 attacks c4"},
      {"4k3/8/8/3p4/8/8/8/K7 w - - 0 1", 63, true, 0, "black pawn d5 not c6"},
      {"Q3k3/8/8/8/8/8/8/4K3 w - - 0 1", 11, false, 1, "a1 from the queen on a8"},
      {"4k3/8/8/8/8/1N6/8/4K3 w - - 0 1", 11, false, 1, "a1 from the knight on b3"},
      {"4k3/8/8/8/8/8/8/1R2K3 w - - 0 1", 11, false, 1, "a1 from the rook on b1"},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", 11, false, 0, "king e1 blocks the h1 rook"},
      {"4k3/8/8/8/8/8/1B6/4K3 w - - 0 1", 11, false, 1, "adjacent bishop on b2"},
      {"7k/8/8/8/8/8/8/B3K3 w - - 0 1", 88, false, 1, "long diagonal a1 to h8"},
      {"7k/8/8/8/3p4/8/8/B3K3 w - - 0 1", 88, false, 0, "diagonal blocked on d4"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 11, false, 0, "empty corner"},
  };
  for (const Case& c : cases) {
    testpos::set_fen(c.fen);
    const int got = c.by_black ? ODBICIAC(static_cast<s8>(c.square)) : ODBICIAB(static_cast<s8>(c.square));
    EXPECT_EQ(got, c.expected) << c.why;
  }
  // A king attacks all eight neighbours, and only those.
  testpos::set_fen("7k/8/8/8/4K3/8/8/8 w - - 0 1");
  for (int s = 11; s <= 88; ++s) {
    if (file_of(s) == 0 || file_of(s) == 9) continue;
    const bool near = s != 45 && std::abs(rank_of(s) - 4) <= 1 && std::abs(file_of(s) - 5) <= 1;
    EXPECT_EQ(ODBICIAB(static_cast<s8>(s)), near ? 1 : 0) << s;
  }
}

// The map and the attack test answer the same question, apart from the
// rays that the map runs on through the enemy king: with that king taken
// off the board, the attack test must find an attacker on exactly the
// squares the map marks.  On the real board the two agree on the enemy
// king's own square, the test the root and perft depend on.
TEST(KorvelanAttack, MapAgreesWithAttackTestOverRandomGames) {
  std::mt19937 rng(7);
  const char* starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
  };
  int positions = 0;
  for (const char* start : starts) {
    for (int game = 0; game < 20; ++game) {
      bool black = testpos::set_fen(start);
      for (int ply = 0; ply < 120; ++ply) {
        for (bool mapped_black : {false, true}) {
          s8 si[100];
          mapped_black ? SIATKAC(PL, si, CP) : SIATKAB(PL, si, BP);
          const int enemy_king = mapped_black ? BP[KROLB][1] : CP[KROLC][1];
          ASSERT_EQ(si[enemy_king] != 0,
                    (mapped_black ? ODBICIAC(static_cast<s8>(enemy_king)) : ODBICIAB(static_cast<s8>(enemy_king))) != 0);
          const s8 king_code = PL[enemy_king];
          PL[enemy_king] = EMPTY;
          for (int s = 11; s <= 88; ++s) {
            if (file_of(s) == 0 || file_of(s) == 9) continue;
            const int test = mapped_black ? ODBICIAC(static_cast<s8>(s)) : ODBICIAB(static_cast<s8>(s));
            ASSERT_EQ(si[s] != 0, test != 0) << "square " << s << " ply " << ply;
          }
          PL[enemy_king] = king_code;
        }
        ++positions;
        const std::vector<RUCH> legal = testpos::legal_moves(black);
        if (legal.empty()) break;
        s8 z[FULL_RECORD];
        testpos::make_full(black, z, legal[rng() % legal.size()]);
        black = !black;
        if (rng() % 4 == 0) korvelan::skroctablice();
      }
    }
  }
  EXPECT_GT(positions, 3000);
}

TEST(KorvelanAttack, MapEdgeCases) {
  s8 si[100];
  // The rook's ray runs through the black king on a5 up to a8.
  testpos::set_fen("8/8/8/k7/8/8/8/R3K3 w - - 0 1");
  SIATKAB(PL, si, BP);
  for (int s = 21; s <= 81; s += 10) EXPECT_TRUE(si[s] & 0x08) << s;
  // Knight g1 marks e2, f3 and h3, though a white pawn stands on e2; each
  // kind of attacker has its own bit.
  testpos::set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  SIATKAB(PL, si, BP);
  EXPECT_TRUE(si[25] & 0x02);
  EXPECT_TRUE(si[36] & 0x02);
  EXPECT_TRUE(si[38] & 0x02);
  EXPECT_EQ(si[36], 0x01 | 0x02);  // f3: pawns e2, g2 and the g1 knight
  EXPECT_EQ(si[46], 0);            // f4: nothing reaches it
  // A captured entry adds nothing: the map equals the map without that piece.
  testpos::set_fen("4k3/8/8/8/8/8/8/R3K2R w - - 0 1");
  s8 with_zero[100];
  BP[0][0] = 0;  // the a1 rook, captured inside a search
  BP[0][1] = 0;
  PL[11] = EMPTY;
  SIATKAB(PL, with_zero, BP);
  testpos::set_fen("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
  SIATKAB(PL, si, BP);
  EXPECT_EQ(std::memcmp(si, with_zero, 100), 0);
}

// ------------------------------------------------------------- generators

TEST(KorvelanGen, InitialPositionInListOrder) {
  for (bool black : {false, true}) {
    testpos::set_fen(black ? "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"
                           : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (Generator g : {Generator::full, Generator::all}) {
      const Lists l = generate(g, black);
      EXPECT_EQ(l.result, 20);
      EXPECT_TRUE(l.captures.empty());
      EXPECT_EQ(text(black, l.quiet),
                black ? "h7h6 h7h5 g7g6 g7g5 f7f6 f7f5 e7e6 e7e5 d7d6 d7d5 c7c6 c7c5 b7b6 b7b5 a7a6 a7a5 "
                        "g8f6 g8h6 b8a6 b8c6"
                      : "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
                        "b1c3 b1a3 g1h3 g1f3");
    }
    EXPECT_EQ(generate(Generator::captures, black).result, 0);
  }
}

// Piece by piece: the exact lists of one piece's moves.
TEST(KorvelanGen, PieceMoves) {
  struct Case {
    const char* what;
    const char* fen;
    Generator g;
    const char* quiet;
    const char* captures;
  };
  const Case cases[] = {
      {"pawn blocked on rank 3", "4k3/8/8/8/8/4n3/4P3/K7 w - - 0 1", Generator::all, "a1a2 a1b2 a1b1", ""},
      {"pawn: single step only", "4k3/8/8/8/4n3/8/4P3/K7 w - - 0 1", Generator::all, "e2e3 a1a2 a1b2 a1b1",
       ""},
      {"pawn on a7: the step is in the capture list", "4k3/P7/8/8/8/8/8/7K w - - 0 1", Generator::all,
       "h1h2 h1g1 h1g2", "a7a8"},
      {"pawn captures: a + 9 before a + 11, then the promotion step", "r1b1k3/1P6/8/8/8/8/8/7K w - - 0 1",
       Generator::all, "h1h2 h1g1 h1g2", "b7a8 b7c8 b7b8"},
      {"en passant from e5 and c5", "4k3/8/8/2PpP3/8/8/8/7K w - d6 0 1", Generator::captures, "",
       "c5d6 e5d6"},
      {"a-file pawn: a + 9 is the border", "4k3/8/8/8/8/1p6/P7/7K w - - 0 1", Generator::captures, "",
       "a2b3"},
      {"black pawns: a - 9, a - 11, then the step", "7k/8/8/8/8/8/1p6/R1B1K3 b - - 0 1", Generator::all,
       "h8h7 h8g7 h8g8", "b2c1 b2a1 b2b1"},
      {"queen directions", "7k/8/8/8/8/8/1p6/Q3K3 w - - 0 1", Generator::all,
       "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1c1 a1d1 e1e2 e1f2 e1f1 e1d1 e1d2", "a1b2"},
      {"black queen directions (full generator)", "q6k/1P6/8/8/8/8/8/7K b - - 0 1", Generator::all,
       "h8h7 h8g7 h8g8 a8a7 a8a6 a8a5 a8a4 a8a3 a8a2 a8a1 a8b8 a8c8 a8d8 a8e8 a8f8 a8g8", "a8b7"},
      {"bishop directions", "7k/8/8/8/8/8/8/2B1K3 w - - 0 1", Generator::all,
       "c1d2 c1e3 c1f4 c1g5 c1h6 c1b2 c1a3 e1e2 e1f2 e1f1 e1d1 e1d2", ""},
      {"black bishop directions", "2b1k3/8/8/8/8/8/8/7K b - - 0 1", Generator::all,
       "e8f8 e8f7 e8e7 e8d7 e8d8 c8b7 c8a6 c8d7 c8e6 c8f5 c8g4 c8h3", ""},
      {"rook directions", "7k/8/8/8/8/8/8/R3K3 w - - 0 1", Generator::all,
       "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1c1 a1d1 e1e2 e1f2 e1f1 e1d1 e1d2", ""},
      {"black rook directions", "r3k3/8/8/8/8/8/8/7K b - - 0 1", Generator::all,
       "e8f8 e8f7 e8e7 e8d7 e8d8 a8a7 a8a6 a8a5 a8a4 a8a3 a8a2 a8a1 a8b8 a8c8 a8d8", ""},
      {"knight table order", "7k/8/8/8/3N4/8/8/K7 w - - 0 1", Generator::all,
       "d4e6 d4f5 d4c6 d4b5 d4b3 d4c2 d4e2 d4f3 a1a2 a1b2 a1b1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool black = testpos::set_fen(c.fen);
    const Lists l = generate(c.g, black);
    ASSERT_GE(l.result, 0);
    EXPECT_EQ(text(black, l.quiet), c.quiet);
    EXPECT_EQ(text(black, l.captures), c.captures);
  }
}

// Only the capture generators of Black order the queen's lines with the
// file first; the full and the plain generators start with the diagonal.
TEST(KorvelanGen, BlackQueenOrderDiffersInCaptureGenerator) {
  const bool black = testpos::set_fen("7k/8/8/8/3q4/2NBR3/8/K7 b - - 0 1");
  EXPECT_EQ(text(black, generate(Generator::captures, black).captures), "d4d3 d4c3 d4e3");
  for (Generator g : {Generator::full, Generator::all})
    EXPECT_EQ(text(black, generate(g, black).captures), "d4c3 d4e3 d4d3");
  // White's queen uses one order everywhere.
  const bool white = testpos::set_fen("k7/8/2nbr3/3Q4/8/8/8/7K w - - 0 1");
  for (Generator g : {Generator::full, Generator::all, Generator::captures})
    EXPECT_EQ(text(white, generate(g, white).captures), "d5e6 d5c6 d5d6");
}

// Every generator of both colours reports a capturable enemy king, by each
// kind of piece.
TEST(KorvelanGen, EnemyKingCapturable) {
  const char* fens[] = {
      "8/8/8/8/3k4/5N2/8/K7 w - - 0 1",  // knight
      "8/8/8/8/3k4/8/1B6/K7 w - - 0 1",  // bishop
      "8/8/8/8/R2k4/8/8/K7 w - - 0 1",   // rook
      "8/8/8/8/3k4/8/8/K2Q4 w - - 0 1",  // queen
      "8/8/8/8/3k4/2P5/8/K7 w - - 0 1",  // pawn
      "8/8/8/8/8/8/1k6/K7 w - - 0 1",    // king
  };
  for (const char* fen : fens) {
    for (const std::string& f : {std::string(fen), testpos::flip_fen(fen)}) {
      const bool black = testpos::set_fen(f);
      for (Generator g : {Generator::all, Generator::captures}) EXPECT_EQ(generate(g, black).result, -1) << f;
      // The full generator skips king steps onto attacked squares, and the
      // enemy king's square is attacked by nothing of its own side here.
      EXPECT_EQ(generate(Generator::full, black).result, -1) << f;
    }
  }
}

// Castling of both colours and both sides: every condition in turn.
TEST(KorvelanGen, Castling) {
  struct Case {
    const char* what;
    const char* fen;
    bool king_side, queen_side;
  };
  const Case cases[] = {
      {"both free", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
      {"no rights", "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", false, false},
      {"king side right only", "r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", true, false},
      {"king in check", "r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", false, false},
      {"f1 attacked", "r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", false, true},
      {"g1 attacked", "r3k2r/8/8/8/8/8/6r1/R3K2R w KQkq - 0 1", false, true},
      {"h1 attacked: no matter", "r3k2r/8/8/8/8/8/7r/R3K2R w KQkq - 0 1", true, true},
      {"d1 attacked", "r3k2r/8/8/8/8/8/3r4/R3K2R w KQkq - 0 1", true, false},
      {"c1 attacked", "r3k2r/8/8/8/8/8/2r5/R3K2R w KQkq - 0 1", true, false},
      {"b1 attacked but empty", "r3k2r/8/8/8/8/8/1r6/R3K2R w KQkq - 0 1", true, true},
      {"b1 occupied", "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", true, false},
      {"g1 occupied", "r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", false, true},
      {"f1 occupied by the enemy", "r3k2r/8/8/8/8/8/8/R3Kn1R w KQkq - 0 1", false, true},
  };
  for (const Case& c : cases) {
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (flip ? " (black)" : ""));
      const bool black = testpos::set_fen(flip ? testpos::flip_fen(c.fen) : c.fen);
      const std::string quiet = text(black, generate(Generator::full, black).quiet);
      EXPECT_EQ(contains(quiet, black ? "e8g8" : "e1g1"), c.king_side) << quiet;
      EXPECT_EQ(contains(quiet, black ? "e8c8" : "e1c1"), c.queen_side) << quiet;
      const std::string plain = text(black, generate(Generator::all, black).quiet);
      EXPECT_FALSE(contains(plain, black ? "e8g8" : "e1g1"));
      EXPECT_FALSE(contains(plain, black ? "e8c8" : "e1c1"));
    }
  }
  // Each entry is the first quiet move of its rook: {rook index, 255 / 254}.
  testpos::set_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const Lists l = generate(Generator::full, false);
  ASSERT_EQ(text(false, l.quiet).substr(0, 4), "e1c1");
  EXPECT_EQ(l.quiet[0], (RUCH{0, QUEEN_SIDE}));  // the a1 rook comes first in the list
  EXPECT_EQ(BP[0][1], 11);
}

TEST(KorvelanGen, KingStepsAndTheMap) {
  // Next to a black pawn defended from b4: only the generators without a
  // map take it; undefended, the full generator takes it too.
  bool black = testpos::set_fen("4k3/8/8/8/1p6/2p5/3K4/8 w - - 0 1");
  EXPECT_FALSE(contains(text(black, generate(Generator::full, black).captures), "d2c3"));
  EXPECT_TRUE(contains(text(black, generate(Generator::all, black).captures), "d2c3"));
  EXPECT_TRUE(contains(text(black, generate(Generator::captures, black).captures), "d2c3"));
  black = testpos::set_fen("4k3/8/8/8/8/2p5/3K4/8 w - - 0 1");
  EXPECT_TRUE(contains(text(black, generate(Generator::full, black).captures), "d2c3"));
  // In check from a rook on the file: no step back along it.
  black = testpos::set_fen("3rk3/8/8/8/8/8/3K4/8 w - - 0 1");
  const std::string quiet = text(black, generate(Generator::full, black).quiet);
  EXPECT_FALSE(contains(quiet, "d2d1"));
  EXPECT_FALSE(contains(quiet, "d2d3"));
  EXPECT_TRUE(contains(quiet, "d2e1"));
  EXPECT_TRUE(contains(text(black, generate(Generator::all, black).quiet), "d2d1"));
}

// After a capture inside a search the victim's entry is {0, 0}: it gives
// no moves, and the other pieces keep their indices.
TEST(KorvelanGen, CapturedEntryGivesNoMoves) {
  testpos::set_fen("4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1");
  // Black's list: the d5 knight (index 0) before the e8 king (index 1).
  const int knight_index = 0;
  ASSERT_EQ(CP[knight_index][0], B_KNIGHT);
  ASSERT_EQ(BP[0][0], W_ROOK);
  s8 z[FULL_RECORD];
  ZROBRUCHB(z, 0, 54);  // the d1 rook takes the knight
  ASSERT_EQ(CP[knight_index][0], 0);
  const Lists l = generate(Generator::all, true);
  for (RUCH m : l.quiet) EXPECT_NE(m.nr, knight_index);
  for (RUCH m : l.captures) EXPECT_NE(m.nr, knight_index);
  EXPECT_EQ(l.result, 5);  // the king's five steps, same index as before
  for (RUCH m : l.quiet) EXPECT_EQ(m.nr, KROLC);
}

// Lists are never written past their capacities: the quiet list stops at
// QUIET_CAPACITY, the capture list at CAPTURE_CAPACITY counted from index 0
// (a call that starts with a non-zero count has that much less room).
TEST(KorvelanGen, ListsStayWithinTheirCapacity) {
  // Fifteen queens and a king: far more than 100 quiet moves.
  // (Black's pawns on g1, g2 and h2 shut every line to the black king.)
  testpos::set_fen("Q1Q1Q1Q1/8/1Q1Q1Q1Q/8/Q1Q1Q1Q1/1Q1Q1Q2/K5pp/6pk w - - 0 1");
  RUCH ru[QUIET_CAPACITY + 4];
  RUCH bi[CAPTURE_CAPACITY + 4];
  const RUCH guard{77, 77};
  for (RUCH& m : ru) m = guard;
  for (RUCH& m : bi) m = guard;
  s8 ilb = 0;
  EXPECT_EQ(SUPERRUCHYB(PL, BP, ru, bi, WYJ, &ilb), QUIET_CAPACITY);
  for (int i = QUIET_CAPACITY; i < QUIET_CAPACITY + 4; ++i) EXPECT_EQ(ru[i], guard);

  // A capture list that is nearly full already: of the captures only the
  // room that is left is written.
  testpos::set_fen("1k6/8/8/pppppppp/PPPPPPPP/8/8/K7 w - - 0 1");
  for (RUCH& m : bi) m = guard;
  ilb = CAPTURE_CAPACITY - 3;
  const s8 nq = SUPERRUCHYB(PL, BP, ru, bi, WYJ, &ilb);
  EXPECT_GE(nq, 0);
  EXPECT_EQ(ilb, CAPTURE_CAPACITY);
  for (int i = CAPTURE_CAPACITY; i < CAPTURE_CAPACITY + 4; ++i) EXPECT_EQ(bi[i], guard);
  EXPECT_EQ(text(false, std::vector<RUCH>(bi + CAPTURE_CAPACITY - 3, bi + CAPTURE_CAPACITY)), "a4b5 b4a5 b4c5");
}

}  // namespace
