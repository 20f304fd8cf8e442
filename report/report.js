#!/usr/bin/env node
// Makes the HTML report of a match: reads the PGN and the logs beside it
// one game at a time, sums the games up and writes the page piece by piece,
// so that a match of any size fits in memory.  Used by the referee after a
// match and by tools/report.sh for any PGN.
//
//   report.js PGN [LOGDIR] [--out FILE]   (default: report.html beside PGN)
//
// Prints the report's path.  Bad games are listed in the report, never fatal.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { countGames, eachGame, findLogs, runOf } = require('./read.js');
const { Tally } = require('./stats.js');
const { gameProblems, gameRow, gameSection, writePage } = require('./draw.js');

// Games drawn with their graphs and moves; a larger match has this many
// drawn, spread evenly, and the rest in its tables only (read from their
// tags and comments, not replayed).
const DRAWN_GAMES = 200;

// Whether game i (from 0) of n is one of the `limit` games drawn: every
// game up to the limit, else those where i * limit / n steps past a whole
// number, the first game among them.
function isDrawn(i, n, limit = DRAWN_GAMES) {
  return n <= limit || Math.ceil((i * limit) / n) !== Math.ceil(((i + 1) * limit) / n);
}

function writeAll(fd, data) {
  const buf = typeof data === 'string' ? Buffer.from(data) : data;
  for (let off = 0; off < buf.length;) off += fs.writeSync(fd, buf, off);
}

// Text held in a temporary file until it is copied into the page.
class Spool {
  constructor(file) {
    this.fd = fs.openSync(file, 'w+');
    this.size = 0;
  }

  write(text) {
    const buf = Buffer.from(text);
    writeAll(this.fd, buf);
    this.size += buf.length;
  }

  copyTo(write) {
    const buf = Buffer.alloc(1 << 20);
    for (let pos = 0; pos < this.size;) {
      const n = fs.readSync(this.fd, buf, 0, buf.length, pos);
      write(buf.subarray(0, n));
      pos += n;
    }
  }
}

// Writes the report of the match in pgnPath; returns the report's path.
// The games are read one at a time: their table rows, problems and drawn
// sections wait in temporary files until the numbers at the top of the
// page are known.
function writeReport(pgnPath, { logDir, out } = {}) {
  const reportPath = path.resolve(out || path.join(path.dirname(pgnPath), 'report.html'));
  const pgnFile = path.resolve(pgnPath);
  const total = countGames(pgnFile);
  const match = { pgnPath: pgnFile, logs: findLogs(pgnFile, logDir && path.resolve(logDir)), games: 0, drawn: 0 };
  const run = runOf(pgnFile);
  const tally = new Tally(run.pairOf || undefined, run.names || []);
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'report-'));
  const parts = {};
  try {
    for (const name of ['problems', 'rows', 'sections']) parts[name] = new Spool(path.join(tmp, name));
    match.problems = eachGame(pgnFile, (g) => {
      const drawn = isDrawn(g.index, total);
      match.games++;
      tally.add(g);
      parts.rows.write(gameRow(g, drawn));
      parts.problems.write(gameProblems(g));
      if (drawn) {
        match.drawn++;
        parts.sections.write(gameSection(g, match, path.dirname(reportPath)));
      }
    }, (i) => isDrawn(i, total));
    const fd = fs.openSync(reportPath, 'w');
    try {
      writePage((text) => writeAll(fd, text), match, { ...tally.summary(), sprt: run.sprt && tally.sprt(run.sprt) }, reportPath, parts);
    } finally {
      fs.closeSync(fd);
    }
  } finally {
    for (const spool of Object.values(parts)) fs.closeSync(spool.fd);
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  return reportPath;
}

function main(argv) {
  const files = [];
  let out;
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--out') out = argv[++i];
    else files.push(argv[i]);
  }
  const [pgnPath, logDir] = files;
  if (!pgnPath || files.length > 2 || (argv.includes('--out') && !out)) {
    console.error('usage: report.js PGN [LOGDIR] [--out FILE]');
    process.exit(2);
  }
  console.log(writeReport(pgnPath, { logDir, out }));
}

if (require.main === module) main(process.argv.slice(2));

module.exports = { writeReport, isDrawn };
