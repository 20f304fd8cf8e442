// g++ 12 reports a false -Wrestrict inside std::string concatenation.
#pragma GCC diagnostic ignored "-Wrestrict"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/board.h"
#include "core/position_file.h"

namespace {

const std::string kInitialRows =
    "wsghkgsw\npppppppp\n........\n........\n........\n........\nPPPPPPPP\nWSGHKGSW\n";

// Board and WYJ of the standard initial position, for comparisons.
struct Snapshot {
  s8 pl[100];
  s8 wyj[4];
  static Snapshot take() {
    Snapshot s;
    std::memcpy(s.pl, PL, sizeof PL);
    std::memcpy(s.wyj, WYJ, sizeof WYJ);
    return s;
  }
  bool operator==(const Snapshot& o) const {
    return std::memcmp(pl, o.pl, sizeof pl) == 0 && std::memcmp(wyj, o.wyj, sizeof wyj) == 0;
  }
};

Snapshot initial() {
  clear_board();
  set_initial_position();
  return Snapshot::take();
}

// Clears the board to a marker so a test sees what the reader wrote.
void scramble() {
  clear_board();
  for (int k = 0; k < 64; ++k) PL[TAB[k]] = 99;
  std::memset(WYJ, 77, sizeof WYJ);
}

bool load_text(const std::string& text, const char** error = nullptr) {
  return load_from_buffer(text.data(), text.size(), error);
}

TEST(PositionFile, LayoutsGiveTheSameBoard) {
  const Snapshot expected = initial();
  const std::string one_line =
      "wsghkgswpppppppp................................PPPPPPPPWSGHKGSW 3 3 0 0";
  // The same squares cut after 3, 10, 10, 15, 40 and 61 characters.
  std::string odd_split = one_line.substr(0, 64);
  for (int cut : {61, 40, 15, 10, 10, 3}) odd_split.insert(cut, "\n");
  odd_split += "\n3\n3\n  0\t0\n";
  // Saved on Windows: every line ends in a carriage return and a newline.
  std::string windows;
  for (char c : kInitialRows + "3 3 0 0\n") windows += c == '\n' ? "\r\n" : std::string(1, c);
  for (const std::string& text : {kInitialRows + "3 3 0 0\n", one_line, odd_split, windows}) {
    scramble();
    ASSERT_TRUE(load_text(text)) << text;
    EXPECT_TRUE(Snapshot::take() == expected) << text;
    EXPECT_EQ(PL[0], BORDER);  // the border is not the reader's business
  }
}

TEST(PositionFile, UnknownCharactersAreEmptySquaresAndNumbersAreBytes) {
  clear_board();
  std::string text = std::string("k") + std::string(62, ' ') + "K";
  text[10] = '.';
  text[11] = '-';
  text[12] = '\r';
  text[13] = 'x';
  text += " 0 258 0 -1";
  ASSERT_TRUE(load_text(text));
  EXPECT_EQ(PL[81], B_KING);
  EXPECT_EQ(PL[18], W_KING);
  for (int k = 1; k < 63; ++k) EXPECT_EQ(PL[TAB[k]], EMPTY) << k;
  EXPECT_EQ(WYJ[0], 0);
  EXPECT_EQ(WYJ[1], 2);  // low byte of 258
  EXPECT_EQ(WYJ[2], 0);
  EXPECT_EQ(WYJ[3], 0);  // -1 names no real square and is cleared
}

TEST(PositionFile, RefusedFilesLeaveThePositionAlone) {
  const std::string kings = std::string("k") + std::string(62, '.') + "K";
  struct Case {
    std::string text;
    const char* reason;
  } cases[] = {
      {"", "fewer than 64 squares"},
      {kInitialRows.substr(0, 40), "fewer than 64 squares"},
      {kInitialRows, "fewer than four numbers after the squares"},
      {kInitialRows + "3 3 0", "fewer than four numbers after the squares"},
      {kInitialRows + "3 3 x 0", "fewer than four numbers after the squares"},
      {std::string("k") + std::string(46, '.') + "PPPPPPPPPWSGHKGSW" + " 0 0 0 0", "more than 16 White pieces"},
      {std::string("wsghkgswppppppppp") + std::string(46, '.') + "K 0 0 0 0", "more than 16 Black pieces"},
      {std::string("k") + std::string(61, '.') + "KK 0 0 0 0", "White does not have exactly one king"},
      {std::string(63, '.') + "K 0 0 0 0", "Black does not have exactly one king"},
      {std::string("kk") + std::string(61, '.') + "K 0 0 0 0", "Black does not have exactly one king"},
      {std::string("w") + std::string(62, '.') + "K 0 0 0 0", "Black does not have exactly one king"},
      {std::string("kP") + std::string(61, '.') + "K 0 0 0 0", "a pawn on the first or last rank"},
      {std::string("k") + std::string(61, '.') + "pK 0 0 0 0", "a pawn on the first or last rank"},
      {std::string("kK") + std::string(62, '.') + " 0 0 0 0", "the kings stand side by side"},
      {"k" + std::string(8, '.') + "K" + std::string(54, '.') + " 0 0 0 0", "the kings stand side by side"},
      // Black in check while White is to move, by each kind of piece.
      {"k" + std::string(55, '.') + "W......K 0 0 0 0", "Black is in check with White to move"},
      {"k" + std::string(55, '.') + "K......G 0 0 0 0", "Black is in check with White to move"},
      {"k......H" + std::string(55, '.') + "K 0 0 0 0", "Black is in check with White to move"},
      {"k" + std::string(16, '.') + "S" + std::string(45, '.') + "K 0 0 0 0", "Black is in check with White to move"},
      {"k" + std::string(8, '.') + "P" + std::string(53, '.') + "K 0 0 0 0", "Black is in check with White to move"},
  };
  for (const Case& c : cases) {
    scramble();
    const Snapshot before = Snapshot::take();
    const char* error = nullptr;
    EXPECT_FALSE(load_text(c.text, &error)) << c.text;
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, c.reason) << c.text;
    EXPECT_TRUE(Snapshot::take() == before) << c.text;
  }
  EXPECT_TRUE(load_text(kings + " 0 0 0 0"));  // the smallest legal file
  // Near misses: a blocked line, a pawn that attacks only forwards, a king
  // two squares away.
  for (const std::string& text : {"k" + std::string(47, '.') + "P.......W......K 0 0 0 0",
                                  "k.s....H" + std::string(55, '.') + "K 0 0 0 0",
                                  std::string(8, '.') + "P" + std::string(8, '.') + "k" + std::string(45, '.') + "K 0 0 0 0",
                                  "k.K" + std::string(61, '.') + " 0 0 0 0"})
    EXPECT_TRUE(load_text(text)) << text;
  // Black in check is a position only with Black to move.
  const std::string check = "k" + std::string(55, '.') + "W......K 0 0 0 0";
  EXPECT_TRUE(load_board_from_buffer(check.data(), check.size(), nullptr));
}

