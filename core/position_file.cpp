#include "core/position_file.h"

#include <cstdio>
#include <string>

#include "core/board.h"

namespace {

// A position read from the file before it is accepted.
struct Parsed {
  s8 squares[64];  // piece codes in TAB order
  s8 wyj[4];
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads one decimal integer at data[pos], after any white space, as a
// scanf "%d" would; keeps its low byte.  False when there is none.
bool read_number(const char* data, std::size_t size, std::size_t& pos, s8& out) {
  while (pos < size && is_space(data[pos])) ++pos;
  bool negative = false;
  if (pos < size && (data[pos] == '+' || data[pos] == '-')) negative = data[pos++] == '-';
  if (pos >= size || data[pos] < '0' || data[pos] > '9') return false;
  unsigned value = 0;  // wraps; only the low byte is kept
  while (pos < size && data[pos] >= '0' && data[pos] <= '9') value = value * 10 + (data[pos++] - '0');
  if (negative) value = 0u - value;
  out = static_cast<s8>(value & 0xFF);
  return true;
}

// Piece code on file f, rank r (1 .. 8) of squares in TAB order; BORDER off
// the board.
s8 at(const s8* squares, int f, int r) {
  if (f < 1 || f > 8 || r < 1 || r > 8) return BORDER;
  return squares[8 * (8 - r) + f - 1];
}

// True when a White piece attacks file f, rank r.  Worked out on the
// parsed squares, before any table or list exists.
bool white_attacks(const s8* squares, int f, int r) {
  if (at(squares, f - 1, r - 1) == W_PAWN || at(squares, f + 1, r - 1) == W_PAWN) return true;
  static constexpr int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (const auto& d : knight)
    if (at(squares, f + d[0], r + d[1]) == W_KNIGHT) return true;
  static constexpr int lines[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  for (const auto& d : lines) {
    const bool straight = d[0] == 0 || d[1] == 0;
    if (at(squares, f + d[0], r + d[1]) == W_KING) return true;
    int g = f + d[0], q = r + d[1];
    while (at(squares, g, q) == EMPTY) g += d[0], q += d[1];
    const s8 v = at(squares, g, q);
    if (v == W_QUEEN || v == (straight ? W_ROOK : W_BISHOP)) return true;
  }
  return false;
}

// Why the kings make the position impossible, or null: side by side, or
// Black in check while White is to move (when white_to_move).
const char* impossible_kings(const s8* squares, bool white_to_move) {
  int wk = 0, bk = 0;
  for (int k = 0; k < 64; ++k) {
    if (squares[k] == W_KING) wk = k;
    if (squares[k] == B_KING) bk = k;
  }
  const int df = wk % 8 - bk % 8, dr = wk / 8 - bk / 8;
  if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1) return "the kings stand side by side";
  if (white_to_move && white_attacks(squares, bk % 8 + 1, 8 - bk / 8))
    return "Black is in check with White to move";
  return nullptr;
}

// Number (from 1) of the line holding data[pos], or of the line after the
// last when pos is the end.
int line_at(const char* data, std::size_t pos) {
  int line = 1;
  for (std::size_t i = 0; i < pos; ++i) line += data[i] == '\n';
  return line;
}

// Parses the 64 squares and four numbers; on failure returns the reason,
// and when the squares or numbers ran out, the line it could not read.
const char* parse(const char* data, std::size_t size, bool white_to_move, Parsed& p, int& line) {
  std::size_t pos = 0;
  int k = 0;
  while (k < 64) {
    if (pos >= size) {
      line = line_at(data, pos);
      return "fewer than 64 squares";
    }
    const char c = data[pos++];
    if (c == '\n') continue;
    if (c == '\r' && pos < size && data[pos] == '\n') continue;  // a line end saved on Windows
    p.squares[k++] = piece_of_letter(c);
  }
  for (int i = 0; i < 4; ++i) {
    if (!read_number(data, size, pos, p.wyj[i])) {
      line = line_at(data, pos);
      return "fewer than four numbers after the squares";
    }
  }
  int white = 0, black = 0, white_kings = 0, black_kings = 0;
  for (s8 code : p.squares) {
    white += is_white_piece(code);
    black += is_black_piece(code);
    white_kings += code == W_KING;
    black_kings += code == B_KING;
  }
  if (white > 16) return "more than 16 White pieces";
  if (black > 16) return "more than 16 Black pieces";
  if (white_kings != 1) return "White does not have exactly one king";
  if (black_kings != 1) return "Black does not have exactly one king";
  // A pawn on the first or last rank could never stand there, and the
  // pawn terms of the evaluations look two ranks beyond it, off the board.
  for (int k = 0; k < 8; ++k)
    if (p.squares[k] == W_PAWN || p.squares[k] == B_PAWN || p.squares[56 + k] == W_PAWN ||
        p.squares[56 + k] == B_PAWN)
      return "a pawn on the first or last rank";
  return impossible_kings(p.squares, white_to_move);
}

// An en-passant byte names a square that a pawn double step just passed
// over: empty, on rank 3 (White's step) or 6 (Black's step), with the pawn
// that made the step right beyond it.  Anything else is cleared, since the
// make routines would otherwise remove a pawn that is not there.
void clear_impossible_en_passant() {
  const s8 white_step = WYJ[2];
  if (white_step != 0 && !(white_step >= 31 && white_step <= 38 && PL[white_step] == EMPTY &&
                           PL[white_step + 10] == W_PAWN))
    WYJ[2] = 0;
  const s8 black_step = WYJ[3];
  if (black_step != 0 && !(black_step >= 61 && black_step <= 68 && PL[black_step] == EMPTY &&
                           PL[black_step - 10] == B_PAWN))
    WYJ[3] = 0;
}

// Both loaders: the checks, then the position onto PL and WYJ.
bool load_checked(const char* data, std::size_t size, bool white_to_move, const char** error, int* line) {
  Parsed p;
  int at = 0;
  const char* reason = parse(data, size, white_to_move, p, at);
  if (reason != nullptr) {
    if (error != nullptr) *error = reason;
    if (line != nullptr) *line = at;
    return false;
  }
  for (int k = 0; k < 64; ++k) PL[TAB[k]] = p.squares[k];
  for (int i = 0; i < 4; ++i) WYJ[i] = p.wyj[i];
  clear_impossible_en_passant();
  return true;
}

}  // namespace

bool load_from_buffer(const char* data, std::size_t size, const char** error, int* line) {
  return load_checked(data, size, true, error, line);
}

bool load_board_from_buffer(const char* data, std::size_t size, const char** error) {
  return load_checked(data, size, false, error, nullptr);
}

bool load(const char* file_name) {
  const char* reason = "cannot be opened";
  int line = 0;
  std::FILE* file = std::fopen(file_name, "r");
  if (file != nullptr) {
    std::string data;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.append(chunk, got);
    std::fclose(file);
    if (load_from_buffer(data.data(), data.size(), &reason, &line)) return true;
  }
  if (line > 0) std::fprintf(stderr, "%s: line %d: %s; using the standard initial position\n", file_name, line, reason);
  else std::fprintf(stderr, "%s: %s; using the standard initial position\n", file_name, reason);
  set_initial_position();
  return false;
}
