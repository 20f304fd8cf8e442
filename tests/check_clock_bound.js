#!/usr/bin/env node
// Checks the adapter's bound on a move from the match runner's games: for
// each side, the clock is followed through the game from the TimeControl
// tag and the seconds of each move's comment, and no move may take more
// than a tenth of the clock left at its start plus the increment.  Prints
// per game and side the moves, the worst move (its share of that bound)
// and the share of the time the side was given (the base, the sessions'
// additions and the increments) that it used.  Exit status 1 when a move
// broke the bound, or when a side of a game of at least --long moves used
// less than --least of its time.
//   node tests/check_clock_bound.js [--least 0.5] [--long 30] games.pgn...
'use strict';

const fs = require('fs');
const { readPgn, parseMoveComment } = require('@korvelan/match/pgn');
const { parseTimeControl } = require('@korvelan/match/timecontrol');

// The comments' seconds are rounded to hundredths.
const ROUNDING = 0.005;

// The moves of one side: {moves, worst: share of the bound, worstText,
// used: share of the time given, broken: texts of moves past the bound}.
function followSide(game, tc, first) {
  const base = tc.baseMs / 1000, inc = tc.incMs / 1000;
  let left = base, given = base, spent = 0, moves = 0, worst = 0, worstText = '';
  const broken = [];
  for (let i = first; i < game.moves.length; i += 2) {
    const comment = game.moves[i].comments.map(parseMoveComment).find((c) => c && c.seconds !== null);
    if (!comment) continue;
    const seconds = comment.seconds, bound = left / 10 + inc;
    const text = `${game.moves[i].san} ${seconds.toFixed(2)} s of ${bound.toFixed(2)} s`;
    if (seconds / bound > worst) {
      worst = seconds / bound;
      worstText = text;
    }
    if (seconds > bound + ROUNDING) broken.push(text);
    moves++;
    spent += seconds;
    left += inc - seconds;
    given += inc;
    if (tc.moves && moves % tc.moves === 0) {
      left += base;
      given += base;
    }
  }
  return { moves, worst, worstText, used: spent / given, broken };
}

function main(argv) {
  let least = 0.5, long = 30;
  const files = [];
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--least') least = Number(argv[++i]);
    else if (argv[i] === '--long') long = Number(argv[++i]);
    else files.push(argv[i]);
  }
  let failed = false;
  for (const file of files) {
    for (const game of readPgn(fs.readFileSync(file, 'utf8'))) {
      const tc = parseTimeControl(game.tags.TimeControl);
      const blackFirst = / b /.test(game.tags.FEN || '');
      for (const [first, name] of [[blackFirst ? 1 : 0, game.tags.White], [blackFirst ? 0 : 1, game.tags.Black]]) {
        const side = followSide(game, tc, first);
        const short = side.moves < long;
        const low = !short && side.used < least;
        console.log(`${game.tags.TimeControl} ${name}: ${side.moves} moves, worst ${side.worstText} ` +
          `(${(100 * side.worst).toFixed(0)}% of the bound), ${(100 * side.used).toFixed(0)}% of its time used` +
          `${short ? ' (short game: not judged)' : ''}${low ? ` FAILED: less than ${100 * least}%` : ''}`);
        for (const text of side.broken) console.log(`  FAILED: ${text}: over a tenth of the clock plus the increment`);
        failed = failed || low || side.broken.length > 0;
      }
    }
  }
  return failed ? 1 : 0;
}

process.exitCode = main(process.argv.slice(2));
