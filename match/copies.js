// The extra outputs testers ask for: --pgnout FILE [min] (a copy of each
// game's PGN, with "min" only the tags of the seven-tag roster, the start
// position and the moves) and --epdout FILE (the final position of each
// game, one EPD line a game).
'use strict';

// The seven-tag roster, and the tags a game from a position needs.
const KEPT = new Set(['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result', 'SetUp', 'FEN']);

// A game's PGN text with its other tags and its comments left out.
function minimalPgn(text) {
  const lines = text.split('\n');
  const tags = lines.filter((l) => /^\[(\w+) /.test(l) && KEPT.has(/^\[(\w+) /.exec(l)[1]));
  const movetext = lines.filter((l) => !l.startsWith('[')).join(' ')
    .replace(/\{[^}]*\}/g, ' ').replace(/\s+/g, ' ').trim();
  const wrapped = movetext.replace(/(.{1,79})(\s|$)/g, '$1\n').trimEnd();
  return `${tags.join('\n')}\n\n${wrapped}\n`;
}

const quoted = (s) => String(s).replace(/["\\]/g, '');

// The EPD line of a game's final position: the four position fields, the
// move counters, the game's id and its players and result.
function epdLine(job, record) {
  const f = record.finalFen.split(' ');
  return `${f.slice(0, 4).join(' ')} hmvc ${f[4]}; fmvn ${f[5]}; id "game ${job.id}"; ` +
    `c0 "${quoted(job.white.name)} - ${quoted(job.black.name)} ${record.result}";\n`;
}

module.exports = { minimalPgn, epdLine };
