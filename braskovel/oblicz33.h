// Engine B: making and unmaking moves, position keys, draw tests and the
// two hash tables.  The search follows below in the same file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/board.h"

namespace braskovel {

// ---- Making and unmaking moves -------------------------------------------

// Size of the undo record a make call fills: code and from-square of the
// mover, former target contents, captured entry's index (-1 for none) and
// the four WYJ bytes as they were.  Castling fills only bytes 4 to 7.
constexpr int ZAP_SIZE = 8;
// Captured-entry byte of an undo record when nothing was taken from a list.
constexpr s8 NO_VICTIM = -1;

// Makes White's move ruch (BP index and target, or the rook's index and
// KING_SIDE / QUEEN_SIDE) on PL, BP, CP and WYJ, filling z for the unmake.
// Returns the material change from White's point of view, taken from
// WART: the victim's value negated, a Black pawn's for en passant, and
// queen minus pawn on promotion.
int ZROBRUCHB(s8* z, RUCH ruch);
// Takes back ZROBRUCHB(z, ruch) exactly (same record, same move).
void SKASUJRUCHB(const s8* z, RUCH ruch);
// Black's twins of the two routines above.
int ZROBRUCHC(s8* z, RUCH ruch);
void SKASUJRUCHC(const s8* z, RUCH ruch);

// ---- Position keys and draw tests ----------------------------------------

// Random number of each piece code (row) on each square (column); only the
// rows of real pieces are non-zero, so empty squares and captured {0, 0}
// list entries add nothing to a key.
extern std::int32_t KEY[32][100];

// Clears KEY and fills the piece rows from rng_next(), square by square,
// two draws per entry: low 24 bits from the first, high byte 0..254 from
// the second.  The caller seeds the generator first.
void fill_key_table();

// Key of the position in the piece lists: the sum, wrapping at 32 bits, of
// KEY[code][square] over the first ILB entries of BP and ILC of CP.  Side
// to move, castling rights and en-passant squares are not part of it.
std::int32_t KLUCZ();
// The same key computed from a board's playing squares (for stored boards,
// which have no piece lists).
std::int32_t board_key(const s8* plansza);

// True when at least c of trasa[-2], trasa[-4], ... equal trasa[0], the walk
// stopping at the first zero entry (same side to move at every step).
bool czypotrojne(const std::int32_t* trasa, int c);

// True when White (Black) has no pawn, rook or queen and at most one minor
// piece: that side cannot win.
bool remisb();
bool remisc();

// ---- Hash tables ---------------------------------------------------------

// Bytes requested for each table: 2^23 entries of three 32-bit words, plus
// the two words the program has always asked for on top.
constexpr std::size_t HASH_BYTES = 100663304;
constexpr std::uint32_t HASH_ENTRIES = 1u << 23;
constexpr int HASH_WORDS = 3;

// Positions with White to move (HB) and with Black to move (HC); entry t
// occupies words 3t .. 3t + 2.  Zero-filled at start-up and never cleared.
extern std::int32_t* HB;
extern std::int32_t* HC;

// Allocates both tables zero-filled (releasing any earlier pair); pages
// stay unbacked until written.  Returns false when either allocation fails.
bool allocate_hash_tables();

}  // namespace braskovel
