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

// Parses the 64 squares and four numbers; on failure returns the reason.
const char* parse(const char* data, std::size_t size, Parsed& p) {
  std::size_t pos = 0;
  int k = 0;
  while (k < 64) {
    if (pos >= size) return "fewer than 64 squares";
    const char c = data[pos++];
    if (c == '\n') continue;
    p.squares[k++] = piece_of_letter(c);
  }
  for (int i = 0; i < 4; ++i)
    if (!read_number(data, size, pos, p.wyj[i])) return "fewer than four numbers after the squares";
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
  return nullptr;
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

}  // namespace

bool load_from_buffer(const char* data, std::size_t size, const char** error) {
  Parsed p;
  const char* reason = parse(data, size, p);
  if (reason != nullptr) {
    if (error != nullptr) *error = reason;
    return false;
  }
  for (int k = 0; k < 64; ++k) PL[TAB[k]] = p.squares[k];
  for (int i = 0; i < 4; ++i) WYJ[i] = p.wyj[i];
  clear_impossible_en_passant();
  return true;
}

bool load(const char* file_name) {
  const char* reason = "cannot be opened";
  std::FILE* file = std::fopen(file_name, "r");
  if (file != nullptr) {
    std::string data;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.append(chunk, got);
    std::fclose(file);
    if (load_from_buffer(data.data(), data.size(), &reason)) return true;
  }
  std::fprintf(stderr, "%s: %s; using the standard initial position\n", file_name, reason);
  set_initial_position();
  return false;
}
