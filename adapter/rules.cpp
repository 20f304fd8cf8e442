#include "adapter/rules.h"

#include <cctype>
#include <algorithm>
#include <cstring>

#include "adapter/numbers.h"
#include "braskovel/braskovel.h"
#include "braskovel/gen15.h"
#include "braskovel/oblicz33.h"
#include "core/geometry.h"
#include "core/move_lists.h"
#include "core/position_file.h"

namespace adapter {

namespace {

using namespace braskovel;

// The king and knight tables the generator reads, built before main runs.
const bool tables_built = (build_geometry(), true);

// Puts p on the global board and rebuilds the lists from it.
void put(const Position& p) {
  std::memcpy(PL, p.pl, sizeof PL);
  std::memcpy(WYJ, p.wyj, sizeof WYJ);
  skroctablice();
}

constexpr s8 king_home(bool white) { return white ? 15 : 85; }
constexpr int mirror_square(int s) { return s == 0 ? 0 : 10 * (9 - rank_of(s)) + file_of(s); }

// A pseudo-legal move of the generators with its squares.
struct Candidate {
  RUCH ruch;
  Move move;
};

// Every pseudo-legal move of the side to move on the global position.
std::vector<Candidate> candidates(bool white) {
  RUCH out[MOST_MOVES];
  const int n = white ? every_move(BP, ILB, out,
                                   [](const s8(*own)[2], RUCH* q, RUCH* c, int* nc) {
                                     return SUPERRUCHYB(PL, own, q, c, WYJ, nc);
                                   })
                      : every_move(CP, ILC, out, [](const s8(*own)[2], RUCH* q, RUCH* c, int* nc) {
                          return SUPERRUCHYC(PL, own, q, c, WYJ, nc);
                        });
  std::vector<Candidate> result;
  const s8(*list)[2] = white ? BP : CP;
  for (int i = 0; i < n; ++i) {
    const RUCH r = out[i];
    Move m;
    if (r.napole == KING_SIDE || r.napole == QUEEN_SIDE) {
      m.from = king_home(white);
      m.to = static_cast<s8>(m.from + (r.napole == KING_SIDE ? 2 : -2));
    } else {
      m.from = list[r.nr][1];
      m.to = r.napole;
    }
    result.push_back({r, m});
  }
  return result;
}

// Makes r on the global position; true when the mover's king is then safe.
bool make_is_legal(bool white, RUCH r, s8* zap) {
  if (white) {
    ZROBRUCHB(zap, r);
    return ODBICIAC(PL, BP[KROLB][1]) == 0;
  }
  ZROBRUCHC(zap, r);
  return ODBICIAB(PL, CP[KROLC][1]) == 0;
}

void unmake(bool white, RUCH r, const s8* zap) {
  if (white) SKASUJRUCHB(zap, r);
  else SKASUJRUCHC(zap, r);
}

bool reaches_last_rank(const Position& p, Move m) {
  const s8 piece = p.pl[m.from];
  return (piece == W_PAWN && rank_of(m.to) == 8) || (piece == B_PAWN && rank_of(m.to) == 1);
}

// Clears an en-passant square that no pawn of the side to move can take,
// and the one of the side to move itself, so that equal positions compare
// equal however they were reached or written.
void normalise_en_passant(Position& p) {
  s8& open = p.white ? p.wyj[3] : p.wyj[2];
  s8& own = p.white ? p.wyj[2] : p.wyj[3];
  own = 0;
  if (open == 0) return;
  const s8 pawn = p.white ? W_PAWN : B_PAWN;
  const int behind = p.white ? -10 : 10;
  if (p.pl[open + behind - 1] != pawn && p.pl[open + behind + 1] != pawn) open = 0;
}

char piece_letter(s8 code) {
  static const char letters[] = "KPNBRQ";
  return letters[(code & 7)];
}

s8 white_code_of_letter(char c) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'q': return W_QUEEN;
    case 'r': return W_ROOK;
    case 'b': return W_BISHOP;
    case 'n': return W_KNIGHT;
    default: return EMPTY;
  }
}

bool is_castling(const Position& p, Move m) {
  return (p.pl[m.from] == W_KING || p.pl[m.from] == B_KING) && m.from == king_home(p.white) &&
         (m.to == m.from + 2 || m.to == m.from - 2);
}

}  // namespace

