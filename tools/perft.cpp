// perft [--map] ENGINE FILE DEPTH [w|b]: counts the legal move sequences
// of DEPTH plies from the position in FILE (the "plansza1.txt" format) with
// the named engine's own generator, make/unmake and legality test.  The
// side to move is White unless "b" is given.  --map (korvelan only) tests
// legality below the root with the attack map, as the root does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/perft.h"

namespace {

constexpr int MAX_DEPTH = 19;
// A position file is a few dozen bytes; anything far larger is not one.
constexpr std::size_t MAX_FILE = 1 << 16;

int usage(const char* why) {
  std::fprintf(stderr, "perft: %s\nusage: perft [--map] korvelan|braskovel FILE DEPTH [w|b]\n", why);
  return 2;
}

// Reads the whole file; false when it cannot be opened or read.
bool read_file(const char* name, std::string& out) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  char buffer[4096];
  std::size_t got;
  bool ok = true;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    out.append(buffer, got);
    if (out.size() > MAX_FILE) {
      ok = false;
      break;
    }
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool by_map = argc > 1 && std::strcmp(argv[1], "--map") == 0;
  if (by_map) {
    --argc;
    ++argv;
  }
  if (argc < 4 || argc > 5) return usage("wrong number of arguments");
  const char* engine = argv[1];
  const bool korvelan = std::strcmp(engine, "korvelan") == 0;
  if (!korvelan && std::strcmp(engine, "braskovel") != 0) return usage("ENGINE must be korvelan or braskovel");
  if (by_map && !korvelan) return usage("--map needs korvelan: braskovel has no attack map");

  char* end = nullptr;
  const long depth = std::strtol(argv[3], &end, 10);
  if (end == argv[3] || *end != '\0' || depth < 1 || depth > MAX_DEPTH)
    return usage("DEPTH must be a whole number from 1 to 19");

  bool black = false;
  if (argc == 5) {
    if (std::strcmp(argv[4], "b") == 0)
      black = true;
    else if (std::strcmp(argv[4], "w") != 0)
      return usage("the side to move must be w or b");
  }

  std::string data;
  if (!read_file(argv[2], data)) {
    std::fprintf(stderr, "perft: cannot read position file %s\n", argv[2]);
    return 2;
  }
  const int d = static_cast<int>(depth);
  return korvelan ? perft_korvelan(argv[2], data.data(), data.size(), d, black, by_map)
                  : perft_braskovel(argv[2], data.data(), data.size(), d, black);
}
