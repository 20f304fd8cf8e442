// Runs build/perft on positions given as FEN texts: converts them to the
// position-file format, runs the program for an engine and collects its
// lines.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace perft_b {

struct Epd {
  std::string fen;
  std::vector<std::pair<int, unsigned long long>> counts;  // depth, leaves
};

// The usable lines of the published counts kept in tests/data: FEN ;D1 n ;D2 n ...
inline std::vector<Epd> read_epd() {
  std::ifstream in(SOURCE_DIR "/tests/data/perft-queen-only.epd");
  std::vector<Epd> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    Epd e;
    std::size_t semi = line.find(';');
    e.fen = line.substr(0, semi);
    while (semi != std::string::npos) {
      std::size_t next = line.find(';', semi + 1);
      std::string field = line.substr(semi + 1, next == std::string::npos ? std::string::npos : next - semi - 1);
      int depth = 0;
      unsigned long long n = 0;
      if (std::sscanf(field.c_str(), " D%d %llu", &depth, &n) == 2) e.counts.push_back({depth, n});
      semi = next;
    }
    out.push_back(e);
  }
  // A test that loops over no positions would pass without checking anything.
  if (out.empty()) ADD_FAILURE() << "no positions read from tests/data/perft-queen-only.epd";
  return out;
}

// The position-file text of a FEN (64 letters, then the four WYJ bytes)
// and the side to move.
inline std::string position_file(const std::string& fen, char* side) {
  std::istringstream in(fen);
  std::string placement, to_move, castling, ep;
  in >> placement >> to_move >> castling >> ep;
  std::string board;
  for (char c : placement) {
    if (c == '/') {
      board += '\n';
    } else if (c >= '1' && c <= '8') {
      board.append(c - '0', '.');
    } else {
      static const std::string fen_letters = "KPNBRQkpnbrq", file_letters = "KPSGWHkpsgwh";
      board += file_letters[fen_letters.find(c)];
    }
  }
  int white = 0, black = 0, ep_white = 0, ep_black = 0;
  for (char c : castling) {
    if (c == 'K') white |= 1;
    if (c == 'Q') white |= 2;
    if (c == 'k') black |= 1;
    if (c == 'q') black |= 2;
  }
  if (ep != "-" && ep.size() == 2) {
    int s = 10 * (ep[1] - '0') + (ep[0] - 'a' + 1);
    (ep[1] == '3' ? ep_white : ep_black) = s;
  }
  *side = to_move == "b" ? 'b' : 'w';
  return board + "\n" + std::to_string(white) + " " + std::to_string(black) + " " + std::to_string(ep_white) +
         " " + std::to_string(ep_black) + "\n";
}

// The FEN seen from the other side: ranks mirrored, colours and the side
// to move swapped.
inline std::string mirror_fen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, to_move, castling, ep;
  in >> placement >> to_move >> castling >> ep;
  std::vector<std::string> ranks;
  std::string rank;
  for (char c : placement + "/") {
    if (c != '/') {
      rank += static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c)
                                : std::islower(static_cast<unsigned char>(c)) ? std::toupper(c)
                                                                               : c);
      continue;
    }
    ranks.insert(ranks.begin(), rank);
    rank.clear();
  }
  std::string out;
  for (std::size_t i = 0; i < ranks.size(); ++i) out += (i ? "/" : "") + ranks[i];
  std::string rights;
  for (char c : castling) {
    if (c == '-') continue;
    rights += static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
  }
  std::string order;
  for (char c : std::string("KQkq"))
    if (rights.find(c) != std::string::npos) order += c;
  if (ep != "-") ep[1] = static_cast<char>('9' - (ep[1] - '0'));
  return out + (to_move == "w" ? " b " : " w ") + (order.empty() ? "-" : order) + " " + ep;
}

struct Run {
  int status = -1;
  std::vector<std::string> lines;  // stdout lines, "total N" included
  unsigned long long total = 0;
};

// Runs build/perft ENGINE on the position of a FEN to the given depth.
inline Run perft(const std::string& engine, const std::string& fen, int depth) {
  char side;
  std::string text = position_file(fen, &side);
  std::string file = std::string(BUILD_DIR) + "/perft_b_" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream out(file);
    out << text;
  }
  std::string command = std::string(BUILD_DIR) + "/perft " + engine + " " + file + " " + std::to_string(depth) +
                        " " + side + " 2>/dev/null";
  Run r;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, p)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    r.lines.push_back(line);
    if (line.rfind("total ", 0) == 0) r.total = std::stoull(line.substr(6));
  }
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::remove(file.c_str());
  return r;
}

}  // namespace perft_b
