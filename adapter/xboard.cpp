#include "adapter/xboard.h"

#include <cstdio>
#include <cstring>

#include "adapter/clocks.h"
#include "adapter/log.h"
#include "adapter/numbers.h"

namespace adapter {

namespace {

// Commands that need no answer and change nothing the adapter keeps.
bool quietly_ignored(const std::string& c) {
  static const char* const words[] = {"accepted", "rejected", "hard", "easy", "random", "computer", "name",
                                      "rating", "ics", "bk", "hint", "nps", "memory", "cores", "egtpath",
                                      "xboard", "post", "nopost", "exclude", "include"};
  for (const char* w : words)
    if (c == w) return true;
  return false;
}

// The largest counts the commands can mean; larger ones are clamped.
constexpr long MOST_MOVES_PER_CONTROL = 1000, MOST_DEPTH = 200;

// Milliseconds of a level's base time: minutes, "5" or "5:30" (fractions
// allowed), within a day.
bool read_base(const std::string& text, long* ms) {
  const std::size_t colon = text.find(':');
  double minutes, seconds = 0;
  if (!read_decimal(text.substr(0, colon), &minutes) ||
      (colon != std::string::npos && !read_decimal(text.substr(colon + 1), &seconds)))
    return false;
  if (minutes < 0 || seconds < 0) return false;
  *ms = clock_ms(minutes * 60 + seconds, 1000);
  return true;
}

class Xboard : public Front {
 public:
  explicit Xboard(Engine& engine) : engine_(engine), strength_(engine.kind()) {
    engine_.on_thought = [this](const Thought& t) { thought(t); };
    engine_.on_move = [this](Move m) { engine_moved(m); };
    engine_.on_no_move = [this] { searching_ = false; };
    engine_.on_failure = [this](const std::string& why) {
      if (!searching_) return;
      searching_ = false;
      say("tellusererror " + why);
    };
    engine_.on_broken = [this](const std::string& why) { say("tellusererror " + why); };
  }

  void invalid(const std::string& why) override { say("Error (malformed command): " + why); }

  void line(const std::string& text) override {
    const std::vector<std::string> w = words(text);
    if (w.empty()) return;
    command_ = text;
    if (editing_) {
      edit(w[0]);
      return;
    }
    const std::string& c = w[0];
    const std::string rest = w.size() > 1 ? text.substr(text.find(w[1], c.size())) : "";
    if (c == "random" && previous_ == "xboard") {
      // GNOME Chess's greeting: it gives up on an engine that has not moved
      // for 30 s, whatever the clock.
      most_ms_ = NO_CLOCK_MOVE_MS;
      log_line("note", "GNOME Chess: a move takes at most " + std::to_string(NO_CLOCK_MOVE_MS) + " ms");
    }
    previous_ = c;
    if (c == "protover") {
      for (const std::string& f : strength_.xboard_features()) say(f);
      say("feature ping=1 setboard=1 playother=1 san=0 usermove=1 time=1 draw=1 sigint=0 sigterm=0 reuse=1 "
          "analyze=1 colors=0 variants=\"normal\" myname=\"" +
          engine_name(engine_.kind()) + "\" done=1");
    } else if (c == "ping") {
      say("pong" + (rest.empty() ? std::string() : " " + rest));
    } else if (c == "new") {
      halt();
      refused_ = false;
      game_.reset(initial_position());
      force_ = false;
      engine_white_ = false;
      depth_ = 0;
      has_score_ = false;
      watch_.reset();
      refresh();
    } else if (c == "variant") {
      if (rest != "normal") say("Error (unsupported variant): " + rest);
    } else if (c == "force") {
      halt();
      force_ = true;
    } else if (c == "go") {
      force_ = false;
      engine_white_ = game_.current().white;
      refresh();
    } else if (c == "playother") {
      force_ = false;
      engine_white_ = !game_.current().white;
      halt();
    } else if (c == "white" || c == "black") {
      colour(c == "white");
    } else if (c == "level") {
      level(w, text);
    } else if (c == "st") {
      if (w.size() != 2 || !read_xboard_ms(w[1], 1000, &move_ms_)) say("Error (malformed command): " + text);
    } else if (c == "sd") {
      long v;
      if (w.size() == 2 && read_count(w[1], MOST_DEPTH, &v)) depth_ = static_cast<int>(v);
      else say("Error (malformed command): " + text);
    } else if (c == "time" || c == "otim") {
      // Hundredths; negative once a flag has fallen unclaimed, which is an empty clock.
      long ms;
      if (w.size() == 2 && read_xboard_ms(w[1], 10, &ms)) (c == "time" ? own_cs_ : other_cs_) = ms / 10, clock_given_ = true;
      else say("Error (malformed command): " + text);
    } else if (c == "usermove") {
      user_move(rest);
    } else if (c == "?") {
      if (searching_ && !analyzing_) engine_.hurry();
    } else if (c == "setboard") {
      setboard(rest);
    } else if (c == "edit") {
      halt();
      editing_ = true;
      edit_white_ = true;
      edit_board_ = game_.current();
    } else if (c == "undo" || c == "remove") {
      take_back(c == "undo" ? 1 : 2);
    } else if (c == "analyze") {
      analyzing_ = true;
      refresh();
    } else if (c == "exit") {
      analyzing_ = false;
      halt();
    } else if (c == "result") {
      halt();
      force_ = true;
    } else if (c == "draw") {
      draw_offer();
    } else if (c == ".") {
      progress();
    } else if (c == "option") {
      strength_.set_xboard_option(rest);
    } else if (c == "quit") {
      finished_ = true;
    } else if (quietly_ignored(c)) {
    } else {
      Move m;
      if (w.size() == 1 && parse_move(game_.current(), c, &m)) user_move(c);  // a move without "usermove"
      else if (w.size() == 1 && looks_like_move(c)) say("Illegal move: " + c);
      else say("Error (unknown command): " + text);
    }
  }

