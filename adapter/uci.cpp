#include "adapter/uci.h"

#include <algorithm>

#include "adapter/clocks.h"
#include "adapter/log.h"
#include "adapter/numbers.h"

namespace adapter {

namespace {

// The largest counts a go line can mean; larger ones are clamped.
constexpr long MOST_MOVES_TO_GO = 1000, MOST_DEPTH = 200, MOST_NODES = 1000000000000L;

std::string score_text(const Thought& t) {
  const int moves = mate_moves(t);
  return moves == 0 ? "score cp " + std::to_string(t.score) : "score mate " + std::to_string(moves);
}

class Uci : public Front {
 public:
  explicit Uci(Engine& engine) : engine_(engine), strength_(engine.kind()) {
    engine_.on_thought = [this](const Thought& t) { thought(t); };
    engine_.on_move = [this](Move m) { engine_moved(m); };
    engine_.on_no_move = [this] { answer(std::nullopt); };
    engine_.on_failure = [this](const std::string& why) {
      if (!searching_) return;
      error(why);
      answer(std::nullopt);
    };
    engine_.on_broken = [this](const std::string& why) { error(why); };
  }

  void invalid(const std::string& why) override { error(why + ": the line is ignored"); }

  void line(const std::string& text) override {
    const std::vector<std::string> w = words(text);
    if (w.empty()) return;
    const std::string& c = w[0];
    if (c == "uci") {
      say("id name " + engine_name(engine_.kind()));
      say(std::string("id author ") + ENGINE_AUTHOR);
      for (const std::string& o : strength_.uci_options()) say(o);
      say("uciok");
    } else if (c == "isready") {
      say("readyok");
    } else if (c == "ucinewgame") {
      end_search();
      game_.reset(initial_position());
      refused_.clear();
      watch_.reset();
    } else if (c == "position") {
      position(w);
    } else if (c == "go") {
      go(w);
    } else if (c == "stop") {
      stop();
    } else if (c == "ponderhit") {
      infinite_ = false;
      if (held_) answer(held_);
    } else if (c == "setoption") {
      set_option(w);
    } else if (c == "quit") {
      finished_ = true;
    }
    // Anything else (other options, debug, register, unknown words) is ignored,
    // as UCI asks.
  }

  double deadline() const override { return searching_ && deadline_ > 0 ? deadline_ : -1; }
  void timer() override {
    deadline_ = 0;
    if (searching_ && !held_) engine_.cut_short();
  }
  bool finished() const override { return finished_; }

 private:
  void error(const std::string& what) { say("info string Error: " + what); }

  // A position that cannot be taken: until a valid one comes, every search
  // answers "bestmove 0000", since the front end's game is not the one the
  // adapter holds.
  void refuse(const std::string& why) {
    refused_ = why + "; no search until a valid position";
    error(refused_);
  }

  // A search ends without an answer (a new game, or a new search replacing it).
  void end_search() {
    engine_.drop();
    searching_ = false;
    held_.reset();
  }

  void position(const std::vector<std::string>& w) {
    std::size_t i = 1;
    Position start;
    std::string why;
    if (i < w.size() && w[i] == "startpos") {
      start = initial_position();
      ++i;
    } else if (i < w.size() && w[i] == "fen") {
      std::string fen;
      for (++i; i < w.size() && w[i] != "moves"; ++i) fen += w[i] + " ";
      if (!parse_fen(fen, start, &why)) {
        if (why.find("more than 16") != std::string::npos) {
          // A legal position that the engines' piece lists cannot hold.
          refuse("position refused: " + why + "; the engines hold at most 16 pieces a side");
        } else {
          refuse("malformed position (" + why + ")");
        }
        return;
      }
    } else {
      refuse("position needs startpos or fen");
      return;
    }
    Game game;
    game.reset(start);
    if (i < w.size()) {
      if (w[i] != "moves") {
        refuse("position: unexpected '" + w[i] + "'");
        return;
      }
      for (++i; i < w.size(); ++i) {
        Move m;
        if (!parse_move(game.current(), w[i], &m)) {
          refuse("position: illegal move " + w[i]);
          return;
        }
        game.play(m);
      }
    }
    game_ = game;
    refused_.clear();
  }

  // Reads the words of a go line into limits; false with the reason.
  bool read_limits(const std::vector<std::string>& w, Limits* l, bool* ponder, std::string* why) {
    long wtime = -1, btime = -1, winc = 0, binc = 0;
    for (std::size_t i = 1; i < w.size(); ++i) {
      const std::string& k = w[i];
      if (k == "infinite") {
        l->infinite = true;
        continue;
      }
      if (k == "ponder") {
        *ponder = true;
        continue;
      }
      if (k == "searchmoves") {  // moves to the end of the line or the next word
        while (i + 1 < w.size() && w[i + 1].size() >= 4 && w[i + 1][1] >= '1' && w[i + 1][1] <= '8') ++i;
        continue;
      }
      if (i + 1 >= w.size()) {
        *why = "malformed go: '" + k + "' needs a number";
        return false;
      }
      const std::string& v = w[++i];
      long n = 0;
      bool ok;
      if (k == "wtime") {
        ok = read_uci_ms(v, &wtime);
      } else if (k == "btime") {
        ok = read_uci_ms(v, &btime);
      } else if (k == "winc") {
        ok = read_uci_ms(v, &winc);
      } else if (k == "binc") {
        ok = read_uci_ms(v, &binc);
      } else if (k == "movetime") {
        ok = read_uci_ms(v, &l->movetime_ms);
      } else if (k == "nodes") {
        ok = read_count(v, MOST_NODES, &l->nodes);
      } else if (k == "movestogo") {
        ok = read_count(v, MOST_MOVES_TO_GO, &n);
        l->movestogo = static_cast<int>(n);
      } else if (k == "depth" || k == "mate") {
        ok = read_count(v, MOST_DEPTH, &n);
        l->depth = static_cast<int>(k == "mate" ? std::min(2 * n, MOST_DEPTH) : n);
      } else {
        *why = "malformed go: unknown word '" + k + "'";
        return false;
      }
      if (!ok) {
        *why = "malformed go: '" + k + "' needs a whole number, not '" + v + "'";
        return false;
      }
    }
    const bool white = game_.current().white;
    l->own_ms = white ? wtime : btime;
    l->other_ms = white ? btime : wtime;
    l->inc_ms = white ? winc : binc;
    return true;
  }

