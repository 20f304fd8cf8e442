// Engine B's evaluation: phases, weights and table pointers, the material
// count, the pawn-structure terms and the piece terms.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "braskovel/bib4.h"
#include "braskovel/braskovel.h"
#include "braskovel/ocenapoz4.h"
#include "core/tables_b.h"
#include "tests/test_braskovel_eval_fixture.h"

using namespace braskovel;
using namespace evalb_fixture;

namespace {

// Turns a lower-case square name into a board index, rank times ten plus the file counted from 1:
// "e4" gives 10 * 4 + 5 = 45. The name is not checked, so it must be a letter a to h followed by a
// digit 1 to 8.
constexpr int sq(const char* name) { return 10 * (name[1] - '0') + (name[0] - 'a' + 1); }

// Both parts are seen from White's side: what favours White is positive, and the same feature on a
// Black piece enters with the opposite sign.
struct Scores {
  int pion, poz;
};

// OCPION then OCPOZ on the global position, as the search calls them.
Scores evaluate() {
  // The two arrays start uninitialised. OCPION fills them with the pawn found on each file and
  // OCPOZ takes them as input, so the pawn routine has to run first on the same board.
  s8 pionb[8], pionc[8];
  const int pion = OCPION(PL, pionb, pionc);
  return {pion, OCPOZ(PL, BP, CP, pionb, pionc)};
}

// Sets up a diagram with full piece values, R plies played, and runs the
// phase routine.
void prepare(const std::string& diagram, int plies) {
  // The order matters: wstawstan picks the phase from the board, the piece values and R, so it
  // must come last. Changing any of these afterwards leaves the old phase, weights and table
  // pointers in force until it runs again.
  set_position(diagram);
  set_values();
  R = plies;
  wstawstan();
}

// Has an entry for each of the 100 board indices, border included, so a table pointer aimed here
// can be read at any square and adds 0.
constexpr s8 ZERO_TABLE[100] = {};

// Every weight 0 and every table pointer at a table of zeros, no mobility:
// a test then switches on the one term it looks at.
void isolate_terms() {
  // These globals are the ones wstawstan sets. A test that calls that routine after this one gets
  // the real weights back and loses the isolation.
  DUBEL = SAMOTNY = SLABY = KRYCIE = ODLKROLPION = ODLKROLWOLNY = 0;
  for (int& w : WOLNY) w = 0;
  CHRONIKROLA1 = CHRONIKROLA2 = BKWOLNALINIA = CKWOLNALINIA = 0;
  BLOKADASWOJEGO = BLOKADAOBCEGO = KRYCIESKOCZKAPIONEM = KRYCIEGONCAPIONEM = 0;
  PARAGONCOW = WWOLNALINIA = WIEZAZDWOJENIE = 0;
  ODLKROLSKOCZEK = ODLKROLGONIEC = ODLKROLWIEZA = ODLKROLHETMAN = 0;
  OCPIONB = OCSKOCB = OCGONCB = OCWIEZB = OCHETMB = OCKROLB = ZERO_TABLE;
  OCPIONC = OCSKOCC = OCGONCC = OCWIEZC = OCHETMC = OCKROLC = ZERO_TABLE;
  // Phase 0 on both sides keeps mobility out of the score, and the move counts are cleared as
  // well, so counts left by an earlier test cannot leak into a case.
  STANB = STANC = 0;
  ILOSCPOLB = ILOSCPOLC = 0;
}

// One isolated term: a diagram, the weights to switch on, the expected
// score of OCPION (pawn cases) or OCPOZ (piece cases).
struct TermCase {
  // The name is printed when a case fails. The weights are a function rather than stored numbers
  // because they have to be assigned after isolate_terms has zeroed everything.
  const char* name;
  const char* diagram;
  std::function<void()> weights;
  int expected;
};

// Runs each case from a fresh board: position, values, everything to zero, then the case's own
// weights. No case depends on what the previous one left switched on.
void check_terms(const std::vector<TermCase>& cases, bool pawn_score) {
  for (const TermCase& c : cases) {
    set_position(c.diagram);
    set_values();
    isolate_terms();
    c.weights();
    const Scores s = evaluate();
    EXPECT_EQ(pawn_score ? s.pion : s.poz, c.expected) << c.name;
    // The routine that does not own the term must stay at 0. This catches a term counted in both
    // scores, or one that has moved from one routine to the other.
    EXPECT_EQ(pawn_score ? s.poz : s.pion, 0) << c.name << " (other routine)";
  }
}

}  // namespace

TEST(BraskovelEval, StartPosition) {
  prepare(START, 0);
  EXPECT_EQ(STANB, 0);
  EXPECT_EQ(STANC, 0);
  s8 pionb[8], pionc[8];
  EXPECT_EQ(OCPION(PL, pionb, pionc), 0);
  for (int f = 0; f < 8; ++f) {
    // In the opening diagram the record for file f, counted from 0 for the a file, is the pawn's
    // square: 21 to 28 for White and 71 to 78 for Black.
    EXPECT_EQ(pionb[f], 21 + f);
    EXPECT_EQ(pionc[f], 71 + f);
  }
  // The White opening rook table holds -5 on a1 and h1, the Black one -3 on
  // a8 and h8; everything else cancels.
  EXPECT_EQ(OCPOZ(PL, BP, CP, pionb, pionc), -4);
  EXPECT_EQ(OCENAMAT(PL), 0);
}

