#include "braskovel/bib4.h"

#include <cstring>

#include "braskovel/gen15.h"

namespace braskovel {

namespace {

// Piece letters by (code & 7): king, pawn (none), knight, bishop, rook,
// queen.
constexpr char WHITE_LETTERS[] = "K SGWH";
constexpr char BLACK_LETTERS[] = "k sgwh";

// Texts of the path markers {-1, -1} .. {-6, -6}.
constexpr const char* MARKERS[6] = {"zlebicia", "bezbic", "remis", "#", "pat", "HT"};
// Longest marker text.
constexpr int MARKER_TEXT_MAX = 8;

// Longest text of one move: letter, from square, ":", target, "H", mark.
constexpr int MOVE_TEXT_MAX = 8;
static_assert(SCIEZKA_MOVES * MOVE_TEXT_MAX + 1 <= SCIEZKA_TEXT &&
                  (SCIEZKA_MOVES - 1) * MOVE_TEXT_MAX + MARKER_TEXT_MAX + 1 <= SCIEZKA_TEXT,
              "the longest path text must fit the caller's buffer");

// Appends the file letter and rank digit of a playing square.
inline char* put_square(char* out, int square) {
  *out++ = static_cast<char>(square % 10 + 96);
  *out++ = static_cast<char>(square / 10 + 48);
  return out;
}

// Makes the move from -> to on the private board: promotion to a queen,
// the rook's part of castling, otherwise a plain move (an en-passant
// victim stays where it was).  Appends "H" / "h" for a promotion.
inline char* play(s8* pl, int from, int to, char* out) {
  const s8 code = pl[from];
  if (code == W_PAWN && to > 80) {
    pl[to] = W_QUEEN;
    pl[from] = EMPTY;
    *out++ = 'H';
    return out;
  }
  if (code == B_PAWN && to < 19) {
    pl[to] = B_QUEEN;
    pl[from] = EMPTY;
    *out++ = 'h';
    return out;
  }
  int rook_from = 0, rook_to = 0;
  if (code == W_KING && from == 15 && to == 17) rook_from = 18, rook_to = 16;
  if (code == W_KING && from == 15 && to == 13) rook_from = 11, rook_to = 14;
  if (code == B_KING && from == 85 && to == 87) rook_from = 88, rook_to = 86;
  if (code == B_KING && from == 85 && to == 83) rook_from = 81, rook_to = 84;
  if (rook_from != 0) {
    pl[rook_to] = pl[rook_from];
    pl[rook_from] = EMPTY;
  }
  pl[to] = code;
  pl[from] = EMPTY;
  return out;
}

}  // namespace

int OCENAMAT(const s8* pl) {
  int sum = 0;
  for (int s = 11; s <= 88; ++s) {
    const s8 code = pl[s];
    if ((code >= W_PAWN && code <= W_QUEEN) || (code >= B_PAWN && code <= B_QUEEN))
      sum += WART[code];
  }
  return sum;
}

int sciezka(const s8* plansza, char* c, const s8 (*dr)[2], char* move) {
  s8 pl[100];
  std::memcpy(pl, plansza, sizeof pl);
  int krolb = 0, krolc = 0;
  for (int s = 11; s <= 88; ++s) {
    if (pl[s] == W_KING) krolb = s;
    if (pl[s] == B_KING) krolc = s;
  }

  char* out = c;
  int count = 0;
  while (count < SCIEZKA_MOVES) {
    int from = dr[count][0], to = dr[count][1];
    // Castling is stored with the rook's square; it is shown as the king's
    // move while the king still stands at home.
    if (to == KING_SIDE && from == 18 && pl[15] == W_KING) from = 15, to = 17;
    if (to == QUEEN_SIDE && from == 11 && pl[15] == W_KING) from = 15, to = 13;
    if (to == KING_SIDE && from == 88 && pl[85] == B_KING) from = 85, to = 87;
    if (to == QUEEN_SIDE && from == 81 && pl[85] == B_KING) from = 85, to = 83;

    if (from == to && from <= -1 && from >= -6) {
      const char* marker = MARKERS[-from - 1];
      const std::size_t n = std::strlen(marker);
      std::memcpy(out, marker, n);
      out += n;
      break;
    }
    if (from < 11 || from > 88 || to < 11 || to > 88 || pl[to] >= 32) break;

    const s8 code = pl[from];
    char letter = ' ';
    if (code & WHITE_BIT) letter = WHITE_LETTERS[code & 7];
    if (code & BLACK_BIT) letter = BLACK_LETTERS[code & 7];
    if (letter != ' ') *out++ = letter;
    out = put_square(out, from);
    if (count == 0) std::memcpy(move, out - 2, 2);
    if (pl[to] & (WHITE_BIT | BLACK_BIT)) *out++ = ':';
    out = put_square(out, to);
    if (count == 0) std::memcpy(move + 2, out - 2, 2);

    out = play(pl, from, to, out);
    if (code == W_KING) krolb = to;
    if (code == B_KING) krolc = to;

    bool check = false;
    if ((code & BLACK_BIT) && krolb != 0) check = ODBICIAC(pl, static_cast<s8>(krolb)) != 0;
    if ((code & WHITE_BIT) && krolc != 0) check = ODBICIAB(pl, static_cast<s8>(krolc)) != 0;
    *out++ = check ? '+' : ' ';
    ++count;
  }
  *out = '\0';
  return count;
}

}  // namespace braskovel
