// How far a match has come: games done of the total, the score so far, the
// time taken and an estimate of the time left.  On a terminal this is one
// line redrawn in place (each second, and below whatever else is printed);
// elsewhere a plain line is printed after each game.
'use strict';

// "1:05" or "1:02:05" from milliseconds.
function formatDuration(ms) {
  const s = Math.max(0, Math.round(ms / 1000));
  const mmss = `${Math.floor(s / 60) % 60}:${String(s % 60).padStart(2, '0')}`;
  return s >= 3600 ? `${Math.floor(s / 3600)}:${mmss.padStart(5, '0')}` : mmss;
}

// The progress text after `done` of `total` games, `elapsed` ms in; the
// last game ended `doneAt` ms in.  The time left counts down while a game
// goes on: the games so far took doneAt / done each.
function progressText(done, total, score, elapsed, doneAt = elapsed) {
  const left = done ? formatDuration((doneAt / done) * total - elapsed) : '?';
  return `progress: ${done}/${total} games${score ? `, ${score}` : ''}, ${formatDuration(elapsed)} elapsed, about ${left} left`;
}

class Progress {
  // stream: where the line goes (process.stdout); now: the clock, for tests.
  constructor(stream, total, now = Date.now) {
    this.stream = stream;
    this.total = total;
    this.now = now;
    this.start = now();
    this.done = 0;
    this.doneAt = 0;
    this.score = '';
    this.live = Boolean(stream.isTTY);
    if (this.live) {
      // Other output is printed above the line: clear it, print, redraw.
      this.log = console.log;
      console.log = (...args) => {
        this.stream.write('\r\x1b[K');
        this.log(...args);
        this.draw();
      };
      this.timer = setInterval(() => this.draw(), 1000);
      this.timer.unref();
      this.draw();
    }
  }

  text() {
    return progressText(this.done, this.total, this.score, this.now() - this.start, this.doneAt);
  }

  draw() {
    if (this.live) this.stream.write(`\r\x1b[K${this.text()}`);
  }

  // A game has ended: `done` games are over and `score` tells the totals.
  update(done, score) {
    this.done = done;
    this.score = score;
    this.doneAt = this.now() - this.start;
    if (this.live) this.draw();
    else this.stream.write(`${this.text()}\n`);
  }

  // Leaves the last state on its own line and gives console.log back.
  finish() {
    if (!this.live) return;
    clearInterval(this.timer);
    console.log = this.log;
    this.stream.write(`\r\x1b[K${this.text()}\n`);
    this.live = false;
  }
}

module.exports = { Progress, progressText, formatDuration };
