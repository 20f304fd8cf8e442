#include "core/records.h"

#include <cstdarg>

std::FILE* zapisparti = nullptr;

int read_line(std::FILE* in, char line[LINE_CAPACITY]) {
  int stored = 0;
  int c = std::getc(in);
  if (c == EOF) {
    line[0] = '\0';
    return -1;
  }
  while (c != EOF) {
    if (stored < LINE_CAPACITY - 1) {
      line[stored++] = static_cast<char>(c);
    }
    if (c == '\n') break;
    c = std::getc(in);
  }
  line[stored] = '\0';
  return stored;
}

std::FILE* open_command_log() { return std::fopen("zapiswinbord.txt", "w"); }

void log_command(std::FILE* log, const char* line, int length) {
  if (log == nullptr) return;
  const int limit = length < 20 ? length : 20;
  for (int i = 0; i < limit; ++i) {
    if (line[i] == '\0') continue;
    std::fputc(line[i], log);
    if (line[i] == '\n') break;
  }
  std::fflush(log);  // a front end may kill the engine at any moment
}

void open_game_record() {
  close_game_record();
  zapisparti = std::fopen("zapisparti.txt", "w");
}

void close_game_record() {
  if (zapisparti != nullptr) std::fclose(zapisparti);
  zapisparti = nullptr;
}

void record(const char* format, ...) {
  if (zapisparti == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(zapisparti, format, args);
  va_end(args);
  std::fflush(zapisparti);  // a front end may kill the engine at any moment
}
