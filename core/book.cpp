#include "core/book.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/board.h"
#include "core/random.h"

namespace {

long calendar_seconds() { return static_cast<long>(std::time(nullptr)); }

// The largest candidate table of the two engines.
constexpr int MAX_CANDIDATES = 100000;
// File offsets of the candidate moves of one call.
long tablica[MAX_CANDIDATES];

// The standard initial position with its border.
constexpr s8 start[100] = {
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64,  //
    64, 12, 10, 11, 13, 8,  11, 10, 12, 64,  // rank 1
    64, 9,  9,  9,  9,  9,  9,  9,  9,  64,  //
    64, 0,  0,  0,  0,  0,  0,  0,  0,  64,  //
    64, 0,  0,  0,  0,  0,  0,  0,  0,  64,  //
    64, 0,  0,  0,  0,  0,  0,  0,  0,  64,  //
    64, 0,  0,  0,  0,  0,  0,  0,  0,  64,  //
    64, 17, 17, 17, 17, 17, 17, 17, 17, 64,  //
    64, 20, 18, 19, 21, 16, 19, 18, 20, 64,  // rank 8
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64,  //
};

// Sequential reader of the book that knows the offset of the next byte
// and reads a "\r\n" line end as a single newline.
struct Reader {
  std::FILE* file;
  long offset = 0;
  int get() {
    int c = std::getc(file);
    if (c == EOF) return EOF;
    ++offset;
    if (c == '\r') {
      int next = std::getc(file);
      if (next == '\n') {
        ++offset;
        return '\n';
      }
      if (next != EOF) std::ungetc(next, file);
    }
    return c;
  }
};

enum class Read { move, line_end, file_end };

// Reads the four characters of one move, stopping early at a newline (the
// next line then starts right after it) or at the end of the file.
Read read_move(Reader& in, char text[4]) {
  for (int i = 0; i < 4; ++i) {
    const int c = in.get();
    if (c == EOF) return Read::file_end;
    if (c == '\n') return Read::line_end;
    text[i] = static_cast<char>(c);
  }
  return Read::move;
}

// The rook's part of the four castling texts, made whatever stands on the
// king's square.
void replay_castling_rook(s8* deska, s8 from, s8 to) {
  if (from == 15 && to == 17) deska[18] = 0, deska[16] = W_ROOK;
  if (from == 15 && to == 13) deska[11] = 0, deska[14] = W_ROOK;
  if (from == 85 && to == 87) deska[88] = 0, deska[86] = B_ROOK;
  if (from == 85 && to == 83) deska[81] = 0, deska[84] = B_ROOK;
}

enum class Line { next, stop };

// Replays one line for depth plies and, when it reaches PL, records the
// offset of its next move.  Leaves the reader at the start of the next line.
Line scan_line(Reader& in, int depth, int capacity, int& ile) {
  s8 deska[100];
  std::memcpy(deska, start, sizeof deska);
  for (int m = 0; m < depth; ++m) {
    char text[4];
    const Read r = read_move(in, text);
    if (r == Read::file_end) return Line::stop;
    if (r == Read::line_end) return Line::next;  // shorter than depth
    const s8 from = square_of_text(text[0], text[1]);
    const s8 to = square_of_text(text[2], text[3]);
    replay_castling_rook(deska, from, to);
    if (from < 0 || from > 99 || to < 0 || to > 99) return Line::stop;
    deska[to] = deska[from];
    deska[from] = 0;
  }
  if (std::memcmp(deska, PL, sizeof deska) == 0) {
    const long offset = in.offset;
    const int c = in.get();
    if (c == EOF) return Line::stop;
    if (c == '\n') return Line::next;
    if (ile < capacity) tablica[ile++] = offset;
  }
  for (;;) {
    const int c = in.get();
    if (c == EOF) return Line::stop;
    if (c == '\n') return Line::next;
  }
}

}  // namespace

long (*book_clock)() = calendar_seconds;

char ksiazka2(char* ruch, int depth, int capacity) {
  std::FILE* file = std::fopen("k2.txt", "r");
  if (file == nullptr) return 0;
  rng_seed(static_cast<unsigned>(book_clock()));
  if (capacity > MAX_CANDIDATES) capacity = MAX_CANDIDATES;
  Reader in{file};
  int ile = 0;
  while (scan_line(in, depth, capacity, ile) == Line::next) {
  }
  char result = 0;
  if (ile > 0) {
    const int k = rng_next() % ile;
    // The chosen move must be four characters on its line; a line cut off
    // inside its next move gives no book move.
    char text[4];
    Reader chosen{file, tablica[k]};
    if (std::fseek(file, tablica[k], SEEK_SET) == 0 && read_move(chosen, text) == Read::move) {
      std::memcpy(ruch, text, 4);
      result = 1;
    }
  }
  std::fclose(file);
  return result;
}
