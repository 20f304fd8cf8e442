#!/usr/bin/env node
// Writes a PGN of many games as the referee writes them, for measuring the
// report maker on large matches: a few random games of up to 120 plies,
// with score/depth/time comments, repeated under new rounds with the
// colours alternating.
//
//   node make-pgn.js GAMES OUT
'use strict';
const fs = require('fs');
const { Chess } = require('chess.js');

const [games, out] = [Number(process.argv[2]), process.argv[3]];
if (!(games > 0) || !out) {
  console.error('usage: make-pgn.js GAMES OUT');
  process.exit(2);
}

let seed = 12345;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};

// The move text of one random game and its result.
function randomGame() {
  const board = new Chess();
  const tokens = [];
  while (!board.isGameOver() && board.history().length < 120) {
    const moves = board.moves();
    const san = moves[Math.floor(random() * moves.length)];
    if (board.turn() === 'w') tokens.push(`${board.moveNumber()}.`);
    board.move(san);
    const score = ((random() - 0.5) * 4).toFixed(2);
    tokens.push(san, `{${score >= 0 ? '+' : ''}${score}/${1 + Math.floor(random() * 12)} ${(random() * 3).toFixed(1)}}`);
  }
  const result = board.isCheckmate() ? (board.turn() === 'w' ? '0-1' : '1-0') : '1/2-1/2';
  const reason = board.isCheckmate() ? 'mate' : board.isGameOver() ? 'draw' : 'adjudicated after 120 plies';
  tokens.push(`{${reason}}`, result);
  const lines = [];
  let line = '';
  for (const t of tokens) {
    if (line && line.length + 1 + t.length > 79) { lines.push(line); line = t; } else line = line ? `${line} ${t}` : t;
  }
  lines.push(line);
  return { moves: lines.join('\n'), result };
}

const pool = Array.from({ length: 16 }, randomGame);
const fd = fs.openSync(out, 'w');
let batch = [];
for (let i = 0; i < games; i++) {
  const g = pool[i % pool.length];
  const [white, black] = i % 2 ? ['braskovel', 'korvelan'] : ['korvelan', 'braskovel'];
  batch.push(`[Event "referee match"]\n[Site "here"]\n[Date "2026.12.21"]\n[Round "${i + 1}"]\n[White "${white}"]\n` +
    `[Black "${black}"]\n[Result "${g.result}"]\n[TimeControl "40/60"]\n[Termination "normal"]\n\n${g.moves}\n\n`);
  if (batch.length === 1000 || i === games - 1) {
    fs.writeSync(fd, batch.join(''));
    batch = [];
  }
}
fs.closeSync(fd);