// Where the squares or the numbers run out, the refusal names the line the
// reader could not read; the other reasons are about the whole position.
TEST(PositionFile, RefusalsNameTheLineThatCouldNotBeRead) {
  struct Case {
    std::string text;
    int line;
  } cases[] = {
      {"", 1},
      {kInitialRows.substr(0, 40), 5},
      {kInitialRows, 9},
      {kInitialRows + "3 3\n\n0 x\n", 11},
      {"wsghkgsw\r\npppppppp\r\n\r\n", 4},
      {std::string(63, '.') + "K 0 0 0 0", 0},
  };
  for (const Case& c : cases) {
    const char* error = nullptr;
    int line = -1;
    EXPECT_FALSE(load_from_buffer(c.text.data(), c.text.size(), &error, &line)) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
  }
}

// Only an en-passant square that a pawn really just passed over is kept.
TEST(PositionFile, ImpossibleEnPassantSquaresAreCleared) {
  // White pawn on e4 (after e2e4), Black pawn on d5 (after d7d5).
  const std::string board =
      "....k...\n........\n........\n...p....\n....P...\n........\n........\n....K...\n";
  struct Case {
    const char* numbers;
    int white_step, black_step;
  } cases[] = {
      {" 0 0 35 64", 35, 64},  // both real
      {" 0 0 34 63", 0, 0},    // no pawn beyond either square
      {" 0 0 45 54", 0, 0},    // squares holding the pawns themselves
      {" 0 0 64 35", 0, 0},    // swapped: wrong ranks for each side
      {" 0 0 99 -3", 0, 0},    // off the board
  };
  for (const Case& c : cases) {
    clear_board();
    ASSERT_TRUE(load_text(board + c.numbers)) << c.numbers;
    EXPECT_EQ(WYJ[2], c.white_step) << c.numbers;
    EXPECT_EQ(WYJ[3], c.black_step) << c.numbers;
  }
}

class PositionFileOnDisk : public ::testing::Test {
 protected:
  // One file per process: ctest runs the tests of this fixture in parallel.
  std::string path = std::string(BUILD_DIR) + "/test_core_position_file." + std::to_string(getpid()) + ".tmp";
  void TearDown() override { std::remove(path.c_str()); }
  void write(const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
};

TEST_F(PositionFileOnDisk, ReadsTheFile) {
  write(std::string("....k...\n") + std::string(48, '.') + "\n....K..W\n1 0 0 0\n");
  clear_board();
  EXPECT_TRUE(load(path.c_str()));
  EXPECT_EQ(PL[85], B_KING);
  EXPECT_EQ(PL[18], W_ROOK);
  EXPECT_EQ(WYJ[0], 1);
}

TEST_F(PositionFileOnDisk, BadOrMissingFileFallsBackWithOneLine) {
  const Snapshot expected = initial();
  for (bool exists : {false, true}) {
    if (exists) write("KKK");
    else std::remove(path.c_str());
    scramble();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(load(path.c_str()));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, path + (exists ? ": line 1: fewer than 64 squares" : ": cannot be opened") +
                       "; using the standard initial position\n");
    EXPECT_TRUE(Snapshot::take() == expected);
  }
}

}  // namespace