// An endgame counted by hand with the real weights and tables.
// Pawns: White d6 -16 (near the king) + 25 (table) - 15 - 5 (isolated,
// weak) - 8 + 60 (passed); Black c5 +8 + 0 + 15 + 5 + 4 - 35: 41 - 3 = 38.
// Pieces: White king e2 -3 -3, rook a1 -4 + 10 + 10 - 5; mobility 15 / 2
// - 13 / 2; Black king e7 +3 +3, rook h8 +2 - 10 - 10 + 5: 5 + 1 - 7 = -1.
TEST(BraskovelEval, HandCountedEndgame) {
  // Ply 40 is past the opening, but it is the material that makes this an endgame: one rook each
  // is far below the limit. The asserts on the phase guard the hand count, which uses endgame
  // weights and tables throughout.
  prepare(".......w ....k... ...P.... ..p..... ........ ........ ....K... W.......", 40);
  ASSERT_EQ(STANB, 2);
  ASSERT_EQ(STANC, 2);
  // The move counts are inputs here, set by hand and not computed. Odd numbers show that halving
  // drops the remainder for each side: 15 gives 7 and 13 gives 6.
  ILOSCPOLB = 15;
  ILOSCPOLC = 13;
  const Scores s = evaluate();
  EXPECT_EQ(s.pion, 38);
  EXPECT_EQ(s.poz, -1);
}

TEST(BraskovelEval, MaterialCountsPiecesNotKingsOrBorder) {
  set_position(START);
  set_values();
  // The board is edited directly and the piece lists are not rebuilt, so the expected result shows
  // that OCENAMAT counts from the board it is given.
  PL[sq("d8")] = EMPTY;      // Black queen gone
  PL[sq("e4")] = W_PAWN;     // an extra White pawn
  EXPECT_EQ(OCENAMAT(PL), 950 + 80);
  // The knight and bishop values change too, but both sides still have two of each, so they cancel
  // and the result moves by the 10 added to the one extra pawn.
  set_values(90, 315, 335);  // the values follow WART
  EXPECT_EQ(OCENAMAT(PL), 950 + 90);
  PL[sq("e1")] = EMPTY;  // kings count nothing
  EXPECT_EQ(OCENAMAT(PL), 950 + 90);
}

// A position with every minor piece off the back ranks.
const char* const DEVELOPED =
    "w..hk..w"
    "pppp.ppp"
    "..s..s.."
    "..g.p..."
    "..G.P..."
    "..S..S.."
    "PPPP.PPP"
    "W..HK..W";
// White developed, Black still at home.
const char* const WHITE_DEVELOPED =
    "wsghkgsw"
    "pppppppp"
    "........"
    "........"
    "..G.P..."
    "..S..S.."
    "PPPP.PPP"
    "W..HK..W";

// Checks how wstawstan chooses between opening (0), middle game (1) and endgame (2). Low material
// gives an endgame at any ply, even ply 0. Otherwise a side leaves the opening from ply 12 once
// its minor pieces are off the back rank, or after ply 18 wherever they stand, and the two sides
// are judged separately.
TEST(BraskovelPhase, BackRanksPliesAndMaterial) {
  struct Case {
    const char* name;
    const char* diagram;
    int plies;
    int knight_value;
    int stanb, stanc;
  };
  // Pawns do not count towards the endgame limit. With a rook and eight pawns each, the total
  // would be 2 * (500 + 8 * 80) = 2280, above the 2200 that is no longer an endgame, yet the
  // expected phase is 2; without pawns the total is 1000.
  const Case cases[] = {
      {"start", START, 0, 340, 0, 0},
      {"developed before ply 12", DEVELOPED, 11, 340, 0, 0},
      {"developed at ply 12", DEVELOPED, 12, 340, 1, 1},
      {"minors home at ply 18", START, 18, 340, 0, 0},
      {"minors home after ply 18", START, 19, 340, 1, 1},
      {"mixed", WHITE_DEVELOPED, 15, 340, 1, 0},
      {"one rook and pawns each", "....k..w pppppppp ........ ........ "
                                  "........ ........ PPPPPPPP W...K...", 0, 340, 2, 2},
      {"one rook and pawns each, late", "....k..w pppppppp ........ ........ "
                                        "........ ........ PPPPPPPP W...K...", 40, 340, 2, 2},
      // Queen 950 + rook 500 against rook 500 + knight: 2200 is no endgame,
      // 2199 is.
      {"2200 material", "....k..w ...s.... ........ ........ "
                        "........ ........ ........ W..HK...", 30, 250, 1, 1},
      {"2199 material", "....k..w ...s.... ........ ........ "
                        "........ ........ ........ W..HK...", 30, 249, 2, 2},
  };
  for (const Case& c : cases) {
    set_position(c.diagram);
    // The knight value is the knob that moves the material total by one point, from 2200 to 2199,
    // without touching the diagram.
    set_values(80, c.knight_value);
    R = c.plies;
    wstawstan();
    EXPECT_EQ(STANB, c.stanb) << c.name;
    EXPECT_EQ(STANC, c.stanc) << c.name;
  }
}