  bool finished() const override { return finished_; }

 private:
  static bool looks_like_move(const std::string& c) {
    return c.size() >= 2 && c.size() <= 7 && ((c[0] >= 'a' && c[0] <= 'h' && c[1] >= '1' && c[1] <= '8') ||
                                               std::strchr("KQRBNO0", c[0]) != nullptr);
  }

  bool engine_on_move() const { return !force_ && engine_white_ == game_.current().white; }

  // Stops whatever the engine thinks about, without a result.
  void halt() {
    engine_.drop();
    searching_ = false;
  }

  // Starts the search the state asks for: analysis, or the engine's move.
  void refresh() {
    halt();
    if (refused_) {
      if (analyzing_ || engine_on_move()) say("Error (no position since the refused setboard): " + command_);
      return;
    }
    if (legal_moves(game_.current()).empty()) {
      if (engine_on_move() && !analyzing_) say(result_line());
      return;
    }
    if (!analyzing_ && !engine_on_move()) return;
    searching_ = true;
    started_ = seconds_since_start();
    last_.reset();
    if (analyzing_) {
      round_ = 0;
      start_analysis(engine_, game_, round_);
      deadline_ = 0;
      return;
    }
    Limits l;
    {
      // Without "level" or "time" there is no clock, only a bound a move.
      l.own_ms = own_cs_ >= 0 ? own_cs_ * 10 : clock_given_ ? base_ms_ : -1;
      l.other_ms = other_cs_ >= 0 ? other_cs_ * 10 : clock_given_ ? base_ms_ : -1;
      l.inc_ms = inc_ms_;
      if (moves_per_control_ > 0)
        l.movestogo = moves_per_control_ - (game_.current().fullmove - 1) % moves_per_control_;
      l.movetime_ms = move_ms_;
      l.depth = depth_;
      l.most_ms = most_ms_;
    }
    if (watch_.frozen(l.own_ms, l.inc_ms, l.movestogo, started_)) {
      log_line("note", "the clock does not run: a move takes at most the time of a game without a clock");
      l.own_ms = l.other_ms = -1;
    }
    deadline_ = start_search(engine_, game_, l, started_, strength_, watch_);
  }

  double deadline() const override { return searching_ && deadline_ > 0 ? deadline_ : -1; }
  void timer() override {
    deadline_ = 0;
    if (searching_) engine_.cut_short();
  }

  std::string result_line() const {
    const Position& p = game_.current();
    if (!in_check(p)) return "1/2-1/2 {Stalemate}";
    return p.white ? "0-1 {Black mates}" : "1-0 {White mates}";
  }

  void user_move(const std::string& text) {
    Move m;
    if (refused_) {
      say("Error (no position since the refused setboard): " + command_);
      return;
    }
    if (searching_ && !analyzing_) {
      say("Illegal move: " + text);  // the engine is on move
      return;
    }
    if (!parse_move(game_.current(), text, &m)) {
      say("Illegal move: " + text);
      return;
    }
    game_.play(m);
    refresh();
  }

