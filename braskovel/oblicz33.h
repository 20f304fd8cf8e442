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
// KLUCZ after the move ruch of White (b) or Black (c), from the key before
// it, with the move not yet made.  The search passes it to the child node.
std::int32_t key_afterb(std::int32_t key, RUCH ruch);
std::int32_t key_afterc(std::int32_t key, RUCH ruch);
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
// Fuzz builds keep the first pair and clear the entries written since.
bool allocate_hash_tables();


// ---- Search ----------------------------------------------------------------

// Flags handed by value down the search tree; the root passes all zero.
struct FLAGA {
  bool iteracyjne;              // inside an ordering search: no repetition
                                // test, no hash store, no check extension,
                                // no principal line
  bool redukcja;                // below a reduced move: no further reduction
  std::uint32_t pusty;          // null move on the path: 0 none, 1 White
                                // passed, 2 Black passed
  std::uint32_t ostatniebicie;  // target of the parent's even exchange, or 0
  std::uint32_t przedluzenia;   // extension points spent on the path
};

// Window bound: best-so-far starts at -OKNO (White) / OKNO (Black).
constexpr int OKNO = 15000;
// Score of a king capture; the plies still to go are added to it.
constexpr int MAT = 10000;
// Pairs of a principal-line buffer, and how many of a child's pairs a node
// copies behind its own move.
constexpr int DROGA = 64;
constexpr int DROGA_KOPIA = 32;
// Path markers: last ply entered with nothing recorded, draw, king
// capture, no move or stalemate, answer from the hash table.
constexpr s8 ZNAK_ZLEBICIA = -1, ZNAK_REMIS = -3, ZNAK_MAT = -4, ZNAK_PAT = -5, ZNAK_HT = -6;
// Most captures the capture sort orders.
constexpr int SORTBIC_MAX = 64;
// Killer tables: one row per remaining depth, 32 slots a row.
constexpr int KILLER_ROWS = 20, KILLER_SLOTS = 32;

// Hash entry word 2: depth in bits 0-7, bound in 9-11, the stored move's
// from-square in 16-23 and target in 24-31.
constexpr std::uint32_t H_EXACT = 0x200, H_UPPER = 0x400, H_LOWER = 0x800;

// Late-move reduction margin by depth, entry ply - 4: 500, 550, ... 1450.
extern const int REDUKCJA[20];
// Killer moves of White and Black by remaining depth; zero at start-up and
// never cleared.
extern RUCH KILB[KILLER_ROWS][KILLER_SLOTS];
extern RUCH KILC[KILLER_ROWS][KILLER_SLOTS];
// Node counter: one per move taken from a list in an interior node, one
// per move of the last ply (White before its early return, Black after).
extern long L;

// Interior node with White (Black) to move and ply >= 2 plies to go;
// d is the material balance, (alfa, beta) the window, trasa the key-history
// entry of this position, sdroga the caller's path buffer of DROGA pairs.
// Returns the fail-soft score from White's point of view; once the clock
// guard has tripped it returns at once with a meaningless one, the position
// restored and nothing more stored in the hash table or the killer rows.
int OBLICZB(s8 ply, int d, int alfa, int beta, FLAGA flaga, s8 (*sdroga)[2], std::int32_t* trasa);
int OBLICZC(s8 ply, int d, int alfa, int beta, FLAGA flaga, s8 (*sdroga)[2], std::int32_t* trasa);

// Last ply: d is the static score; przedluz 1 forbids standing pat (the
// move into this position gave check or pushed a pawn to the last ranks).
// Captures first, quiet moves only when no capture reached d.
int OBLICZBPLY1(int d, int alfa, int beta, FLAGA flaga, s8 (*sdroga)[2], int przedluz);
int OBLICZCPLY1(int d, int alfa, int beta, FLAGA flaga, s8 (*sdroga)[2], int przedluz);

// Orders the a moves at ru by a search of depth plies after each (rodzaj 1:
// later moves only above the best so far; 0: full window), best first for
// the side to move, equal scores keeping their order.  Returns the score
// of the move now first.  A tripped clock guard leaves the list unsorted.
int ITERACJASORTB(s8 depth, RUCH* ru, int a, int rodzaj);
int ITERACJASORTC(s8 depth, RUCH* ru, int a, int rodzaj);

// Orders the first SORTBIC_MAX of the a moves at ru by the victim's value,
// less the mover's when the enemy attacks the target; returns how many of
// them score above -50.
int SORTBICB(RUCH* ru, int a);
int SORTBICC(RUCH* ru, int a);

// Puts ruch first in killer row ply of ilk slots: a copy among the first
// ilk - 1 slots is taken out, otherwise the last slot in use is dropped.
void WSTAWKILLERSB(RUCH ruch, int ilk, s8 ply);
void WSTAWKILLERSC(RUCH ruch, int ilk, s8 ply);

// Between iterations of the root: rows ply - 1 down to 2 of both killer
// tables move up one row (slots 0 to 18), so that a row keeps serving the
// same distance from the root; ply is the depth of the next iteration.
void przesun_killery(int ply);

// Extension of a White (Black) move at ply >= 3, the move already made:
// returns 1 to search the child one ply deeper than usual, -1 to reduce
// it, 0 otherwise, and sets the child's flags in flaga2 (a copy of flaga).
// mover and victim are the codes of the moving piece and of the target's
// former contents, b the move's index, estimate the node's positional
// score plus the material after the move, bound the node's alfa (beta).
int przedluzenieb(s8 ply, int b, const FLAGA& flaga, FLAGA& flaga2, s8 mover, s8 victim, s8 to,
                  int estimate, int bound);
int przedluzeniec(s8 ply, int b, const FLAGA& flaga, FLAGA& flaga2, s8 mover, s8 victim, s8 to,
                  int estimate, int bound);

}  // namespace braskovel