bool same_position(const Position& a, const Position& b) {
  return a.white == b.white && std::memcmp(a.pl, b.pl, sizeof a.pl) == 0 &&
         std::memcmp(a.wyj, b.wyj, sizeof a.wyj) == 0;
}

Position initial_position() {
  Position p;
  clear_board();
  set_initial_position();
  std::memcpy(p.pl, PL, sizeof p.pl);
  std::memcpy(p.wyj, WYJ, sizeof p.wyj);
  return p;
}

bool parse_fen(const std::string& fen, Position& p, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  char board[80], side[8], castling[8], ep[8], halfmove_text[32], fullmove_text[32];
  const int fields = std::sscanf(fen.c_str(), "%79s %7s %7s %7s %31s %31s", board, side, castling, ep,
                                 halfmove_text, fullmove_text);
  if (fields < 4) return fail("a FEN needs the board, the side to move, castling and en passant");
  std::string squares;
  int rank_length = 0, ranks = 1;
  for (const char* c = board; *c; ++c) {
    if (*c == '/') {
      if (rank_length != 8) return fail("a rank of the FEN does not hold 8 squares");
      rank_length = 0;
      ++ranks;
    } else if (*c >= '1' && *c <= '8') {
      squares.append(static_cast<std::size_t>(*c - '0'), '.');
      rank_length += *c - '0';
    } else if (std::strchr("KQRBNPkqrbnp", *c) != nullptr) {
      static const char from[] = "KQRBNPkqrbnp", to[] = "KHWGSPkhwgsp";
      squares += to[std::strchr(from, *c) - from];
      ++rank_length;
    } else {
      return fail(std::string("unknown piece letter '") + *c + "' in the FEN");
    }
  }
  if (ranks != 8 || rank_length != 8) return fail("the FEN board does not hold 8 ranks of 8 squares");
  if (std::strcmp(side, "w") != 0 && std::strcmp(side, "b") != 0) return fail("the side to move is not w or b");
  const bool white = side[0] == 'w';
  int rights[2] = {0, 0};
  if (std::strcmp(castling, "-") != 0) {
    for (const char* c = castling; *c; ++c) {
      switch (*c) {
        case 'K': rights[0] |= 1; break;
        case 'Q': rights[0] |= 2; break;
        case 'k': rights[1] |= 1; break;
        case 'q': rights[1] |= 2; break;
        default: return fail("castling rights are not KQkq or -");
      }
    }
  }
  int ep_square = 0;
  if (std::strcmp(ep, "-") != 0) {
    if (std::strlen(ep) != 2 || !is_square_text(ep[0], ep[1]) || ep[1] != (white ? '6' : '3'))
      return fail("the en-passant square is not on the third or sixth rank");
    ep_square = square_of_text(ep[0], ep[1]);
  }
  char file_text[96];
  std::snprintf(file_text, sizeof file_text, "%s %d %d %d %d\n", squares.c_str(), rights[0], rights[1],
                white ? 0 : ep_square, white ? ep_square : 0);
  clear_board();
  const char* why = nullptr;
  if (!load_board_from_buffer(file_text, std::strlen(file_text), &why)) return fail(why);
  Position q;
  std::memcpy(q.pl, PL, sizeof q.pl);
  std::memcpy(q.wyj, WYJ, sizeof q.wyj);
  q.white = !white;
  if (in_check(q)) return fail(white ? "Black is in check with White to move" : "White is in check with Black to move");
  q.white = white;
  put(q);  // lowers castling rights whose king or rook is not at home
  std::memcpy(q.wyj, WYJ, sizeof q.wyj);
  normalise_en_passant(q);
  // The counters as far as they make sense, so that counting on cannot overflow.
  long halfmove = 0, fullmove = 1;
  if (fields < 5 || !read_integer(halfmove_text, &halfmove)) halfmove = 0;
  if (fields < 6 || !read_integer(fullmove_text, &fullmove)) fullmove = 1;
  q.halfmove = static_cast<int>(clamp_to(halfmove, 0, MOST_MOVE_COUNT));
  q.fullmove = static_cast<int>(clamp_to(fullmove, 1, MOST_MOVE_COUNT));
  p = q;
  return true;
}

