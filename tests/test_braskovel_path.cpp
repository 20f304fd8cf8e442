// Text of a principal line: piece letters, captures, castling, promotions,
// checks, markers and the first move's four characters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "braskovel/bib4.h"
#include "tests/test_braskovel_eval_fixture.h"

using namespace braskovel;
using namespace evalb_fixture;

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// What one call of sciezka gives back. The count covers moves only; a marker adds text but is not
// counted.
struct Result {
  std::string text;
  std::string move;
  int count;
};

// Renders pairs (the rest of the 64-pair path cleared) on the diagram's
// board; move starts as "????" so that an untouched move shows.
Result render(const std::string& diagram, const Pairs& pairs) {
  set_position(diagram);
  // The pairs left at {0, 0} end the path, so a case lists only the pairs it needs.
  s8 path[64][2] = {};
  for (std::size_t i = 0; i < pairs.size() && i < 64; ++i) {
    // The cast keeps the low eight bits, so a castling target of 255 is the same byte as the
    // marker value -1. The first number tells them apart: castling has the rook's square there, a
    // marker has the negative value twice.
    path[i][0] = static_cast<s8>(pairs[i].first);
    path[i][1] = static_cast<s8>(pairs[i].second);
  }
  char text[SCIEZKA_TEXT];
  // Leaves no zero byte in the buffer, so the terminator that strlen relies on below must have
  // been written by sciezka.
  std::memset(text, 'z', sizeof text);
  char move[4] = {'?', '?', '?', '?'};
  s8 before[100];
  std::memcpy(before, PL, sizeof before);
  const int count = sciezka(PL, text, path, move);
  EXPECT_EQ(std::memcmp(before, PL, sizeof before), 0) << "the board must not change";
  EXPECT_LT(std::strlen(text), sizeof text);
  // The four characters have no terminator, so their length is passed explicitly.
  return {text, std::string(move, 4), count};
}

constexpr int KS = 255, QS = 254;  // castling targets as stored in a path

}  // namespace

TEST(BraskovelPath, Cases) {
  struct Case {
    const char* name;
    const char* diagram;
    Pairs pairs;
    const char* text;
    const char* move;
    int count;
  };
  const char* kings_and_rooks = "w...k..w ........ ........ ........ "
                                "........ ........ ........ W...K..W";
  // A move is written as piece letter (none for a pawn, lower case for Black), from square, ':'
  // for a capture, target, promotion letter, then '+' for check or a space otherwise. Castling is
  // given by the rook's square but written as the king's move. The later pairs show that each move
  // is carried out before the next is read: after White castles king side, the rook is found on
  // 16.
  const Case cases[] = {
      {"two knight moves", START, {{12, 33}, {87, 66}}, "Sb1c3 sg8f6 ", "b1c3", 2},
      {"White castles king side", kings_and_rooks, {{18, KS}, {85, 75}, {16, 66}},
       "Ke1g1 ke8e7 Wf1f6 ", "e1g1", 3},
      {"White castles queen side", kings_and_rooks, {{11, QS}, {85, 75}, {14, 64}},
       "Ke1c1 ke8e7 Wd1d6 ", "e1c1", 3},
      {"Black castles king side", kings_and_rooks, {{88, KS}, {86, 16}}, "ke8g8 wf8f1+", "e8g8", 2},
      {"Black castles queen side", kings_and_rooks, {{81, QS}, {84, 14}}, "ke8c8 wd8d1+", "e8c8", 2},
      {"castling without the king at home ends the path",
       "....k... ........ ........ ........ ........ ........ ........ W.....KW", {{18, KS}}, "",
       "????", 0},
      {"capture", "....k... ........ ........ ....p... ........ .....S.. ........ ....K...",
       {{36, 55}}, "Sf3:e5 ", "f3e5", 1},
      {"pawn check, then the king takes",
       "....k... ........ .....P.. ........ ........ ........ ........ K.......",
       {{66, 76}, {85, 76}}, "f6f7+ke8:f7 ", "f6f7", 2},
      {"promotion with check", "...k.... P....... ........ ........ "
                               "........ ........ ........ ....K...",
       {{71, 81}, {84, 74}}, "a7a8H+kd8d7 ", "a7a8", 2},
      {"promotion by capture", "w....... .P...... ....k... ........ "
                               "........ ........ ........ ....K...",
       {{72, 81}}, "b7:a8H ", "b7a8", 1},
      {"Black promotion with check", "....k... ........ ........ ........ "
                                     "........ ........ .......p K.......",
       {{28, 18}}, "h2h1h+", "h2h1", 1},
      {"discovered check", "....k... ........ ........ ........ "
                           "....S... ........ ........ ....W..K",
       {{45, 53}}, "Se4c5+", "e4c5", 1},
      {"the king's new square is checked", "....k... ........ ........ ........ "
                                           "........ ........ ........ W......K",
       {{85, 84}, {11, 14}}, "ke8d8 Wa1d1+", "e8d8", 2},
      {"en passant shows no capture", "....k... ........ ........ ...pP... "
                                      "........ ........ ........ ....K...",
       {{55, 64}}, "e5d6 ", "e5d6", 1},
      {"mate marker first", START, {{-4, -4}}, "#", "????", 0},
      {"target on the border ends the path", START, {{12, 20}, {87, 66}}, "", "????", 0},
      {"square beyond the board ends the path", START, {{12, 33}, {87, 99}}, "Sb1c3 ", "b1c3", 1},
      {"unequal negative pair ends the path", START, {{12, 33}, {-1, -2}}, "Sb1c3 ", "b1c3", 1},
      {"-7 is no marker", START, {{12, 33}, {-7, -7}}, "Sb1c3 ", "b1c3", 1},
  };
  // The move field keeps its question marks when the first pair is not a playable move, as when
  // the path opens with a marker or a border square.
  for (const Case& c : cases) {
    const Result r = render(c.diagram, c.pairs);
    EXPECT_EQ(r.text, c.text) << c.name;
    EXPECT_EQ(r.move, c.move) << c.name;
    EXPECT_EQ(r.count, c.count) << c.name;
  }
}

