// Checks of the adapter's answers against its own rules model: positions
// from FEN or from moves, and a "bestmove m" or "move m" line's move legal
// in the position it answers.  Header-only.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "adapter/rules.h"

namespace adapter_moves {

inline adapter::Position fen(const std::string& text) {
  adapter::Position p;
  std::string why;
  EXPECT_TRUE(adapter::parse_fen(text, p, &why)) << why;
  return p;
}

// The move of a "bestmove m" or "move m" line, checked to be legal in p.
inline void expect_legal(const adapter::Position& p, const std::string& line) {
  const std::string text = line.substr(line.find(' ') + 1);
  adapter::Move m;
  EXPECT_TRUE(adapter::parse_move(p, text, &m) && adapter::move_text(m) == text) << line;
}

inline adapter::Position after_moves(adapter::Position p, std::initializer_list<const char*> moves) {
  for (const char* t : moves) {
    adapter::Move m;
    EXPECT_TRUE(adapter::parse_move(p, t, &m)) << t;
    p = adapter::after(p, m);
  }
  return p;
}

}  // namespace adapter_moves
