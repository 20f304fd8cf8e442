// Engine B's make / unmake over long random games from several starts,
// moves from engine B's own generator, checked byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "braskovel/gen15.h"
#include "core/random.h"
#include "tests/test_braskovel_make_fixture.h"

namespace {

using namespace makeb;

// Legal moves of the side to move: pseudo-legal list, captures first, each
// move kept when the own king is not attacked after it.
std::vector<RUCH> legal_moves(bool white) {
  RUCH quiet[ROZMIARLISTY], captures[ROZMIARLISTY];
  int ncapt = 0;
  const int nquiet = white ? SUPERRUCHYB(PL, BP, quiet, captures, WYJ, &ncapt)
                           : SUPERRUCHYC(PL, CP, quiet, captures, WYJ, &ncapt);
  std::vector<RUCH> all;
  if (nquiet < 0) return all;
  all.insert(all.end(), captures, captures + ncapt);
  all.insert(all.end(), quiet, quiet + nquiet);
  std::vector<RUCH> legal;
  for (RUCH r : all) {
    s8 z[ZAP_SIZE];
    make(white, z, r);
    const bool attacked = white ? ODBICIAC(PL, BP[KROLB][1]) : ODBICIAB(PL, CP[KROLC][1]);
    unmake(white, z, r);
    if (!attacked) legal.push_back(r);
  }
  return legal;
}

// Plays random games from several starts.  At every node every legal move
// is made and unmade (position and key restored byte for byte, the key
// after the move foreseen by key_afterb / key_afterc); one of
// them is then played on, several plies deep inside one "search" before
// the lists are rebuilt, so that captured {0, 0} entries pile up.
TEST(BraskovelMake, RandomSequencesRestoreEverything) {
  struct Start {
    const char* diagram;
    int wyj[4];
  };
  const Start starts[] = {
      {"wsghkgsw" "pppppppp" "........" "........" "........" "........" "PPPPPPPP" "WSGHKGSW",
       {3, 3, 0, 0}},
      {"w...k..w" "p.pphpg." "gs..psp." "...PS..." ".p..P..." "..S..H.p" "PPPGGPPP" "W...K..W",
       {3, 3, 0, 0}},
      {"........" "..p....." "...p...." "KP.....w" ".W...p.k" "........" "....P.P." "........",
       {0, 0, 0, 0}},
      {"w...k..w" "Pppp.ppp" ".g...sgS" "sP......" "GGP.P..." "h....S.." "Pp.P..PP" "W..H.WK.",
       {0, 3, 0, 0}},
  };
  std::mt19937 rng(12345);
  rng_seed(1);
  fill_key_table();  // keys of a zero table would all agree
  long checked = 0;
  for (const Start& st : starts) {
    for (int game = 0; game < 8; ++game) {
      set_position(st.diagram, st.wyj[0], st.wyj[1], st.wyj[2], st.wyj[3]);
      bool white = true;
      std::vector<std::pair<RUCH, std::vector<s8>>> line;
      for (int ply = 0; ply < 120; ++ply) {
        const std::vector<RUCH> moves = legal_moves(white);
        if (moves.empty()) break;
        const Snapshot before = Snapshot::take();
        const std::int32_t key = KLUCZ();
        for (RUCH r : moves) {
          const std::int32_t after = white ? key_afterb(key, r) : key_afterc(key, r);
          s8 z[ZAP_SIZE];
          make(white, z, r);
          ASSERT_TRUE(position_is_ok());
          ASSERT_EQ(KLUCZ(), board_key(PL));
          ASSERT_EQ(KLUCZ(), after) << "ply " << ply;
          unmake(white, z, r);
          ASSERT_TRUE(Snapshot::take() == before) << "ply " << ply;
          ASSERT_EQ(KLUCZ(), key);
          ++checked;
        }
        const RUCH r = moves[rng() % moves.size()];
        std::vector<s8> z(ZAP_SIZE);
        make(white, z.data(), r);
        line.push_back({r, z});
        white = !white;
        // Every sixth ply the game goes on from a freshly rebuilt list,
        // after the moves so far are unwound and replayed.
        if (line.size() == 6) {
          const Snapshot reached = Snapshot::take();
          for (auto it = line.rbegin(); it != line.rend(); ++it) {
            white = !white;
            unmake(white, it->second.data(), it->first);
          }
          for (auto& [m, zz] : line) {
            make(white, zz.data(), m);
            white = !white;
          }
          ASSERT_TRUE(Snapshot::take() == reached);
          line.clear();
          skroctablice();
        }
      }
    }
  }
  EXPECT_GT(checked, 10000);
}

}  // namespace
