// Finished games kept on disk: one PGN file a game in the games directory,
// named as the game names it (date, players, result, id), so that
// /game/ID.pgn and the list of recent games outlive the server.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const FILE = /-([\w-]{12})\.pgn$/;

// The games directory when none is given: under the user's data directory
// ($XDG_DATA_HOME when it is an absolute path, else ~/.local/share).
function defaultGamesDir(env = process.env) {
  const data = env.XDG_DATA_HOME && path.isAbsolute(env.XDG_DATA_HOME) ? env.XDG_DATA_HOME
    : path.join(os.homedir(), '.local', 'share');
  return path.join(data, 'korvelan-braskovel', 'games');
}

class GameStore {
  // dir: the games directory, or null to keep nothing; log(text) takes the
  // one line about a directory that cannot be written.
  constructor(dir, log) {
    this.dir = dir;
    this.log = log;
    this.files = new Map(); // id -> file name, oldest first
    this.writable = false;
  }

  // Makes the directory and reads the names of the games in it; a directory
  // that cannot be made or written is said in one line, and nothing is kept.
  open() {
    if (!this.dir) return;
    try {
      fs.mkdirSync(this.dir, { recursive: true });
      fs.accessSync(this.dir, fs.constants.W_OK);
      this.writable = true;
    } catch (err) {
      this.log(`games are not kept on disk: cannot write ${this.dir} (${err.code || err.message}); play goes on`);
    }
    let names = [];
    try { names = fs.readdirSync(this.dir).filter((n) => FILE.test(n)); } catch (e) { /* nothing to list */ }
    const mtime = (n) => { try { return fs.statSync(path.join(this.dir, n)).mtimeMs; } catch (e) { return 0; } };
    const dated = names.map((n) => [mtime(n), n]).sort((a, b) => a[0] - b[0] || (a[1] < b[1] ? -1 : 1));
    for (const [, n] of dated) this.files.set(FILE.exec(n)[1], n);
  }

  // Writes a game's PGN (whole, through a temporary file), in place of its
  // earlier file when its name has changed (a result came); false when it
  // could not be written.
  save(id, name, text) {
    if (!this.writable) return false;
    const file = path.join(this.dir, name);
    const temporary = path.join(this.dir, `.${name}.part`);
    try {
      fs.writeFileSync(temporary, text);
      fs.renameSync(temporary, file);
    } catch (err) {
      try { fs.rmSync(temporary, { force: true }); } catch (e) { /* nothing written */ }
      throw err;
    }
    const before = this.files.get(id);
    if (before && before !== name) fs.rmSync(path.join(this.dir, before), { force: true });
    this.files.delete(id);
    this.files.set(id, name);
    return true;
  }

  // { name, text } of a kept game, or null.
  read(id) {
    const name = this.files.get(id);
    if (!name) return null;
    try { return { name, text: fs.readFileSync(path.join(this.dir, name), 'utf8') }; } catch (e) { return null; }
  }

  // The newest count games but those of skip(id), newest first:
  // [{ id, name }].
  recent(count, skip = () => false) {
    return [...this.files].filter(([id]) => !skip(id)).slice(-count).reverse().map(([id, name]) => ({ id, name }));
  }
}

module.exports = { GameStore, defaultGamesDir };