  void engine_moved(Move m) {
    if (!searching_) return;
    if (const std::optional<Thought> t = final_thought(engine_, last_, m)) say(thought_text(*t));
    if (analyzing_) {
      // The analysis goes on deeper while it can; the last search's
      // progress answers "." after that.
      searching_ = start_analysis(engine_, game_, ++round_);
      if (searching_) last_.reset();
      return;
    }
    searching_ = false;
    watch_.searched(seconds_since_start());
    m = strength_.choose(game_.current(), m);
    game_.play(m);
    say("move " + move_text(m));
    if (legal_moves(game_.current()).empty()) say(result_line());
  }

  void thought(const Thought& t) {
    if (!searching_ || t.fail_high || !t.has_score) return;
    if (!analyzing_) {
      last_score_ = t;
      has_score_ = true;
    }
    last_ = t;
    say(thought_text(t));
  }

  // depth score time nodes pv, the pv in SAN.  korvelan's lines have no
  // path until its move (the root move's number goes to "stat01" only, so
  // that no front end takes it for a move).
  std::string thought_text(const Thought& t) const {
    const long cs = elapsed_cs(t);
    const int moves = mate_moves(t);
    const long score = moves == 0 ? t.score : moves > 0 ? 100000 + moves : -100000 + moves;
    std::string s = std::to_string(t.depth) + " " + std::to_string(score) + " " + std::to_string(cs) + " " +
                    std::to_string(t.nodes < 0 ? 0 : t.nodes);
    Position p = game_.current();
    for (Move m : t.pv) {
      s += " " + san(p, m);
      p = after(p, m);
    }
    return s;
  }

  long elapsed_cs(const Thought& t) const {
    return t.time_cs >= 0 ? t.time_cs : static_cast<long>((seconds_since_start() - started_) * 100);
  }

  // The answer to "." in analysis: time, nodes, depth, root moves left and
  // in all (korvelan's lines count them; braskovel's do not).
  void progress() {
    if (!analyzing_ || !last_) return;
    const Thought& t = *last_;
    const int left = searching_ && t.move_count > 0 ? t.move_count - t.move_number + 1 : 0;
    say("stat01 " + std::to_string(elapsed_cs(Thought{})) + " " + std::to_string(t.nodes < 0 ? 0 : t.nodes) + " " +
        std::to_string(t.depth) + " " + std::to_string(left) + " " + std::to_string(t.move_count));
  }

  // The opponent offers a draw: taken from move 31 on when the engine's
  // last score is at most 0 from its side, as the web page does;
  // otherwise declined with the reason told to the opponent.
  void draw_offer() {
    const std::string name = engine_name(engine_.kind());
    if (game_.current().fullmove <= 30) {
      say("tellopponent " + name + " declines the draw: not before move 31");
    } else if (!has_score_) {
      say("tellopponent " + name + " declines the draw: it has no score yet");
    } else if (last_score_.score <= 0) {
      say("offer draw");
    } else {
      say("tellopponent " + name + " declines the draw: its score is " + pawns_text(last_score_));
    }
  }

  static std::string pawns_text(const Thought& t) {
    const int moves = mate_moves(t);
    if (moves > 0) return "mate in " + std::to_string(moves);
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f", t.score / 100.0);
    return text;
  }

  void colour(bool white) {
    halt();
    Position p = game_.current();
    if (p.white != white && game_.plies() == 0) {
      p.white = white;
      p.wyj[2] = p.wyj[3] = 0;
      if (!in_check(mirrored(p))) game_.reset(p);  // the side not on move may not be in check
    }
    engine_white_ = !white;
  }

  void level(const std::vector<std::string>& w, const std::string& text) {
    long mps, base, inc;
    if (w.size() != 4 || !read_count(w[1], MOST_MOVES_PER_CONTROL, &mps) || !read_base(w[2], &base) ||
        !read_xboard_ms(w[3], 1000, &inc)) {
      say("Error (malformed command): " + text);
      return;
    }
    moves_per_control_ = static_cast<int>(mps);
    base_ms_ = base;
    clock_given_ = true;
    inc_ms_ = inc;
    move_ms_ = -1;
  }

