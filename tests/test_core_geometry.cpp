#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/geometry.h"

namespace {

std::vector<int> row(const s8 table[100][8], const s8 count[100], int square) {
  return std::vector<int>(table[square], table[square] + count[square]);
}

bool on_board(int s) { return s / 10 >= 1 && s / 10 <= 8 && s % 10 >= 1 && s % 10 <= 8; }

class Geometry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { build_geometry(); }
};

TEST_F(Geometry, ExamplesInGenerationOrder) {
  EXPECT_EQ(row(KRO, ILK, 15), (std::vector<int>{25, 26, 16, 14, 24}));
  EXPECT_EQ(row(KRO, ILK, 11), (std::vector<int>{21, 22, 12}));
  EXPECT_EQ(row(KRO, ILK, 44), (std::vector<int>{54, 55, 45, 35, 34, 33, 43, 53}));
  EXPECT_EQ(row(KRO, ILK, 88), (std::vector<int>{78, 77, 87}));
  EXPECT_EQ(row(SKO, ILS, 17), (std::vector<int>{38, 36, 25}));
  EXPECT_EQ(row(SKO, ILS, 44), (std::vector<int>{65, 56, 63, 52, 32, 23, 25, 36}));
  EXPECT_EQ(row(SKO, ILS, 81), (std::vector<int>{62, 73}));
}

// Every playing square's rows hold exactly its neighbours / knight jumps
// on the board, so no target ever lands on the border.
TEST_F(Geometry, RowsAreExactlyTheOnBoardTargets) {
  for (int s = 11; s <= 88; ++s) {
    if (!on_board(s)) continue;
    std::set<int> kings, knights;
    for (int dr = -2; dr <= 2; ++dr)
      for (int df = -2; df <= 2; ++df) {
        const int rank = s / 10 + dr, file = s % 10 + df;
        if (rank < 1 || rank > 8 || file < 1 || file > 8) continue;
        const int t = 10 * rank + file;
        const int ar = dr < 0 ? -dr : dr, af = df < 0 ? -df : df;
        if (ar <= 1 && af <= 1 && (ar | af)) kings.insert(t);
        if (ar * af == 2) knights.insert(t);
      }
    auto k = row(KRO, ILK, s), n = row(SKO, ILS, s);
    EXPECT_EQ(std::set<int>(k.begin(), k.end()), kings) << s;
    EXPECT_EQ(k.size(), kings.size()) << s;
    EXPECT_EQ(std::set<int>(n.begin(), n.end()), knights) << s;
    EXPECT_EQ(n.size(), knights.size()) << s;
  }
}

TEST_F(Geometry, CountsOnCornersEdgesAndCentre) {
  for (int s : {11, 18, 81, 88}) {
    EXPECT_EQ(ILK[s], 3) << s;
    EXPECT_EQ(ILS[s], 2) << s;
  }
  for (int s : {12, 17, 21, 51, 58, 84}) EXPECT_EQ(ILK[s], 5) << s;
  for (int s : {12, 21}) EXPECT_EQ(ILS[s], 3) << s;
  for (int r = 3; r <= 6; ++r)
    for (int f = 3; f <= 6; ++f) {
      EXPECT_EQ(ILS[10 * r + f], 8);
      EXPECT_EQ(ILK[10 * r + f], 8);
    }
}

TEST_F(Geometry, DistanceTables) {
  EXPECT_EQ(ODLKROL[11][88], 9);
  EXPECT_EQ(ODL[11][88], -8);
  EXPECT_EQ(ODLKROL[44][45], 1);
  EXPECT_EQ(ODLKROL[44][55], 1);  // sqrt 2 truncated
  EXPECT_EQ(ODLKROL[44][65], 2);  // knight jump, sqrt 5
  EXPECT_EQ(ODL[44][65], 6);
  EXPECT_EQ(ODLKROL[0][99], 12);  // border indices are filled too
  EXPECT_EQ(ODL[0][99], -14);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(ODLKROL[i][i], 0);
    EXPECT_EQ(ODL[i][i], 10);
    for (int j = 0; j < 100; ++j) ASSERT_EQ(ODLKROL[i][j], ODLKROL[j][i]);
  }
}

}  // namespace
