// The opening book "k2.txt": one game per line as consecutive four-character
// moves from the standard initial position.
#pragma once

// Replays every line for `depth` plies and collects the next move of every
// line whose board equals PL (at most `capacity` candidates); picks one at
// random, the generator seeded from book_clock() at every call.  Returns 1
// with the four characters in ruch[0..3], or 0 when there is no book move.
char ksiazka2(char* ruch, int depth, int capacity);

// Seconds used to seed the generator at each call; tests replace it.
extern long (*book_clock)();
