// Input lines, the command log "zapiswinbord.txt" and the game record
// "zapisparti.txt".
#pragma once

#include <cstdio>

// Longest line kept; the rest of a longer line is read and dropped.
constexpr int LINE_CAPACITY = 256;

// Reads one line (at most 255 characters, newline included) into line and
// zero-terminates it; the remainder of a longer line is consumed and
// dropped.  Returns the number of bytes stored, or -1 at end of input.
int read_line(std::FILE* in, char line[LINE_CAPACITY]);

// A log file that cannot be opened or written is told once on stderr, the
// first time that happens, and the engine plays on without it.

// Opens "zapiswinbord.txt" for writing (truncated); null when it cannot be
// created, and logging is then skipped.
std::FILE* open_command_log();
// Logs a line as the engines do: its first 20 bytes at most, stopping after
// the newline; zero bytes are skipped.  length is what read_line returned.
// Each line goes through to the file at once, as does each record entry,
// so that an engine killed at any moment leaves complete files.
void log_command(std::FILE* log, const char* line, int length);

// The game record of the current game, null before the first "new".
extern std::FILE* zapisparti;
// Closes any open record and opens "zapisparti.txt" anew (truncated).
void open_game_record();
void close_game_record();
// printf into the game record; skipped while no record is open.
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