// Compares addresses, not contents, so a pointer to a different table fails even where the numbers
// happen to agree.
TEST(BraskovelPhase, TablePointersFollowEachSidesPhase) {
  struct Set {
    const s8 *pion, *skoc, *gonc, *wiez, *hetm, *krol;
  };
  // The row is the phase, 0 to 2, and the columns follow the order of the members in Set. Some
  // tables serve both colours, such as SDEB in the opening and GSROD in the two later phases,
  // while the pawn tables differ by colour in every phase.
  const Set white[3] = {{BPDEB, SDEB, GBDEB, WBDEB, HBDEB, KBDEB},
                        {PBSROD, SSRODB, GSROD, WBSROD, HBSROD, KBSROD},
                        {PBKONC, SKONC, GSROD, WKONC, HKONC, KKONC}};
  const Set black[3] = {{CPDEB, SDEB, GCDEB, WCDEB, HCDEB, KCDEB},
                        {PCSROD, SSRODC, GSROD, WCSROD, HCSROD, KCSROD},
                        {PCKONC, SKONC, GSROD, WKONC, HKONC, KKONC}};
  struct Case {
    const char* diagram;
    int plies;
  };
  // The five positions give the phase pairs 0/0, 1/1, 2/2, 1/0 and 0/1. The last two show that
  // each side's pointers follow its own phase and not the opponent's.
  const Case cases[] = {
      {START, 0},
      {DEVELOPED, 12},
      {"....k..w pppppppp ........ ........ ........ ........ PPPPPPPP W...K...", 0},
      {WHITE_DEVELOPED, 15},
      // Black developed, White at home.
      {"w..hk..w pppp.ppp ..s..s.. ..g.p... ....P... ........ PPPP.PPP WSGHKGSW", 15},
  };
  for (const Case& c : cases) {
    prepare(c.diagram, c.plies);
    // The expected row is chosen by the phase the routine has just set, so this test checks that
    // pointers and phase agree; whether the phase itself is right is checked in the test before
    // it.
    const Set& w = white[static_cast<int>(STANB)];
    const Set& b = black[static_cast<int>(STANC)];
    EXPECT_EQ(OCPIONB, w.pion);
    EXPECT_EQ(OCSKOCB, w.skoc);
    EXPECT_EQ(OCGONCB, w.gonc);
    EXPECT_EQ(OCWIEZB, w.wiez);
    EXPECT_EQ(OCHETMB, w.hetm);
    EXPECT_EQ(OCKROLB, w.krol);
    EXPECT_EQ(OCPIONC, b.pion);
    EXPECT_EQ(OCSKOCC, b.skoc);
    EXPECT_EQ(OCGONCC, b.gonc);
    EXPECT_EQ(OCWIEZC, b.wiez);
    EXPECT_EQ(OCHETMC, b.hetm);
    EXPECT_EQ(OCKROLC, b.krol);
  }
}

