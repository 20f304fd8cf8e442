// Test helpers for engine A's generators, make/unmake and perft: positions
// from FEN text, the position-file text of a FEN, colour flips, and legal
// move lists built the way the root builds them.
#pragma once

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/geometry.h"
#include "korvelan/gen7.h"
#include "korvelan/korvelan.h"
#include "korvelan/oblicz20.h"

namespace testpos {

// Position-file letter of a FEN piece letter, '.' for anything else.
inline char file_letter(char fen) {
  switch (fen) {
    case 'K': return 'K';
    case 'P': return 'P';
    case 'N': return 'S';
    case 'B': return 'G';
    case 'R': return 'W';
    case 'Q': return 'H';
    case 'k': return 'k';
    case 'p': return 'p';
    case 'n': return 's';
    case 'b': return 'g';
    case 'r': return 'w';
    case 'q': return 'h';
    default: return '.';
  }
}

// The fields of a FEN that matter here.
struct Fen {
  std::string squares;  // 64 position-file letters, a8 .. h8, a7 .. h1
  bool black = false;   // Black to move
  int wyj[4] = {0, 0, 0, 0};
};

inline Fen parse_fen(const std::string& fen) {
  Fen out;
  std::size_t i = 0;
  for (; i < fen.size() && fen[i] != ' '; ++i) {
    const char c = fen[i];
    if (c == '/') continue;
    if (std::isdigit(static_cast<unsigned char>(c)))
      out.squares.append(static_cast<std::size_t>(c - '0'), '.');
    else
      out.squares.push_back(file_letter(c));
  }
  auto field = [&]() {
    while (i < fen.size() && fen[i] == ' ') ++i;
    std::string f;
    while (i < fen.size() && fen[i] != ' ') f.push_back(fen[i++]);
    return f;
  };
  out.black = field() == "b";
  for (char c : field()) {
    if (c == 'K') out.wyj[0] |= 1;
    if (c == 'Q') out.wyj[0] |= 2;
    if (c == 'k') out.wyj[1] |= 1;
    if (c == 'q') out.wyj[1] |= 2;
  }
  const std::string ep = field();
  if (ep.size() == 2) {
    const int square = 10 * (ep[1] - '0') + (ep[0] - 'a' + 1);
    // A rank-3 square was passed over by White, a rank-6 one by Black.
    out.wyj[ep[1] == '3' ? 2 : 3] = square;
  }
  return out;
}

// The "plansza1.txt" text of a FEN: eight lines of eight letters, then the
// four WYJ numbers.
inline std::string position_file(const std::string& fen) {
  const Fen f = parse_fen(fen);
  std::string text;
  for (int r = 0; r < 8; ++r) text += f.squares.substr(static_cast<std::size_t>(8 * r), 8) + "\n";
  text += std::to_string(f.wyj[0]) + " " + std::to_string(f.wyj[1]) + " " + std::to_string(f.wyj[2]) + " " +
          std::to_string(f.wyj[3]) + "\n";
  return text;
}

// The same position with ranks mirrored and colours exchanged.
inline std::string flip_fen(const std::string& fen) {
  std::vector<std::string> fields;
  std::string cur;
  for (char c : fen) {
    if (c == ' ') {
      fields.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  fields.push_back(cur);
  auto swap_case = [](std::string s) {
    for (char& c : s) c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                      : static_cast<char>(std::toupper(c));
    return s;
  };
  std::vector<std::string> ranks;
  cur.clear();
  for (char c : fields[0]) {
    if (c == '/') {
      ranks.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  ranks.push_back(cur);
  std::string board;
  for (int r = 7; r >= 0; --r) board += swap_case(ranks[static_cast<std::size_t>(r)]) + (r ? "/" : "");
  std::string side = fields.size() > 1 && fields[1] == "b" ? "w" : "b";
  std::string castling = fields.size() > 2 ? swap_case(fields[2]) : "-";
  std::string ep = fields.size() > 3 ? fields[3] : "-";
  if (ep.size() == 2) ep[1] = ep[1] == '3' ? '6' : '3';
  return board + " " + side + " " + castling + " " + ep;
}

// Puts a FEN on the global position and rebuilds the lists and values as
// the command loop does.  Returns true when Black is to move.
inline bool set_fen(const std::string& fen) {
  static bool geometry_built = false;
  if (!geometry_built) {
    build_geometry();
    geometry_built = true;
  }
  const Fen f = parse_fen(fen);
  clear_board();
  for (int k = 0; k < 64; ++k) PL[TAB[k]] = piece_of_letter(f.squares[static_cast<std::size_t>(k)]);
  for (int i = 0; i < 4; ++i) WYJ[i] = static_cast<s8>(f.wyj[i]);
  korvelan::skroctablice();
  return f.black;
}

// A snapshot of everything make/unmake may touch.
struct Snapshot {
  s8 pl[100];
  s8 bp[16][2];
  s8 cp[16][2];
  s8 wyj[4];
  s8 ilb, ilc;
  static Snapshot take() {
    Snapshot s;
    std::memcpy(s.pl, PL, sizeof PL);
    std::memcpy(s.bp, BP, sizeof BP);
    std::memcpy(s.cp, CP, sizeof CP);
    std::memcpy(s.wyj, WYJ, sizeof WYJ);
    s.ilb = ILB;
    s.ilc = ILC;
    return s;
  }
  bool operator==(const Snapshot& o) const {
    return std::memcmp(pl, o.pl, sizeof pl) == 0 && std::memcmp(bp, o.bp, sizeof bp) == 0 &&
           std::memcmp(cp, o.cp, sizeof cp) == 0 && std::memcmp(wyj, o.wyj, sizeof wyj) == 0 && ilb == o.ilb &&
           ilc == o.ilc;
  }
};

// All moves of the side to move from the full generator, captures first,
// as the root joins them.  Empty when the side to move can take the king.
inline std::vector<RUCH> full_moves(bool black) {
  s8 si[100];
  RUCH ru[korvelan::QUIET_CAPACITY];
  RUCH bi[korvelan::CAPTURE_CAPACITY];
  s8 ilb = 0;
  s8 nq;
  if (black) {
    korvelan::SIATKAB(PL, si, BP);
    nq = korvelan::RUCHYC(PL, CP, ru, bi, WYJ, &ilb, si);
  } else {
    korvelan::SIATKAC(PL, si, CP);
    nq = korvelan::RUCHYB(PL, BP, ru, bi, WYJ, &ilb, si);
  }
  std::vector<RUCH> out;
  if (nq < 0) return out;
  out.assign(bi, bi + ilb);
  out.insert(out.end(), ru, ru + nq);
  return out;
}

// Makes m with the full pair of the side; returns the make result.
inline int make_full(bool black, s8* z, RUCH m) {
  return black ? korvelan::ZROBRUCHC(z, m.nr, m.napole) : korvelan::ZROBRUCHB(z, m.nr, m.napole);
}
inline void unmake_full(bool black, const s8* z, RUCH m) {
  black ? korvelan::SKASUJRUCHC(z, m.nr, m.napole) : korvelan::SKASUJRUCHB(z, m.nr, m.napole);
}

// True when the mover's king is not attacked after its move, tested with
// the opponent's attack map as the root does.
inline bool king_safe_after(bool black) {
  s8 si[100];
  if (black) {
    korvelan::SIATKAB(PL, si, BP);
    return si[CP[KROLC][1]] == 0;
  }
  korvelan::SIATKAC(PL, si, CP);
  return si[BP[KROLB][1]] == 0;
}

// The legal moves of the side to move, in root order.
inline std::vector<RUCH> legal_moves(bool black) {
  std::vector<RUCH> out;
  for (RUCH m : full_moves(black)) {
    s8 z[korvelan::FULL_RECORD];
    make_full(black, z, m);
    if (king_safe_after(black)) out.push_back(m);
    unmake_full(black, z, m);
  }
  return out;
}

}  // namespace testpos
