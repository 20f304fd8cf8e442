// Per-engine halves of the perft tool.  The dispatcher (perft.cpp) checks
// the arguments and reads the position file; each engine's half loads it
// with the engine's own reader and rebuild, counts, and prints one line
// "<move text> <count>" per legal root move in generation order, then
// "total <N>".  Messages and the speed (leaves per second) go to stderr;
// the result is the exit status (0 done, 2 refused).  by_map: engine A
// tests legality below the root with the attack map instead of the attack
// test.
#pragma once

#include <cstddef>

int perft_korvelan(const char* name, const char* data, std::size_t size, int depth, bool black_to_move,
                   bool by_map);
int perft_braskovel(const char* name, const char* data, std::size_t size, int depth, bool black_to_move);
