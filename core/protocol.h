// Protocol text that both command loops share: the clock of a "time" line,
// the promotion letter of a received move, and the engine's "move" line.
#pragma once

#include "core/board.h"

// Largest clock kept from a "time" line, in hundredths (about 11.5 days):
// far above any real game, and small enough that the engines' time
// arithmetic cannot overflow.
constexpr long TIME_MOST = 100000000;

// Reads the clock of a line whose first word is "time": a decimal number,
// optionally signed, after the word and white space, read as far as its
// digits go and clamped to 0 .. TIME_MOST.  False, with *value unchanged,
// when no number follows.
bool parse_time(const char* line, long* value);

// White piece code named by the fifth character of a move text: q, r, b, n
// in either case; a queen for anything else (no letter, a blank, the line
// end, or other text, which is ignored).
s8 promotion_piece(char letter);

// Runs the engine's move choice `choose`, which makes its move on PL and
// leaves the move's four characters in its argument, and prints the move
// line "move e7e5"; a pawn that reached the last rank adds the letter of the
// queen it became, "move e7e8q".  Returns choose's answer: false when there
// was no move (the choice printed the result instead) and nothing is printed.
bool play_engine_move(bool (*choose)(char*));
