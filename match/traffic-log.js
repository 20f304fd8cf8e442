// The runner's traffic log: every line sent to and read from the engines,
// with the milliseconds since the start.  Each game has a byte budget; past
// it, the game's traffic is dropped after one note saying so, while the
// runner's own notes (lines of direction '#') are still written.
'use strict';

class TrafficLog {
  // stream: where the lines go (null writes nothing); limitBytes: the
  // budget of one game.
  constructor(stream, limitBytes) {
    this.stream = stream;
    this.limitBytes = limitBytes;
    this.t0 = Date.now();
  }

  // The log function of one game: log(who, direction, text).
  forGame(round) {
    let written = 0;
    let cut = false;
    return (who, dir, text) => {
      if (!this.stream) return;
      const line = `${Date.now() - this.t0} ${dir}${who}: ${text}\n`;
      if (dir !== '#') {
        if (cut) return;
        written += line.length;
        if (written > this.limitBytes) {
          cut = true;
          this.stream.write(`${Date.now() - this.t0} #runner: traffic log of game ${round} cut here: ` +
            `over ${this.limitBytes} bytes; the rest of its traffic is not logged\n`);
          return;
        }
      }
      this.stream.write(line);
    };
  }
}

module.exports = { TrafficLog };
