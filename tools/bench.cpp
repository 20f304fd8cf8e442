// The benchmark program: "bench" runs engine A's half, "bench braskovel"
// engine B's ("bench braskovel fixed" its fixed-depth part only).  Each
// half is run as a fresh process, as the engines' tables are never cleared.
#include <cstring>

#include "tools/bench.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "braskovel") == 0)
    return bench_braskovel(argc > 2 && std::strcmp(argv[2], "fixed") == 0);
  return bench_korvelan();
}
