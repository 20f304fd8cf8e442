// What a run writes to its output directory: games.pgn and games.jsonl (a
// game appended to each as it ends), summary.json (the settings, the
// totals, the statistics and the SPRT state, replaced whole after each game
// and of a size that does not grow with the games) and report.html.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { formatPgn, splitGames, parseGame } = require('./pgn');
const { pgnTimeControl } = require('./timecontrol');
const { Chess } = require('chess.js');
const { START_FEN } = require('./openings');

// "2027-01-04T17:11:16.123 UTC", as the timing tags have it.
const stamp = (ms) => new Date(ms).toISOString().replace('Z', ' UTC');

// "01:02:05" from milliseconds.
function hms(ms) {
  const s = Math.max(0, Math.round(ms / 1000));
  return [Math.floor(s / 3600), Math.floor(s / 60) % 60, s % 60].map((n) => String(n).padStart(2, '0')).join(':');
}

// The opening's moves as SAN from its start position, for the PGN to keep
// them before the engines' moves (a PGN opening, or an EPD line with its
// moves from the start).
function openingSans(opening) {
  if (!opening || !opening.moves.length) return [];
  const board = new Chess(opening.startFen);
  return opening.moves.map((m) => board.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] }).san);
}

// The PGN text of a finished game.  settings: {event}.
function gamePgn(job, record, settings = {}) {
  const tcW = pgnTimeControl(job.white.tc);
  const tcB = pgnTimeControl(job.black.tc);
  const book = openingSans(job.opening);
  const startFen = book.length ? job.opening.startFen : record.startFen;
  const started = record.startedAt ?? Date.now();
  const headers = [
    ['Event', settings.event || 'match'],
    ['Site', os.hostname()],
    ['Date', new Date(started).toISOString().slice(0, 10).replace(/-/g, '.')],
    ['Round', String(job.id)],
    ['White', job.white.name],
    ['Black', job.black.name],
    ['Result', record.result],
  ];
  if (startFen !== START_FEN) headers.push(['SetUp', '1'], ['FEN', startFen]);
  if (tcW === tcB) headers.push(['TimeControl', tcW]);
  else headers.push(['WhiteTimeControl', tcW], ['BlackTimeControl', tcB]);
  headers.push(['Termination', record.termination], ['PlyCount', String(book.length + record.plies)]);
  if (record.startedAt != null && record.endedAt != null) {
    headers.push(['GameStartTime', stamp(record.startedAt)], ['GameEndTime', stamp(record.endedAt)], ['GameDuration', hms(record.endedAt - record.startedAt)]);
  }
  return formatPgn(headers, [...book, ...record.sans], [...book.map(() => null), ...record.comments], record, startFen);
}

// JSON with infinite Elo figures written as strings.
function toJson(value) {
  return JSON.stringify(value, (k, v) => (typeof v === 'number' && !Number.isFinite(v) ? String(v) : v), 2) + '\n';
}

function fromJson(text) {
  return JSON.parse(text, (k, v) => (v === 'Infinity' ? Infinity : v === '-Infinity' ? -Infinity : v));
}

// Replaces a file whole: written beside it, then renamed over it, so a
// killed runner leaves the old or the new text, never half of one.
function writeWhole(file, text) {
  const tmp = `${file}.${process.pid}.tmp`;
  try {
    fs.writeFileSync(tmp, text);
    fs.renameSync(tmp, file);
  } catch (e) {
    fs.rmSync(tmp, { force: true });
    throw e;
  }
}

function readSummary(dir) {
  const file = path.join(dir, 'summary.json');
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (e) {
    throw new Error(`no summary.json in ${dir}`);
  }
  return fromJson(text);
}

// The PGN texts of a games.pgn by game id (its Round tag).
function pgnById(file) {
  const out = new Map();
  if (!fs.existsSync(file)) return out;
  for (const { text } of splitGames(fs.readFileSync(file, 'latin1'))) {
    const id = Number(parseGame(text).tags.Round);
    if (id) out.set(id, text.trim() + '\n');
  }
  return out;
}

// The report maker's command (report/report.js, which tools/report.sh
// starts).  The runner runs it rather than requiring the report's package,
// which reads the runner's PGN and scores: the two rooms use each other in
// one direction only.  It is started by node directly, not through
// tools/report.sh, which would install npm packages in the middle of a run.
const REPORT_COMMAND = [process.execPath, path.join(__dirname, '..', 'report', 'report.js')];

// Writes report.html with the report maker; returns its path or null.
function writeReport(dir) {
  const [program, ...args] = [...REPORT_COMMAND, path.join(dir, 'games.pgn'), '--out', path.join(dir, 'report.html')];
  const made = spawnSync(program, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = (text) => (text || '').split('\n').filter(Boolean);
  if (made.status === 0) return lines(made.stdout).pop() || null;
  // Its error line (a thrown error's message), else its last word.
  const err = lines(made.stderr);
  const why = err.find((l) => /^\w*Error\b/.test(l)) || err.pop() || (made.error && made.error.message) || `exit status ${made.status}`;
  console.error(`match: no report: ${why}`);
  return null;
}

module.exports = {
  gamePgn, toJson, fromJson, writeWhole, readSummary, pgnById, writeReport,
};
