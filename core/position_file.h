// The start-position file "plansza1.txt": 64 piece letters in diagram
// order (line ends, a newline or a carriage return and newline, skipped
// wherever they stand), then four numbers for WYJ.
#pragma once

#include <cstddef>

// Reads the named file into the playing squares of PL and into WYJ.  A file
// that is missing, too short, holds more than 16 pieces of a side, not
// exactly one king per side, a pawn on the first or last rank, the kings
// side by side, or Black in check (White is always to move) is refused with
// one line on stderr, which names the line that could not be read when the
// squares or the numbers run out, and the standard initial position
// (castling 3 3, no en passant) is put instead.
// Returns true when the file itself was used.
bool load(const char* file_name);

// The same reading and checks from a memory buffer.  On refusal *error
// (when given) points at a short reason, *line (when given) is the line
// (from 1) that could not be read or 0 when the reason is about the whole
// position, and nothing is changed.
bool load_from_buffer(const char* data, std::size_t size, const char** error, int* line = nullptr);
// The same without the check that needs White to move, for positions set
// up with either side to move.
bool load_board_from_buffer(const char* data, std::size_t size, const char** error);
