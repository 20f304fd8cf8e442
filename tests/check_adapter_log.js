#!/usr/bin/env node
// Replays the game a front end conducted with the adapter, from the
// adapter's --log file, and checks each move the engine played against the
// rules (chess.js): every "move" (xboard) or "bestmove" (UCI) it sent must
// be legal in the front end's position of that moment.
//
//   node check_adapter_log.js LOG
// Prints one JSON line {protocol, engineMoves, fen, results, faults} and
// exits 1 when there is a fault: an illegal engine move, a front-end move
// the rules refuse, or an "Illegal move" / "Error" line from the adapter.
//   node check_adapter_log.js --next LOG
// Plays the user's side of a whole game: prints the user's next move in the
// game so far as "from to", chosen to lose quickly, or "over REASON" when
// the game has ended; a fault is printed instead, with exit status 1.
'use strict';
const fs = require('fs');
const { Chess } = require('chess.js');

const COORDINATE = /^([a-h][1-8])([a-h][1-8])=?([qrbnQRBN])?$/;
const SAN = /^([NBRQK]?[a-h]?[1-8]?x?[a-h][1-8](=?[NBRQ])?|O-O(-O)?)[+#]?$/;

// A move as a front end or the engine writes it: coordinates with any
// promotion spelling, or SAN.  Null when the rules refuse it.
function play(game, text) {
  const m = COORDINATE.exec(text);
  try {
    if (m) return game.move({ from: m[1], to: m[2], promotion: m[3] ? m[3].toLowerCase() : undefined });
    return game.move(text);
  } catch {
    return null;
  }
}

function startFrom(fen) {
  try {
    return new Chess(fen);
  } catch {
    return null;
  }
}

// The conversation: {dir, text} for each line the front end sent ("gui>")
// or was sent (">gui").
function readLog(file) {
  const lines = [];
  for (const raw of fs.readFileSync(file, 'utf8').split('\n')) {
    const m = /^\s*[\d.]+ (gui>|>gui)\s+(.*)$/.exec(raw);
    if (m) lines.push({ dir: m[1], text: m[2].trim() });
  }
  return lines;
}

// The position a UCI "position" line sets, or null when it is malformed.
function uciPosition(words) {
  let game;
  let at;
  if (words[1] === 'startpos') {
    game = new Chess();
    at = 2;
  } else if (words[1] === 'fen') {
    const end = words.indexOf('moves');
    game = startFrom(words.slice(2, end < 0 ? undefined : end).join(' '));
    at = end < 0 ? words.length : end;
  } else {
    return null;
  }
  if (!game) return null;
  for (const move of words.slice(at + 1)) if (!play(game, move)) return null;
  return game;
}

function check(lines) {
  const faults = [];
  const results = [];
  let protocol = 'xboard';
  let game = new Chess();
  let engineMoves = 0;
  const engineMove = (text) => {
    if (!play(game, text)) faults.push(`illegal engine move ${text} in ${game.fen()}`);
    else engineMoves += 1;
  };
  for (const { dir, text } of lines) {
    const words = text.split(/\s+/);
    if (dir === '>gui') {
      if (/^(Illegal move|Error)/.test(text)) faults.push(`adapter answered: ${text}`);
      else if (protocol === 'xboard' && words[0] === 'move') engineMove(words[1]);
      else if (protocol === 'uci' && words[0] === 'bestmove') {
        // The null move answers a position with no legal move.
        if (['0000', '(none)'].includes(words[1])) {
          if (game.moves().length) faults.push(`no move in ${game.fen()}, which has legal moves`);
          continue;
        }
        // The front end's game goes on from it; the next "position" line
        // sets the whole game again.
        engineMove(words[1]);
      } else if (/^(1-0|0-1|1\/2-1\/2)/.test(text)) results.push(text);
      continue;
    }
    const command = words[0];
    if (command === 'uci') protocol = 'uci';
    else if (protocol === 'uci') {
      if (command === 'position') {
        const next = uciPosition(words);
        if (next) game = next;
        else faults.push(`front end sent a position the rules refuse: ${text}`);
      }
    } else if (command === 'new') game = new Chess();
    else if (command === 'setboard') {
      const next = startFrom(words.slice(1).join(' '));
      if (next) game = next;
      else faults.push(`front end sent a position the rules refuse: ${text}`);
    } else if (command === 'undo') game.undo();
    else if (command === 'remove') {
      game.undo();
      game.undo();
    } else if (command === 'usermove' || COORDINATE.test(command) || SAN.test(command)) {
      const move = command === 'usermove' ? words[1] : command;
      if (!play(game, move)) faults.push(`front end move ${move} refused by the rules in ${game.fen()}`);
    }
  }
  return { protocol, engineMoves, fen: game.fen(), results, faults };
}

// The user's next move in the position FEN, or "over REASON": a king step
// towards the enemy first, then a quiet move of another piece, then any
// move, promotions last, so that the engine soon mates.
function userMove(fen) {
  const game = new Chess(fen);
  if (game.isGameOver()) {
    return `over ${game.isCheckmate() ? 'checkmate' : game.isStalemate() ? 'stalemate' : 'draw'}`;
  }
  const all = game.moves({ verbose: true });
  const moves = all.filter((m) => !m.promotion);
  const forward = game.turn() === 'w' ? 1 : -1;
  const ahead = (m) => (Number(m.to[1]) - Number(m.from[1])) * forward > 0;
  const pick =
    moves.find((m) => m.piece === 'k' && ahead(m)) ||
    moves.find((m) => !m.captured && m.piece !== 'k') ||
    moves[0] ||
    all[0];
  return `${pick.from} ${pick.to}`;
}

if (require.main === module) {
  const next = process.argv[2] === '--next';
  const summary = check(readLog(process.argv[next ? 3 : 2]));
  if (!next) console.log(JSON.stringify(summary));
  else console.log(summary.faults.length ? summary.faults.join('; ') : userMove(summary.fen));
  process.exit(summary.faults.length ? 1 : 0);
}

module.exports = { check, readLog, userMove };