TEST(BraskovelPhase, WeightsFollowWhitesPhaseOnly) {
  // White in the middle game, Black in the opening: middle-game weights for
  // both colours, opening tables for Black.
  prepare(WHITE_DEVELOPED, 15);
  ASSERT_EQ(STANB, 1);
  ASSERT_EQ(STANC, 0);
  // There is one set of weights for both colours, chosen by STANB. Black's pieces are therefore
  // scored here with middle-game weights read against opening tables.
  EXPECT_EQ(WWOLNALINIA, 15);
  EXPECT_EQ(ODLKROLPION, 0);
  EXPECT_EQ(PARAGONCOW, 10);
  EXPECT_EQ(CHRONIKROLA2, 8);
  EXPECT_EQ(WOLNY[7], 60);
  EXPECT_EQ(OCPIONC, CPDEB);
  // The other way round: opening weights.
  prepare("w..hk..w pppp.ppp ..s..s.. ..g.p... ....P... ........ PPPP.PPP WSGHKGSW", 15);
  // WOLNY[7] drops back from 60 to 50 although Black is now in the middle game: a phase change on
  // Black's side alone moves Black's table pointers but not the shared weights.
  ASSERT_EQ(STANB, 0);
  ASSERT_EQ(STANC, 1);
  EXPECT_EQ(WWOLNALINIA, 5);
  EXPECT_EQ(ODLKROLPION, 1);
  EXPECT_EQ(WOLNY[7], 50);
  EXPECT_EQ(OCSKOCC, SSRODC);

  // All weights of each phase, in the order of the weight table.
  struct Row {
    int plies;
    const char* diagram;
    std::vector<int> values;
  };
  const char* rooks = "....k..w pppppppp ........ ........ ........ ........ PPPPPPPP W...K...";
  // Rows stand in phase order, since the row number is also the expected STANB. The values are
  // compared by position with the got list below, so a weight added or moved in one must be added
  // or moved in the other.
  const Row rows[] = {
      {0, START, {10, 15, 10, 3, 1, 0, 10, 5, 5, 5, 3, 5, 1, 1, 5, 5, 10, 2, 2, 0, 3}},
      {19, START, {10, 15, 10, 3, 0, 1, 10, 8, 10, 10, 4, 6, 5, 5, 10, 15, 10, 3, 1, 1, 3}},
      {0, rooks, {10, 15, 5, 3, 2, 1, 5, 2, 3, 3, 8, 12, 3, 5, 15, 10, 5, 2, 1, 1, 4}},
  };
  const std::vector<int> wolny[3] = {{0, 0, 10, 15, 20, 25, 40, 50},
                                     {0, 0, 10, 15, 25, 30, 40, 60},
                                     {0, 0, 15, 25, 35, 45, 60, 80}};
  for (int p = 0; p < 3; ++p) {
    prepare(rows[p].diagram, rows[p].plies);
    // Stops the test when a diagram lands in another phase; the comparisons after it would then
    // report wrong weights for what is really a wrong phase.
    ASSERT_EQ(STANB, p);
    const std::vector<int> got = {DUBEL,          SAMOTNY,       SLABY,
                                  KRYCIE,         ODLKROLPION,   ODLKROLWOLNY,
                                  CHRONIKROLA1,   CHRONIKROLA2,  BKWOLNALINIA,
                                  CKWOLNALINIA,   BLOKADASWOJEGO, BLOKADAOBCEGO,
                                  KRYCIESKOCZKAPIONEM, KRYCIEGONCAPIONEM, PARAGONCOW,
                                  WWOLNALINIA,    WIEZAZDWOJENIE, ODLKROLSKOCZEK,
                                  ODLKROLGONIEC,  ODLKROLWIEZA,  ODLKROLHETMAN};
    EXPECT_EQ(got, rows[p].values) << "phase " << p;
    EXPECT_EQ(std::vector<int>(WOLNY, WOLNY + 8), wolny[p]) << "phase " << p;
  }
}