std::vector<Move> legal_moves(const Position& p) {
  put(p);
  std::vector<Move> result;
  for (const Candidate& c : candidates(p.white)) {
    s8 zap[ZAP_SIZE];
    const bool legal = make_is_legal(p.white, c.ruch, zap);
    unmake(p.white, c.ruch, zap);
    if (!legal) continue;
    if (reaches_last_rank(p, c.move)) {
      for (char letter : {'q', 'r', 'b', 'n'}) result.push_back({c.move.from, c.move.to, letter});
    } else {
      result.push_back(c.move);
    }
  }
  return result;
}

Position after(const Position& p, Move m) {
  put(p);
  Position q = p;
  for (const Candidate& c : candidates(p.white)) {
    if (c.move.from != m.from || c.move.to != m.to) continue;
    const bool resets = p.pl[m.to] != EMPTY || p.pl[m.from] == W_PAWN || p.pl[m.from] == B_PAWN;
    s8 zap[ZAP_SIZE];
    make_is_legal(p.white, c.ruch, zap);
    if (m.promotion != 0 && reaches_last_rank(p, m)) {
      const s8 code = static_cast<s8>(white_code_of_letter(m.promotion) + (p.white ? 0 : 8));
      PL[m.to] = code;
    }
    std::memcpy(q.pl, PL, sizeof q.pl);
    std::memcpy(q.wyj, WYJ, sizeof q.wyj);
    q.white = !p.white;
    put(q);  // castling rights lowered as the engines lower them
    std::memcpy(q.wyj, WYJ, sizeof q.wyj);
    normalise_en_passant(q);
    q.halfmove = resets ? 0 : std::min(p.halfmove + 1, MOST_MOVE_COUNT);
    q.fullmove = std::min(p.fullmove + (p.white ? 0 : 1), MOST_MOVE_COUNT);
    break;
  }
  return q;
}

bool in_check(const Position& p) {
  put(p);
  return p.white ? ODBICIAC(PL, BP[KROLB][1]) != 0 : ODBICIAB(PL, CP[KROLC][1]) != 0;
}

std::string move_text(Move m) {
  char t[6] = {};
  square_to_text(m.from, t);
  square_to_text(m.to, t + 2);
  t[4] = m.promotion;
  return t;
}

namespace {

// SAN as compared: no check marks, capture signs or '='; castling with
// letter O; a promotion letter in upper case.
std::string san_key(std::string s) {
  while (!s.empty() && std::strchr("+#!?", s.back()) != nullptr) s.pop_back();
  std::string k;
  for (char c : s) {
    if (c == 'x' || c == ':' || c == '=') continue;
    k += c == '0' ? 'O' : c;
  }
  if (k.size() >= 3 && k[0] >= 'a' && k[0] <= 'h' && white_code_of_letter(k.back()) != EMPTY &&
      (k[k.size() - 2] == '1' || k[k.size() - 2] == '8'))
    k.back() = static_cast<char>(std::toupper(static_cast<unsigned char>(k.back())));
  return k;
}

// A piece move in SAN, with as many origin hints as it gives (Ne2, Nge2,
// N1e2, Ng1e2): the one legal move of such a piece to the target that
// fits them.
bool san_piece_move(const Position& p, const std::string& key, Move* m) {
  static const char letters[] = "KPNBRQ";
  if (key.size() < 3 || key.size() > 5 || key[0] == 'P' || key[0] == '\0' || std::strchr(letters, key[0]) == nullptr)
    return false;
  const std::size_t n = key.size();
  if (!is_square_text(key[n - 2], key[n - 1])) return false;
  const s8 to = square_of_text(key[n - 2], key[n - 1]);
  const std::string hints = key.substr(1, n - 3);
  const s8 piece = static_cast<s8>(W_KING + (std::strchr(letters, key[0]) - letters) + (p.white ? 0 : 8));
  int found = 0;
  for (Move legal : legal_moves(p)) {
    if (legal.to != to || p.pl[legal.from] != piece) continue;
    char from[3] = {};
    square_to_text(legal.from, from);
    bool fits = true;
    for (char h : hints) fits &= h == from[0] || h == from[1];
    if (fits) {
      *m = legal;
      ++found;
    }
  }
  return found == 1;
}

bool parse_coordinates(const Position& p, const std::string& text, Move* m) {
  if (text.size() < 4 || !is_square_text(text[0], text[1]) || !is_square_text(text[2], text[3])) return false;
  std::size_t i = 4;
  if (i < text.size() && text[i] == '=') ++i;
  char promotion = 0;
  if (i < text.size() && white_code_of_letter(text[i]) != EMPTY)
    promotion = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++])));
  if (i != text.size()) return false;
  Move wanted{square_of_text(text[0], text[1]), square_of_text(text[2], text[3]), promotion};
  if (reaches_last_rank(p, wanted) && promotion == 0) wanted.promotion = 'q';
  if (!reaches_last_rank(p, wanted)) wanted.promotion = 0;
  for (Move legal : legal_moves(p))
    if (legal == wanted) {
      *m = legal;
      return true;
    }
  return false;
}

}  // namespace

