// Set-up shared by both engines' tests: diagram text (64 position-file
// letters, rank 8 first, '.' empty), its colour flip, piece lists in the
// rebuild's order, and snapshots of the position for byte-for-byte
// comparison.
#pragma once

#include <cstring>
#include <string>

#include "core/board.h"
#include "core/position_file.h"

namespace position_fixture {

inline const char* const START =
    "wsghkgsw"
    "pppppppp"
    "........"
    "........"
    "........"
    "........"
    "PPPPPPPP"
    "WSGHKGSW";

// Puts the 64 letters of a diagram on a cleared board; WYJ is not touched.
inline void put_diagram(const std::string& diagram) {
  clear_board();
  for (int k = 0; k < 64; ++k) PL[TAB[k]] = piece_of_letter(diagram[k]);
}

// Loads a diagram and the four WYJ bytes through the position-file reader
// onto a cleared board, with either side to move; false (with *error set)
// when the reader refuses.
inline bool load_diagram(const std::string& diagram, int w0, int w1, int w2, int w3, const char** error) {
  clear_board();
  const std::string text = diagram + "\n" + std::to_string(w0) + " " + std::to_string(w1) + " " +
                           std::to_string(w2) + " " + std::to_string(w3) + "\n";
  return load_board_from_buffer(text.data(), text.size(), error);
}

// The same diagram upside down (rank r to rank 9 - r) with the colours
// exchanged.
inline std::string flip_diagram(const std::string& diagram) {
  std::string out;
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) {
      char c = diagram[rank * 8 + file];
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
      out += c;
    }
  }
  return out;
}

// A move text ("e2e4") seen from the other side ("e7e5").
inline std::string flip_move_text(std::string text) {
  text[1] = static_cast<char>('9' - (text[1] - '0'));
  text[3] = static_cast<char>('9' - (text[3] - '0'));
  return text;
}

// Builds BP / CP from PL in the rebuild's order (White a8 .. h1, Black
// h1 .. a8), the king indices and the counts; unused entries hold 253.
inline void build_lists() {
  std::memset(BP, LIST_FILLER, sizeof BP);
  std::memset(CP, LIST_FILLER, sizeof CP);
  ILB = ILC = 0;
  for (int k = 0; k < 64; ++k) {
    const s8 s = TAB[k];
    if (is_white_piece(PL[s]) && ILB < 16) {
      if (PL[s] == W_KING) KROLB = ILB;
      BP[static_cast<int>(ILB)][0] = PL[s];
      BP[static_cast<int>(ILB)][1] = s;
      ++ILB;
    }
  }
  for (int k = 63; k >= 0; --k) {
    const s8 s = TAB[k];
    if (is_black_piece(PL[s]) && ILC < 16) {
      if (PL[s] == B_KING) KROLC = ILC;
      CP[static_cast<int>(ILC)][0] = PL[s];
      CP[static_cast<int>(ILC)][1] = s;
      ++ILC;
    }
  }
}

// Board, lists, castling and en-passant bytes, counts and king indices:
// everything make / unmake may touch.
struct PositionSnapshot {
  s8 pl[100], bp[16][2], cp[16][2], wyj[4], ilb, ilc, krolb, krolc;
  static PositionSnapshot take() {
    PositionSnapshot s;
    std::memcpy(s.pl, PL, sizeof s.pl);
    std::memcpy(s.bp, BP, sizeof s.bp);
    std::memcpy(s.cp, CP, sizeof s.cp);
    std::memcpy(s.wyj, WYJ, sizeof s.wyj);
    s.ilb = ILB;
    s.ilc = ILC;
    s.krolb = KROLB;
    s.krolc = KROLC;
    return s;
  }
  bool operator==(const PositionSnapshot&) const = default;
};

// The same with the piece values: everything a search must leave as it
// found it.
struct SearchSnapshot {
  PositionSnapshot position;
  int wart[22];
  static SearchSnapshot take() {
    SearchSnapshot s;
    s.position = PositionSnapshot::take();
    std::memcpy(s.wart, WART, sizeof s.wart);
    return s;
  }
  bool operator==(const SearchSnapshot&) const = default;
};

}  // namespace position_fixture