  void setboard(const std::string& fen) {
    Position p;
    std::string why;
    if (!parse_fen(fen, p, &why)) {
      // The front end's game is now not the adapter's: no move until a
      // position is set again.
      halt();
      refused_ = true;
      say("tellusererror Illegal position: " + why);
      return;
    }
    halt();
    refused_ = false;
    game_.reset(p);
    refresh();
  }

  void take_back(int plies) {
    halt();
    for (int i = 0; i < plies; ++i)
      if (!game_.undo()) break;
    refresh();
  }

  // A line of edit mode: a piece and square to put (Pa4), x and a square
  // to clear, c to switch colour, # to clear the board, . to finish.
  void edit(const std::string& c) {
    if (c == "c") {
      edit_white_ = !edit_white_;
    } else if (c == "#") {
      for (int s = 11; s <= 88; ++s)
        if (edit_board_.pl[s] != BORDER) edit_board_.pl[s] = EMPTY;
    } else if (c == ".") {
      editing_ = false;
      finish_edit();
    } else if (c.size() == 3 && is_square_text(c[1], c[2])) {
      static const char letters[] = "KPNBRQ";
      const s8 square = square_of_text(c[1], c[2]);
      const char* at = std::strchr(letters, c[0]);
      if (c[0] == 'x' || c[0] == 'X') edit_board_.pl[square] = EMPTY;
      else if (at != nullptr) edit_board_.pl[square] = static_cast<s8>(W_KING + (at - letters) + (edit_white_ ? 0 : 8));
    }
  }

  // The edited board: castling where king and rook stand at home, no en
  // passant, the side to move as before.
  void finish_edit() {
    Position& p = edit_board_;
    p.wyj[0] = static_cast<s8>((p.pl[15] == W_KING && p.pl[18] == W_ROOK ? 1 : 0) |
                               (p.pl[15] == W_KING && p.pl[11] == W_ROOK ? 2 : 0));
    p.wyj[1] = static_cast<s8>((p.pl[85] == B_KING && p.pl[88] == B_ROOK ? 1 : 0) |
                               (p.pl[85] == B_KING && p.pl[81] == B_ROOK ? 2 : 0));
    p.wyj[2] = p.wyj[3] = 0;
    static const char letters[] = "KPNBRQ";
    std::string fen;
    for (int rank = 8; rank >= 1; --rank) {
      int empty = 0;
      for (int file = 1; file <= 8; ++file) {
        const s8 code = p.pl[10 * rank + file];
        if (code == EMPTY) {
          ++empty;
          continue;
        }
        if (empty) fen += static_cast<char>('0' + empty), empty = 0;
        const char letter = letters[code & 7];
        fen += is_white_piece(code) ? letter : static_cast<char>(letter + ('a' - 'A'));
      }
      if (empty) fen += static_cast<char>('0' + empty);
      if (rank > 1) fen += '/';
    }
    std::string castling;
    if (p.wyj[0] & 1) castling += 'K';
    if (p.wyj[0] & 2) castling += 'Q';
    if (p.wyj[1] & 1) castling += 'k';
    if (p.wyj[1] & 2) castling += 'q';
    setboard(fen + (p.white ? " w " : " b ") + (castling.empty() ? "-" : castling) + " -");
  }

  Engine& engine_;
  Game game_;
  bool force_ = false;
  bool engine_white_ = false;
  bool analyzing_ = false;
  bool searching_ = false;
  bool refused_ = false;  // the last setboard was refused: no search until a position is set
  std::string command_;  // the line being handled
  bool finished_ = false;
  bool editing_ = false;
  bool edit_white_ = true;
  Position edit_board_;
  long own_cs_ = -1, other_cs_ = -1;
  int moves_per_control_ = 0;
  long base_ms_ = 5 * 60 * 1000, inc_ms_ = 0, move_ms_ = -1;
  int depth_ = 0;
  double started_ = 0, deadline_ = 0;
  std::optional<Thought> last_;  // the search's last thinking line with a score
  Strength strength_;
  int round_ = 0;                // the analysis's search
  // Whether the front end has given a clock ("level" or "time"), and its
  // bound on every move (a profile of the front end; 0: none).
  bool clock_given_ = false;
  long most_ms_ = 0;
  std::string previous_;  // the last command word
  ClockWatch watch_;
  // The engine's last score in the game, for draw offers.
  Thought last_score_;
  bool has_score_ = false;
};

}  // namespace

std::unique_ptr<Front> make_xboard_front(Engine& engine) { return std::make_unique<Xboard>(engine); }

}  // namespace adapter