bool parse_move(const Position& p, const std::string& text, Move* m) {
  if (parse_coordinates(p, text, m)) return true;
  // Long algebraic with a piece letter: Ng1f3, Ng1-f3.
  if (text.size() >= 5 && text[0] != '\0' && std::strchr("KQRBN", text[0]) != nullptr) {
    std::string rest;
    for (char c : text.substr(1))
      if (c != '-' && c != 'x') rest += c;
    if (parse_coordinates(p, rest, m)) return true;
  }
  const std::string key = san_key(text);
  if (key.empty()) return false;
  if (san_piece_move(p, key, m)) return true;
  for (Move legal : legal_moves(p))
    if (san_key(san(p, legal)) == key) {
      *m = legal;
      return true;
    }
  return false;
}

std::string san(const Position& p, Move m) {
  std::string s;
  const s8 piece = p.pl[m.from];
  const bool pawn = piece == W_PAWN || piece == B_PAWN;
  if (is_castling(p, m)) {
    s = m.to > m.from ? "O-O" : "O-O-O";
  } else {
    char to[3] = {};
    square_to_text(m.to, to);
    const bool capture = p.pl[m.to] != EMPTY || (pawn && file_of(m.from) != file_of(m.to));
    if (pawn) {
      if (capture) s += static_cast<char>('a' + file_of(m.from) - 1);
    } else {
      s += piece_letter(piece);
      bool clash = false, same_file = false, same_rank = false;
      for (Move o : legal_moves(p)) {
        if (o.to != m.to || o.from == m.from || p.pl[o.from] != piece) continue;
        clash = true;
        same_file |= file_of(o.from) == file_of(m.from);
        same_rank |= rank_of(o.from) == rank_of(m.from);
      }
      char from[3] = {};
      square_to_text(m.from, from);
      if (clash && (!same_file || same_rank)) s += from[0];
      if (clash && same_file) s += from[1];
    }
    if (capture) s += 'x';
    s += to;
    if (m.promotion != 0) {
      s += '=';
      s += static_cast<char>(std::toupper(static_cast<unsigned char>(m.promotion)));
    }
  }
  const Position q = after(p, m);
  if (in_check(q)) s += legal_moves(q).empty() ? '#' : '+';
  return s;
}

Position mirrored(const Position& p) {
  Position q = p;
  for (int s = 0; s < 100; ++s) {
    if (rank_of(s) < 1 || rank_of(s) > 8 || file_of(s) < 1 || file_of(s) > 8) continue;
    const s8 code = p.pl[mirror_square(s)];
    q.pl[s] = is_white_piece(code) ? static_cast<s8>(code + 8) : is_black_piece(code) ? static_cast<s8>(code - 8) : code;
  }
  q.wyj[0] = p.wyj[1];
  q.wyj[1] = p.wyj[0];
  q.wyj[2] = static_cast<s8>(mirror_square(p.wyj[3]));
  q.wyj[3] = static_cast<s8>(mirror_square(p.wyj[2]));
  q.white = !p.white;
  return q;
}

Move mirrored_move(Move m) {
  return {static_cast<s8>(mirror_square(m.from)), static_cast<s8>(mirror_square(m.to)), m.promotion};
}

std::string position_file_text(const Position& p) {
  static const char letters[] = "KPSGWH";
  std::string text;
  for (int k = 0; k < 64; ++k) {
    const s8 code = p.pl[TAB[k]];
    char c = '.';
    if (is_white_piece(code)) c = letters[code - W_KING];
    if (is_black_piece(code)) c = static_cast<char>(std::tolower(static_cast<unsigned char>(letters[code - B_KING])));
    text += c;
    if (k % 8 == 7) text += '\n';
  }
  char numbers[48];
  std::snprintf(numbers, sizeof numbers, "%d %d %d %d\n", p.wyj[0], p.wyj[1], p.wyj[2], p.wyj[3]);
  return text + numbers;
}

}  // namespace adapter
