// Runs build/perft on position files written into a fresh temporary
// directory, and reads back its output and exit status.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/test_korvelan_gen_position.h"

namespace perftrun {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// A temporary directory for the files of this test program, removed when
// the program ends.
struct TempDir {
  std::string path;
  TempDir() {
    char pattern[] = "/tmp/perft_test_XXXXXX";
    const char* dir = mkdtemp(pattern);
    path = dir ? dir : "/tmp";
  }
  ~TempDir() {
    if (path != "/tmp") std::filesystem::remove_all(path);
  }
};
inline const std::string& temp_dir() {
  static const TempDir dir;
  return dir.path;
}

inline std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs "build/perft <args>" and collects stdout, stderr and the status.
inline Result run(const std::string& args) {
  const std::string& dir = temp_dir();
  const std::string err_file = dir + "/stderr.txt";
  const std::string command = std::string(BUILD_DIR) + "/perft " + args + " 2>" + err_file;
  Result r;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, got);
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.err = slurp(err_file);
  return r;
}

// Writes the position file of a FEN and returns its path.
inline std::string write_position(const std::string& fen) {
  const std::string& dir = temp_dir();
  static int serial = 0;
  const std::string path = dir + "/pos" + std::to_string(serial++) + ".txt";
  std::ofstream(path) << testpos::position_file(fen);
  return path;
}

// perft on a FEN with its own side to move; returns the "total" figure, or
// -1 when the output has none.
inline long long perft_total(const std::string& fen, int depth, Result* full = nullptr) {
  const bool black = testpos::parse_fen(fen).black;
  const Result r = run("korvelan " + write_position(fen) + " " + std::to_string(depth) + (black ? " b" : " w"));
  if (full) *full = r;
  const std::size_t at = r.out.rfind("total ");
  if (r.status != 0 || at == std::string::npos) return -1;
  return std::atoll(r.out.c_str() + at + 6);
}

}  // namespace perftrun