  void go(const std::vector<std::string>& w) {
    Limits l;
    bool ponder = false;
    std::string why;
    end_search();
    if (!read_limits(w, &l, &ponder, &why)) {
      // Every go has its bestmove, this one at once.
      error(why + "; no search");
      say("bestmove 0000");
      return;
    }
    if (!refused_.empty()) {
      error(refused_);
      say("bestmove 0000");
      return;
    }
    if (legal_moves(game_.current()).empty()) {
      say("info string no legal move: the game is over");
      say("bestmove 0000");
      return;
    }
    infinite_ = l.infinite || ponder;
    searching_ = true;
    started_ = seconds_since_start();
    last_.reset();
    if (l.infinite && !ponder) {
      round_ = 0;
      start_analysis(engine_, game_, round_);
      deadline_ = 0;
      return;
    }
    round_ = -1;
    if (watch_.frozen(l.own_ms, l.inc_ms, l.movestogo, started_)) {
      log_line("note", "the clock does not run: a move takes at most the time of a game without a clock");
      l.own_ms = -1;
    }
    deadline_ = start_search(engine_, game_, l, started_, strength_, watch_);
    if (ponder) watch_.planned(0);  // thinking on the opponent's time tells nothing of the pace
  }

  // The move of the last finished search of an analysis answers a stop;
  // a deeper one still running is dropped.
  void stop() {
    if (!searching_) return;
    infinite_ = false;
    if (held_) {
      engine_.drop();
      answer(held_);
    } else {
      engine_.hurry();
    }
  }

  // "setoption name N value V": the strength options; others are ignored.
  void set_option(const std::vector<std::string>& w) {
    std::string name, value, *part = nullptr;
    for (std::size_t i = 1; i < w.size(); ++i) {
      if (w[i] == "name" && part == nullptr) part = &name;
      else if (w[i] == "value" && part == &name) part = &value;
      else if (part != nullptr) *part += (part->empty() ? "" : " ") + w[i];
    }
    strength_.set_uci_option(name, value);
  }

  void engine_moved(Move m) {
    if (!searching_) return;
    if (round_ < 0) m = strength_.choose(engine_.request().position, m);  // not in analysis
    if (const std::optional<Thought> t = final_thought(engine_, last_, m)) say(info_text(*t));
    if (!infinite_) {
      answer(m);
      return;
    }
    held_ = m;  // an infinite search answers only when stopped
    // An analysis goes on deeper.
    if (round_ >= 0) {
      last_.reset();
      start_analysis(engine_, game_, ++round_);
    }
  }

  void answer(std::optional<Move> m) {
    if (!searching_) return;
    searching_ = false;
    held_.reset();
    watch_.searched(seconds_since_start());
    say("bestmove " + (m ? move_text(*m) : std::string("0000")));
  }

  // Every info line carries a score: korvelan's lines before its first
  // root move has one, and its lines for a move searched again, are left out.
  void thought(const Thought& t) {
    if (!searching_ || !t.has_score || t.fail_high) return;
    last_ = t;
    say(info_text(t));
  }

  std::string info_text(const Thought& t) const {
    const long ms = t.time_cs >= 0 ? t.time_cs * 10 : static_cast<long>((seconds_since_start() - started_) * 1000);
    std::string s = "info depth " + std::to_string(t.depth);
    if (t.move_number > 0 && t.pv.empty()) s += " currmovenumber " + std::to_string(t.move_number);
    s += " " + score_text(t) + " time " + std::to_string(ms);
    if (t.nodes >= 0) {
      s += " nodes " + std::to_string(t.nodes);
      if (ms > 0) s += " nps " + std::to_string(t.nodes * 1000 / ms);
    }
    if (!t.pv.empty()) {
      s += " pv";
      for (Move m : t.pv) s += " " + move_text(m);
    }
    return s;
  }

  Engine& engine_;
  Game game_;
  std::string refused_;  // why the last position was refused, "" when it was taken
  bool searching_ = false;
  bool infinite_ = false;
  std::optional<Move> held_;
  Strength strength_;
  std::optional<Thought> last_;  // the search's last thinking line with a score
  int round_ = -1;               // the analysis's search, -1 outside analysis
  double started_ = 0, deadline_ = 0;
  ClockWatch watch_;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<Front> make_uci_front(Engine& engine) { return std::make_unique<Uci>(engine); }

}  // namespace adapter