// Some weights depend on who still has a rook or queen. BKWOLNALINIA, the cost of an open file for
// White's king, is 0 unless Black has one, and CKWOLNALINIA is 0 unless White has one. SLABY is 0
// without a White heavy piece, except in the opening, where it stays 10.
TEST(BraskovelPhase, HeavyPieceWeights) {
  struct Case {
    const char* name;
    const char* diagram;
    int plies;
    int stanb;
    int slaby, bkwolna, ckwolna;
  };
  const Case cases[] = {
      {"opening, no heavy pieces", "..gsksg. pppppppp ........ ........ ........ ........ "
                                   "PPPPPPPP ..GSKSG.", 0, 0, 10, 0, 0},
      {"opening, both heavy", START, 0, 0, 10, 5, 5},
      {"middle, both heavy", START, 19, 1, 10, 10, 10},
      {"middle, White heavy", ".sg.kgs. pppppppp ........ ........ ........ ........ "
                              "PPPPPPPP W..HK..W", 19, 1, 10, 0, 10},
      {"middle, Black heavy", "w..hk..w pppppppp ........ ........ ........ ........ "
                              "PPPPPPPP .SG.KGS.", 19, 1, 0, 10, 0},
      {"endgame, both heavy", "....k..w pppppppp ........ ........ ........ ........ "
                              "PPPPPPPP W...K...", 0, 2, 5, 3, 3},
      {"endgame, White heavy", "....k.s. pppppppp ........ ........ ........ ........ "
                               "PPPPPPPP W...K...", 0, 2, 5, 0, 3},
      {"endgame, Black heavy", "....k..w pppppppp ........ ........ ........ ........ "
                               "PPPPPPPP ....K.S.", 0, 2, 0, 3, 0},
      {"endgame, none", "....k.s. pppppppp ........ ........ ........ ........ "
                        "PPPPPPPP ....KG..", 0, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    prepare(c.diagram, c.plies);
    // The weights are meaningful only in the phase the case was built for, so a wrong phase ends
    // the test before they are compared.
    ASSERT_EQ(STANB, c.stanb) << c.name;
    EXPECT_EQ(SLABY, c.slaby) << c.name;
    EXPECT_EQ(BKWOLNALINIA, c.bkwolna) << c.name;
    EXPECT_EQ(CKWOLNALINIA, c.ckwolna) << c.name;
  }
}

TEST(BraskovelPawns, StructureTerms) {
  // Kings stay in the far corners unless a case needs them nearby.
  const std::vector<TermCase> cases = {
      {"three White pawns on a file cost two", "k....... ........ ........ ........ "
                                               "....P... ....P... ....P... .......K",
       [] { DUBEL = 10; }, -20},
      {"three Black pawns on a file", "k....... ...p.... ...p.... ...p.... "
                                      "........ ........ ........ .......K",
       [] { DUBEL = 10; }, 20},
      {"isolated file counts once", "k....... ........ ........ ........ "
                                    "........ P....... P....... .......K",
       [] { SAMOTNY = 15; }, -15},
      {"two isolated files", "k....... ........ ........ ........ "
                             "........ ........ ..P.P... .......K",
       [] { SAMOTNY = 15; }, -30},
      {"neighbours are not isolated", "k....... ........ ........ ........ "
                                      "........ ........ ..PP.... .......K",
       [] { SAMOTNY = 15; }, 0},
      {"the h file looks only at file g", "k....... ......p. .......p ........ "
                                          "........ .......P ........ .......K",
       [] { SAMOTNY = 15; }, -15},
      {"weak: isolated with an enemy pawn on the file", "k....... ....p... ........ ........ "
                                                        "........ ....P... ........ .......K",
       [] { SLABY = 10; }, 0},
      {"weak: isolated on an open file", "k....... pp...... ........ ........ "
                                         "........ ....P... ........ .......K",
       [] { SLABY = 10; }, -10},
      {"weak: Black isolated, White not", "k....... ........ ...p.... ........ "
                                          "........ ....PP.. ........ .......K",
       [] { SLABY = 10; }, 10},
      {"defended once even by two", "k....... ........ ........ ...P.... "
                                    "..P.P... ........ ........ .......K",
       [] { KRYCIE = 3; }, 3},
      {"defended Black pawn", "k....... ........ ........ ...p.... "
                              "....p... ........ ........ .......K",
       [] { KRYCIE = 3; }, -3},
      {"pawn near the enemy king", "........ ....k... ........ ....P... "
                                   "........ ........ ........ .......K",
       [] { ODLKROLPION = 1; }, -6},
      {"Black pawn near the White king", "k....... ........ ........ ........ "
                                         "...p.... ........ ...K.... ........",
       [] { ODLKROLPION = 1; }, 6},
      {"passed pawn near the enemy king", "........ ....k... ........ ....P... "
                                          "........ ........ ........ .......K",
       [] { ODLKROLWOLNY = 1; }, -6},
      {"blocked pawn is not passed", "........ ....k... ....p... ....P... "
                                     "........ ........ ........ .......K",
       [] { ODLKROLWOLNY = 1; }, 0},
  };
  // True selects the OCPION score as the one to compare, and OCPOZ must then be 0.
  check_terms(cases, true);
}

TEST(BraskovelPawns, PassedPawnTests) {
  // WOLNY[i] = 10 i shows which rank was paid; a Black pawn on rank r is
  // paid WOLNY[9 - r].
  struct Case {
    const char* name;
    const char* diagram;
    int expected;
  };
  // An enemy pawn stops a passed pawn when it stands ahead on the same or a neighbouring file;
  // level or behind it does not. White's e5 beside d5 is paid WOLNY[5] = 50 and Black's d5
  // WOLNY[4] = 40, giving 10. With d6 instead, each pawn stands ahead of the other and neither is
  // paid. The a and h cases check files with one neighbour.
  const Case cases[] = {
      {"e5 beside d5: both passed", "k....... ........ ........ ...pP... "
                                    "........ ........ ........ .......K", 50 - 40},
      {"e5 under d6: neither", "k....... ........ ...p.... ....P... "
                               "........ ........ ........ .......K", 0},
      {"e5 beside f5: both passed", "k....... ........ ........ ....Pp.. "
                                    "........ ........ ........ .......K", 50 - 40},
      {"e5 under f6: neither", "k....... ........ .....p.. ....P... "
                               "........ ........ ........ .......K", 0},
      {"e5 over f4: both passed", "k....... ........ ........ ....P... "
                                  ".....p.. ........ ........ .......K", 50 - 50},
      {"h5 beside g5", "k....... ........ ........ ......pP "
                       "........ ........ ........ .......K", 50 - 40},
      {"h5 under g6", "k....... ........ ......p. .......P "
                      "........ ........ ........ .......K", 0},
      {"a5 beside b5", "k....... ........ ........ Pp...... "
                       "........ ........ ........ .......K", 50 - 40},
      {"a5 under b6", "k....... ........ .p...... P....... "
                      "........ ........ ........ .......K", 0},
      {"lone pawns on their seventh", "k....... .P...... ........ ........ "
                                      "........ ........ ......p. .......K", 70 - 70},
      {"lone White pawn on its second", "k....... ........ ........ ........ "
                                        "........ ........ ...P.... .......K", 20},
      {"same file: neither", "k....... ........ ....p... ....P... "
                             "........ ........ ........ .......K", 0},
      {"passed despite a pawn behind it beside", "k....... ........ ........ ...P.... "
                                                 "..p..... ........ ........ .......K", 50 - 50},
  };
  for (const Case& c : cases) {
    set_position(c.diagram);
    set_values();
    isolate_terms();
    // Must follow isolate_terms, which zeroes the array. Distinct multiples of ten make a wrong
    // rank visible in the result: an index off by one shifts a side's share by 10.
    for (int i = 0; i < 8; ++i) WOLNY[i] = 10 * i;
    EXPECT_EQ(evaluate().pion, c.expected) << c.name;
  }
}

// On a file with several pawns the record keeps the one nearest promotion, the highest square for
// White and the lowest for Black: e4 out of e2, e3, e4 and d5 out of d7, d6, d5. A file without a
// pawn of that colour holds 0, which is not a playing square.
TEST(BraskovelPawns, FileRecordHoldsTheMostAdvancedPawns) {
  set_position("k....... ...p.... ...p.... ...p.... ....P... ....P... ....P... .......K");
  set_values();
  wstawstan();
  s8 pionb[8], pionc[8];
  OCPION(PL, pionb, pionc);
  for (int f = 0; f < 8; ++f) {
    EXPECT_EQ(pionb[f], f == 4 ? sq("e4") : 0) << f;
    EXPECT_EQ(pionc[f], f == 3 ? sq("d5") : 0) << f;
  }
}

TEST(BraskovelPieces, Terms) {
  // The closeness cases fit a value of 8 for neighbouring squares, 6 at two squares and -4 at
  // seven, so a distant piece costs its side. An open file pays twice, once for each colour
  // without a pawn on it: a weight of 5 gives 10, and 5 when one enemy pawn is there. For the king
  // on g2, the five pawns beside it and one rank ahead earn 10 each and the three two ranks ahead
  // earn 1 each, 53 in all.
  const std::vector<TermCase> cases = {
      {"bishop pair", "k....... ........ ........ ........ ........ ........ ........ ..G..G.K",
       [] { PARAGONCOW = 10; }, 10},
      {"a third bishop earns the pair bonus again",
       "G......k ........ ........ ........ ........ ........ ........ ..G..G.K",
       [] { PARAGONCOW = 10; }, 20},
      {"three Black bishops", "k.g..g.. ........ ........ ........ ........ ........ ........ g......K",
       [] { PARAGONCOW = 10; }, -20},
      {"rooks doubled on a file", "k....... ........ ........ ........ ........ ........ ....W... ....W..K",
       [] { WIEZAZDWOJENIE = 10; }, 10},
      {"three rooks on a file", "k....... ........ ........ ........ ........ ....W... ....W... ....W..K",
       [] { WIEZAZDWOJENIE = 10; }, 20},
      {"only the rook met last counts", "k....... ........ ........ ........ ........ W....... ....W... W......K",
       [] { WIEZAZDWOJENIE = 10; }, 0},
      {"Black rooks doubled", "k...w... ....w... ........ ........ ........ ........ ........ .......K",
       [] { WIEZAZDWOJENIE = 10; }, -10},
      {"rook on a file without pawns", "k....... ........ ........ ........ ........ ........ ........ ....W..K",
       [] { WWOLNALINIA = 5; }, 10},
      {"rook on a half-open file", "k....... ....p... ........ ........ ........ ........ ........ ....W..K",
       [] { WWOLNALINIA = 5; }, 5},
      {"rook behind its own pawn", "k....... ....p... ........ ........ ........ ........ ....P... ....W..K",
       [] { WWOLNALINIA = 5; }, 0},
      {"Black rook on an open file", "k...w... ........ ........ ........ ........ ........ ........ .......K",
       [] { WWOLNALINIA = 5; }, -10},
      {"kings on open files", "....k... ........ ........ ........ ........ ........ ........ ....K...",
       [] { BKWOLNALINIA = 5; CKWOLNALINIA = 3; }, -10 + 6},
      {"king shelter", "k....... ........ ........ ........ .....PPP .....PPP .....PKP ........",
       [] { CHRONIKROLA1 = 10; CHRONIKROLA2 = 1; }, 50 + 3},
      {"Black king shelter", "........ .....pkp .....ppp .....ppp ........ ........ ........ K.......",
       [] { CHRONIKROLA1 = 10; CHRONIKROLA2 = 1; }, -50 - 3},
      {"kings on the far ranks have no shelter beyond the board",
       ".......K ........ ........ ........ ........ ........ ........ k.......",
       [] { CHRONIKROLA1 = 10; CHRONIKROLA2 = 1; }, 0},
      {"knight defended once by two pawns", "k....... ........ ........ ........ ....S... ...P.P.. ........ .......K",
       [] { KRYCIESKOCZKAPIONEM = 7; }, 7},
      {"Black bishop defended", "k....... ........ ...p.... ....g... ........ ........ ........ .......K",
       [] { KRYCIEGONCAPIONEM = 4; }, -4},
      {"knight close to the enemy king", "........ ....k... ........ ....S... ........ ........ ........ .......K",
       [] { ODLKROLSKOCZEK = 2; }, 12},
      {"queen close to the enemy king", "k....... ........ ........ ........ ........ ........ .h...... K.......",
       [] { ODLKROLHETMAN = 3; }, -24},
      {"rook close to the enemy king", "W......k ........ ........ ........ ........ ........ ........ K.......",
       [] { ODLKROLWIEZA = 1; }, -4},
      {"bishop close to the enemy king", "k....... ........ ........ ........ ........ ........ ........ .G.....K",
       [] { ODLKROLGONIEC = 1; }, -4},
  };
  // False selects the OCPOZ score, and the pawn routine must then return 0 even for the diagrams
  // with pawns in them.
  check_terms(cases, false);
}

TEST(BraskovelPieces, BlockadesByEveryPiece) {
  // Each White piece on e4 with its own pawn on e3 and an enemy pawn on e5,
  // then each Black piece on e5 with its own pawn on e6 and a White pawn on
  // e4.
  for (char piece : std::string("SGWHK")) {
    // The question mark is replaced in each pass, so the diagram is built anew inside the loop.
    // The two weights differ, 3 for standing in front of an own pawn and 5 for blocking an enemy
    // one, so swapping them would give -2 instead of 2.
    std::string diagram = "k....... ........ ........ ....p... ....?... ....P... ........ .......K";
    diagram[diagram.find('?')] = piece;
    // When the king is the piece under test, the spare one on h1, the last character, is removed
    // so that White still has exactly one king.
    if (piece == 'K') diagram[diagram.size() - 1] = '.';
    set_position(diagram);
    set_values();
    isolate_terms();
    BLOKADASWOJEGO = 3;
    BLOKADAOBCEGO = 5;
    EXPECT_EQ(evaluate().poz, -3 + 5) << piece;
  }
  for (char piece : std::string("sgwhk")) {
    std::string diagram = "k....... ........ ....p... ....?... ....P... ........ ........ .......K";
    diagram[diagram.find('?')] = piece;
    // The first character is a8, where Black's spare king stands; it goes for the same reason.
    if (piece == 'k') diagram[0] = '.';
    set_position(diagram);
    set_values();
    isolate_terms();
    BLOKADASWOJEGO = 3;
    BLOKADAOBCEGO = 5;
    EXPECT_EQ(evaluate().poz, 3 - 5) << piece;
  }
}

TEST(BraskovelPieces, TablesThroughThePointers) {
  set_position("k....... ........ ........ ...s.... ....S... ........ ........ .......K");
  set_values();
  isolate_terms();
  s8 white[100] = {}, black[100] = {};
  // Each table has a single nonzero entry, on the square of the knight that should read it. If the
  // colours' pointers were swapped, both lookups would find 0 and the result would be 0 instead of
  // 5.
  white[sq("e4")] = 7;
  black[sq("d5")] = 2;
  OCSKOCB = white;
  OCSKOCC = black;
  EXPECT_EQ(evaluate().poz, 7 - 2);
}

TEST(BraskovelPieces, MobilityOnlyInMiddleGameAndEndgame) {
  struct Case {
    int stanb, stanc, white_moves, black_moves, expected;
  };
  // The opening counts no moves, the middle game counts them in full and the endgame counts half,
  // rounded down, each side by its own phase. With phases 2 and 1 and counts 31 and 20 the score
  // is 15 - 20 = -5.
  const Case cases[] = {
      {0, 0, 30, 20, 0},       {1, 0, 30, 20, 30},      {0, 1, 30, 20, -20},
      {1, 1, 30, 20, 10},      {2, 2, 31, 21, 15 - 10}, {1, 2, 30, 21, 30 - 10},
      {2, 1, 31, 20, 15 - 20}, {2, 0, 31, 20, 15},
  };
  set_position("k....... ........ ........ ........ ........ ........ ........ .......K");
  set_values();
  for (const Case& c : cases) {
    // Resets phases and counts, so it has to come before the case's own values are stored. The
    // phases are written directly, without wstawstan, which would also bring back the real
    // weights.
    isolate_terms();
    STANB = static_cast<s8>(c.stanb);
    STANC = static_cast<s8>(c.stanc);
    ILOSCPOLB = c.white_moves;
    ILOSCPOLC = c.black_moves;
    EXPECT_EQ(evaluate().poz, c.expected) << c.stanb << c.stanc;
  }
}

TEST(BraskovelPieces, CapturedEntriesAreSkipped) {
  // Ply 19 puts both sides in the middle game, where the knight weight is not 0, so the captured
  // knight has a table value and a closeness term to lose.
  prepare(START, 19);
  const Scores before = evaluate();
  // A captured knight's entry is {0, 0} in the middle of the list; the
  // board square it left is emptied too.
  int knight = -1;
  for (int i = 0; i < ILC; ++i)
    if (CP[i][0] == B_KNIGHT) knight = i;
  // Without a knight the index would stay -1 and the next line would read in front of the list.
  ASSERT_GE(knight, 0);
  const int square = CP[knight][1];
  PL[square] = EMPTY;
  // ILC is left as it is: the list keeps its length, and the walk has to step over the empty entry
  // and still score the pieces after it.
  CP[knight][0] = CP[knight][1] = 0;
  const Scores after = evaluate();
  // Only the knight's own terms go: its table value and its closeness.
  const int own = -OCSKOCC[square] - ODL[square][BP[static_cast<int>(KROLB)][1]] * ODLKROLSKOCZEK;
  // The knight's share is negative from White's side, since it is a Black piece, so it is
  // subtracted to take it out. The phase routine is not run again and the move counts are
  // unchanged, so the remaining terms are the same in both scores.
  EXPECT_EQ(after.poz, before.poz - own);
  EXPECT_EQ(after.pion, before.pion);
}

// Mirroring a position top to bottom with the colours swapped must negate
// the score wherever the two colours are scored alike: both sides in the
// same phase, both or neither with heavy pieces (SLABY follows White's
// heavy pieces for both colours), at most two rooks each (the doubled-rook
// test follows the walk order of the lists), and no piece on a square
// where a Black table is not the flip of the White one.
TEST(BraskovelEval, ColourFlipNegatesTheScore) {
  // The fixed seed makes each run produce the same boards, so a trial number in a failure message
  // can be found again.
  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto excluded = [](s8 code, int s) {
    const int r = s / 10, f = s % 10;
    // The low three bits give the kind of piece without its colour, since Black's codes are
    // White's plus 8. The listed squares come in mirrored pairs, such as 26 and 76, so a piece on
    // an allowed square is still on one after the flip.
    switch (code & 7) {
      case 0: return s == 26 || s == 76;                      // king: f2 / f7 endgame
      case 2: return f == 1 || f == 8;                        // knight: rim files
      case 4: return r == 1 || r == 8;                        // rook: back ranks
      case 5: return s == 17 || s == 87 || s == 28 || s == 78;  // queen: g1 g8 h2 h7
      default: return false;
    }
  };
  int compared = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    clear_board();
    // The pieces go straight onto the board, and place accepts only EMPTY squares, so the 64
    // playing squares must be opened first.
    for (int r = 1; r <= 8; ++r)
      for (int f = 1; f <= 8; ++f) PL[10 * r + f] = EMPTY;
    auto place = [&](s8 code, int lo_rank, int hi_rank) {
      // After 50 failed tries the piece is left out without an error. That only makes the position
      // a little smaller, which does not matter for the comparison.
      for (int tries = 0; tries < 50; ++tries) {
        // Both rank limits are included: for pawns, 2 and 7 give pick(6), 0 to 5, hence ranks 2 to
        // 7. The file part is 1 to 8, so the border columns are not hit.
        const int s = 10 * (lo_rank + pick(hi_rank - lo_rank + 1)) + 1 + pick(8);
        if (PL[s] == EMPTY && !excluded(code, s)) {
          PL[s] = code;
          return;
        }
      }
    };
    place(W_KING, 1, 8);
    place(B_KING, 1, 8);
    for (int colour = 0; colour < 2; ++colour) {
      const s8 add = static_cast<s8>(colour * 8);
      // A side gets 0 to 8 pawns, 0 to 2 knights, bishops and rooks, and at most one queen. Two
      // rooks is the limit because with three the doubling bonus depends on which rook is met
      // last.
      for (int n = pick(9); n > 0; --n) place(static_cast<s8>(W_PAWN + add), 2, 7);
      for (int n = pick(3); n > 0; --n) place(static_cast<s8>(W_KNIGHT + add), 1, 8);
      for (int n = pick(3); n > 0; --n) place(static_cast<s8>(W_BISHOP + add), 1, 8);
      for (int n = pick(3); n > 0; --n) place(static_cast<s8>(W_ROOK + add), 1, 8);
      for (int n = pick(2); n > 0; --n) place(static_cast<s8>(W_QUEEN + add), 1, 8);
    }
    build_geometry();
    // The lists must be made from the finished board, because OCPOZ takes its pieces from BP and
    // CP and not from the squares just filled.
    build_lists();
    set_values();
    // Ply 0 keeps sides in the opening, 15 lets development decide and 30 is past the opening for
    // both, unless low material makes it an endgame.
    const int plies_choice[3] = {0, 15, 30};
    R = plies_choice[pick(3)];
    bool heavy_w = false, heavy_b = false;
    for (int s = 11; s <= 88; ++s) {
      heavy_w |= PL[s] == W_ROOK || PL[s] == W_QUEEN;
      heavy_b |= PL[s] == B_ROOK || PL[s] == B_QUEEN;
    }
    wstawstan();
    // Unequal phases or heavy pieces give the colours different weights or tables, so a plain
    // change of sign is not expected. About the result of such a board nothing is checked.
    if (STANB != STANC || heavy_w != heavy_b) continue;
    const int white_moves = pick(60), black_moves = pick(60);
    ILOSCPOLB = white_moves;
    ILOSCPOLC = black_moves;
    const Scores s = evaluate();

    flip_position();
    // The phase routine runs again because the weights that follow White's heavy pieces and the
    // table pointers belong to the board before the flip. R stays the same, so each side should
    // reach the phase its opponent had.
    wstawstan();
    ASSERT_EQ(STANB, STANC);
    // The move counts are not derived from the board, so they have to be swapped by hand along
    // with the colours.
    ILOSCPOLB = black_moves;
    ILOSCPOLC = white_moves;
    const Scores t = evaluate();
    EXPECT_EQ(t.pion, -s.pion) << "trial " << trial;
    EXPECT_EQ(t.poz, -s.poz) << "trial " << trial;
    ++compared;
  }
  // More than 300 of the 3000 boards must pass the filter; otherwise the test could succeed while
  // comparing almost nothing.
  EXPECT_GT(compared, 300);  // the filter must leave real work
}
