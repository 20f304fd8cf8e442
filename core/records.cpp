#include "core/records.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

std::FILE* zapisparti = nullptr;

namespace {

// Whether the trouble of each file has been told.
bool log_told = false, record_told = false;

// Tells on stderr, once for each file, that it cannot be opened or written
// (what), with the system's reason; the engine plays on without it.
void tell_once(bool& told, const char* name, const char* what) {
  if (told) return;
  told = true;
  std::fprintf(stderr, "%s: cannot be %s (%s); playing on without it\n", name, what, std::strerror(errno));
}

// Pushes a file's buffer out, and tells when that fails (a full disk).
void flush_or_tell(std::FILE* file, bool& told, const char* name) {
  if (std::fflush(file) != 0) tell_once(told, name, "written");
}

}  // namespace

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

std::FILE* open_command_log() {
  std::FILE* log = std::fopen("zapiswinbord.txt", "w");
  if (log == nullptr) tell_once(log_told, "zapiswinbord.txt", "opened");
  return log;
}

void log_command(std::FILE* log, const char* line, int length) {
  if (log == nullptr) return;
  const int limit = length < 20 ? length : 20;
  for (int i = 0; i < limit; ++i) {
    if (line[i] == '\0') continue;
    std::fputc(line[i], log);
    if (line[i] == '\n') break;
  }
  flush_or_tell(log, log_told, "zapiswinbord.txt");  // a front end may kill the engine at any moment
}

void open_game_record() {
  close_game_record();
  zapisparti = std::fopen("zapisparti.txt", "w");
  if (zapisparti == nullptr) tell_once(record_told, "zapisparti.txt", "opened");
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
  flush_or_tell(zapisparti, record_told, "zapisparti.txt");  // a front end may kill the engine at any moment
}
