#!/usr/bin/env node
// Checks the PGN that xboard wrote for a match: replays every game with
// chess.js (so every move is legal), and fails a game whose ending shows a
// fault: a forfeit for an invalid move, a loss on time (a crashed or hung
// engine loses on time under -autoCallFlag), a false claim, a disconnect,
// an unfinished game.  Prints one line per game and the totals; exits
// non-zero if a game failed or fewer games than --games were found.
//
//   check-pgn.js FILE [--games N]
'use strict';
const fs = require('fs');
const { Chess } = require('chess.js');
const { readPgn, endingReason } = require('./pgn.js');

// Endings that mean an engine misbehaved (xboard's own wording).
const FAULTS = [
  /forfeit/i, /invalid move/i, /illegal/i, /on time/i, /time forfeit/i, /false/i,
  /disconnect/i, /exit/i, /crash/i, /abort/i, /unexpected/i,
];

// Checks one game read by pgn.js; returns {ok, line}.
function checkGame(game, n) {
  const tag = (name) => game.tags[name] || '?';
  const result = game.result || tag('Result');
  const reason = endingReason(game);
  const head = `game ${n}: ${tag('White')} - ${tag('Black')} ${result} (${reason || 'no reason given'})`;
  let board;
  try {
    board = new Chess(game.tags.FEN || undefined);
  } catch (e) {
    return { ok: false, line: `${head}: FAILED, bad FEN tag: ${e.message}` };
  }
  for (const { san } of game.moves) {
    try {
      board.move(san, { strict: false });
    } catch (e) {
      return { ok: false, line: `${head}: FAILED, a move does not replay: ${e.message}` };
    }
  }
  const plies = board.history().length;
  if (result === '*') return { ok: false, line: `${head}, ${plies} plies: FAILED, unfinished` };
  const fault = FAULTS.find((re) => re.test(reason));
  if (fault) return { ok: false, line: `${head}, ${plies} plies: FAILED` };
  // The result must fit the board where the rules decide it, and a claim
  // of mate or stalemate must be true (xboard takes an engine's claim of its
  // own loss at its word).
  if (/mates/i.test(reason) && !board.isCheckmate()) {
    return { ok: false, line: `${head}, ${plies} plies: FAILED, false claim: no mate on the board` };
  }
  if (/stalemate/i.test(reason) && !board.isStalemate()) {
    return { ok: false, line: `${head}, ${plies} plies: FAILED, false claim: no stalemate on the board` };
  }
  if (board.isCheckmate()) {
    const want = board.turn() === 'w' ? '0-1' : '1-0';
    if (result !== want) return { ok: false, line: `${head}, ${plies} plies: FAILED, the board shows ${want}` };
  } else if (board.isStalemate() && result !== '1/2-1/2') {
    return { ok: false, line: `${head}, ${plies} plies: FAILED, the board shows stalemate` };
  }
  return { ok: true, line: `${head}, ${plies} plies: ok` };
}

function main() {
  const args = process.argv.slice(2);
  const file = args.find((a) => !a.startsWith('--'));
  const gi = args.indexOf('--games');
  const want = gi >= 0 ? Number(args[gi + 1]) : 0;
  if (!file) {
    console.error('usage: check-pgn.js FILE [--games N]');
    process.exit(2);
  }
  const text = fs.existsSync(file) ? fs.readFileSync(file, 'latin1') : '';
  const games = readPgn(text);
  let failed = 0;
  games.forEach((g, i) => {
    const r = checkGame(g, i + 1);
    console.log(r.line);
    if (!r.ok) failed++;
  });
  let missing = 0;
  if (want && games.length < want) missing = want - games.length;
  console.log(`${games.length} game(s) checked, ${failed} failed${missing ? `, ${missing} missing` : ''}`);
  process.exit(failed || missing ? 1 : 0);
}

main();
