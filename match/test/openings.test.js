// The opening readers on small files: EPD with operations or move
// counters, PGN cut at a number of plies, and malformed files.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { readOpenings, OpeningError, START_FEN } = require('../openings');

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'openings-'));
test.after(() => fs.rmSync(dir, { recursive: true, force: true }));
function file(name, text) {
  const f = path.join(dir, name);
  fs.writeFileSync(f, text);
  return f;
}

test('EPD: operations, move counters, comments and blank lines', () => {
  const f = file('a.epd', [
    '# two openings',
    'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - hmvc 0; fmvn 2; id "open game";',
    '',
    'rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2',
    // c0 moves leading to the position are kept; others are not.
    'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - hmvc 0; fmvn 2; c0 "e2e4 e7e5";',
    'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - hmvc 0; fmvn 2; c0 "d2d4 e7e5";',
  ].join('\r\n'));
  const list = readOpenings({ file: f });
  const start = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
  const open = 'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2';
  assert.deepStrictEqual(list.map((o) => [o.fen, o.name, o.line, o.startFen, o.moves]), [
    [open, 'open game', 2, open, []],
    ['rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2', '', 4, 'rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2', []],
    [open, '', 5, start, ['e2e4', 'e7e5']],
    [open, '', 6, open, []],
  ]);
});

test('PGN: moves from the start or a FEN tag, cut at plies', () => {
  const f = file('a.pgn', [
    '[Event "?"]', '[Opening "Sicilian"]', '', '1. e4 c5 2. Nf3 d6 3. d4 *', '',
    '[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]', '[SetUp "1"]', '', '1. e4 Kd7 *', '',
    '[Event "?"]', '', '1. d4 d5 2. c4 1/2-1/2',
  ].join('\n'));
  const all = readOpenings({ file: f });
  assert.deepStrictEqual(all.map((o) => o.moves), [['e2e4', 'c7c5', 'g1f3', 'd7d6', 'd2d4'], ['e2e4', 'e8d7'], ['d2d4', 'd7d5', 'c2c4']]);
  assert.strictEqual(all[0].name, 'Sicilian');
  assert.strictEqual(all[0].startFen, START_FEN);
  assert.strictEqual(all[1].fen, '8/3k4/8/8/4P3/8/8/4K3 w - - 1 2');
  const cut = readOpenings({ file: f, format: 'pgn', plies: 4 });
  assert.deepStrictEqual(cut.map((o) => o.moves.length), [4, 2, 3]);
  assert.strictEqual(cut[0].fen, 'rnbqkbnr/pp2pppp/3p4/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3');
});

test('malformed files name the file and line', () => {
  const cases = [
    ['short.epd', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\nbanana\n', /short\.epd:2: not an EPD line/],
    ['bad.epd', '\n\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -\n', /bad\.epd:3: not a valid position/],
    ['illegal.pgn', '[Event "a"]\n\n1. e4 e5 *\n\n[Event "b"]\n\n1. e4 e5 2. Ke3 *\n', /illegal\.pgn:5: illegal move Ke3 after 2 plies/],
    ['comment.pgn', '1. e4 {open *\n', /comment\.pgn:1: a comment is not closed/],
    ['empty.pgn', '\n', /empty\.pgn: no openings/],
    ['list.txt', 'e2e4\n', /give format=epd or format=pgn/],
    ['missing.epd', null, /cannot read the openings file .*missing\.epd: ENOENT/],
  ];
  for (const [name, text, re] of cases) {
    const f = text === null ? path.join(dir, name) : file(name, text);
    assert.throws(() => readOpenings({ file: f }), (e) => e instanceof OpeningError && re.test(e.message), name);
  }
});

// Positions no game can be played from, each refused with its line, or
// with skipBad listed and left out; the same rule for EPD and PGN.
test('openings that are illegal or already over', () => {
  const cases = [
    ['7k/6Q1/6K1/8/8/8/8/8 b - - 0 1', /the game is over: mate/],
    ['7k/8/6QK/8/8/8/8/8 b - - 0 1', /the game is over: stalemate/],
    ['4k3/8/8/8/8/8/8/4KB2 w - - 0 1', /the game is over: insufficient material/],
    ['4k3/p7/8/8/8/8/P7/4K3 w - - 100 80', /the game is over: the fifty-move rule/],
    ['4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1', /illegal: Black is in check with the other side to move/],
    ['8/8/8/3kK3/8/8/8/8 w - - 0 1', /illegal: the kings stand side by side on e5 and d5/],
    ['k7/8/8/8/8/8/PPPPPPPP/QQQ1K3 w - - 0 1', /illegal: White has more pieces than promotions of its 0 missing pawns allow/],
    ['k7/8/pppppppp/p7/8/8/8/4K3 w - - 0 1', /illegal: Black has 9 pawns/],
    ['4k3/8/8/8/8/8/8/4K3 w KQ - 0 1', /illegal: castling right K without the king and rook on e1 and h1/],
  ];
  const good = 'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2';
  cases.forEach(([fen, re], i) => {
    const f = file(`bad${i}.epd`, `${good}\n${fen}\n`);
    assert.throws(() => readOpenings({ file: f }), (e) => e instanceof OpeningError && e.message.startsWith(`${f}:2: `) && re.test(e.message), fen);
    const list = readOpenings({ file: f, skipBad: true });
    assert.deepStrictEqual([list.length, list.bad.length, list.bad[0].line], [1, 1, 2], fen);
  });
  // A PGN opening whose moves end in mate (fool's mate) is over too.
  const pgn = file('mate.pgn', '[Event "x"]\n\n1. f3 e5 2. g4 Qh4# *\n\n[Event "y"]\n\n1. e4 e5 *\n');
  assert.throws(() => readOpenings({ file: pgn }), /mate\.pgn:1: the game is over: mate/);
  assert.strictEqual(readOpenings({ file: pgn, skipBad: true }).length, 1);
  assert.throws(() => readOpenings({ file: file('all.epd', '7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\n'), skipBad: true }), /no playable openings/);
});
