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
        // The move changes nothing until the next "position" line.
        const before = game.fen();
        engineMove(words[1]);
        game = new Chess(before);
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

if (require.main === module) {
  const summary = check(readLog(process.argv[2]));
  console.log(JSON.stringify(summary));
  process.exit(summary.faults.length ? 1 : 0);
}

module.exports = { check, readLog };