// The pair {-k, -k} picks the k-th text and ends the path, so the knight move behind it is neither
// written nor counted. The marker text has no space after it.
TEST(BraskovelPath, MarkersAfterAMove) {
  const char* texts[6] = {"zlebicia", "bezbic", "remis", "#", "pat", "HT"};
  for (int k = 1; k <= 6; ++k) {
    const Result r = render(START, {{12, 33}, {-k, -k}, {87, 66}});
    EXPECT_EQ(r.text, std::string("Sb1c3 ") + texts[k - 1]) << k;
    EXPECT_EQ(r.count, 1) << k;
    EXPECT_EQ(r.move, "b1c3");
  }
}

TEST(BraskovelPath, LongPathIsCutAfterTwentyOneMoves) {
  // Knights back and forth: 64 pairs, every one a move.
  Pairs pairs;
  const std::pair<int, int> cycle[4] = {{12, 33}, {87, 66}, {33, 12}, {66, 87}};
  // Four pairs bring both knights home, so the position repeats and pair i always finds its piece
  // on the expected square.
  for (int i = 0; i < 64; ++i) pairs.push_back(cycle[i % 4]);
  const Result r = render(START, pairs);
  EXPECT_EQ(r.count, SCIEZKA_MOVES);
  std::string expected;
  const char* words[4] = {"Sb1c3 ", "sg8f6 ", "Sc3b1 ", "sf6g8 "};
  // None of these moves captures or gives check, so each word has six characters and the whole
  // text 21 * 6 = 126.
  for (int i = 0; i < SCIEZKA_MOVES; ++i) expected += words[i % 4];
  EXPECT_EQ(r.text, expected);
}

TEST(BraskovelPath, LongestTextFitsTheBuffer) {
  // 21 captures with promotion and check, the longest move text there is:
  // a White pawn takes on the eighth rank, a Black one on the first, both
  // giving check, over and over on a board full of victims.
  Pairs pairs;
  // Even pairs are b7 to c8 for White, odd pairs g2 to f1 for Black. Each lands on an enemy rook
  // next to the enemy king, so capture, promotion and check fall together.
  for (int i = 0; i < 64; ++i) pairs.push_back(i % 2 == 0 ? std::make_pair(72, 83) : std::make_pair(27, 16));
  const Result r = render(".kw..... .P...... ........ ........ "
                          "........ ........ ......p. ....KW..",
                          pairs);
  EXPECT_EQ(r.count, SCIEZKA_MOVES);
  // Each of the first two moves takes seven characters, within the eight allowed per move, which
  // makes 21 * 8 = 168 for the whole path.
  EXPECT_LE(r.text.size(), static_cast<std::size_t>(SCIEZKA_MOVES * 8));
  // Only the first two moves, 2 * 7 = 14 characters, are compared letter by letter; the rest are
  // covered by the count and the length limit.
  EXPECT_EQ(r.text.substr(0, 14), "b7:c8H+g2:f1h+");
}
