// The PGN reader and the report's reading of games: comments of our
// referee's and of xboard's PGN, scores turned to White's view, mates,
// clocks, endings, openings, and bad input that must still give a report.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { readPgn, parseMoveComment, endingReason } = require('@korvelan/match/pgn');
const { readMatch, eachGame } = require('../read.js');
const { summarize } = require('../stats.js');
const { writeReport, isDrawn } = require('../report.js');
const { gameSection } = require('../draw.js');

const fixture = (name) => path.join(__dirname, 'fixtures', name);
// Runs fn(dir) with a fresh temporary folder, removed afterwards.
function inTempDir(fn) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'report-test-'));
  try {
    return fn(dir);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
// The report of a PGN file, written in dir and read back.
const reportOf = (pgnPath, dir) => fs.readFileSync(writeReport(pgnPath, { out: path.join(dir, 'r.html') }), 'utf8');
const pick = (plies, keys) => plies.map((p) => Object.fromEntries(keys.map((k) => [k, p[k]])));

test('move comments of both writers', () => {
  const cases = [
    ['+0.15/6 0.2', { score: 0.15, mate: null, depth: 6, seconds: 0.2 }], // referee and xboard
    ['-1000.02/28', { score: -1000.02, mate: null, depth: 28, seconds: null }], // xboard, no time
    ['0.0', { score: null, mate: null, depth: null, seconds: 0 }], // referee, book move
    ['+M3/12 1.5', { score: null, mate: 3, depth: 12, seconds: 1.5 }],
    ['-#2/9 0.5', { score: null, mate: -2, depth: 9, seconds: 0.5 }],
    ['#-4/9', { score: null, mate: -4, depth: 9, seconds: null }],
    ['+0.20/7 3s', { score: 0.2, mate: null, depth: 7, seconds: 3 }],
    ['Black mates', null],
    ['adjudicated after 6 plies', null],
    ['+0.20/', null],
    ['', null],
  ];
  for (const [text, want] of cases) assert.deepStrictEqual(parseMoveComment(text), want, text);
});

test('games, tags, moves and comments of the referee and of xboard', () => {
  const referee = readPgn(fs.readFileSync(fixture('referee.pgn'), 'latin1'));
  assert.strictEqual(referee.length, 3);
  assert.deepStrictEqual(referee.map((g) => [g.tags.Round, g.result, endingReason(g), g.moves.length, g.problems]), [
    ['1', '0-1', 'Black mates', 4, []],
    ['2', '1/2-1/2', 'adjudicated after 6 plies', 6, []],
    ['3', '1-0', 'braskovel crashed: exit code 3', 2, []],
  ]);
  assert.deepStrictEqual(referee[1].moves[5], { san: 'a6', comments: ['-0.20/8 0.5', 'adjudicated after 6 plies'] });

  const xboard = readPgn(fs.readFileSync(fixture('xboard.pgn'), 'latin1'));
  assert.strictEqual(xboard.length, 2);
  const g = xboard[0];
  assert.strictEqual(g.tags.Annotator, '3. +0.50   1... +0.18');
  assert.deepStrictEqual(g.moves.slice(0, 2), [{ san: 'e4', comments: [] }, { san: 'Nc6', comments: ['+0.18/7 0.7'] }]);
  // A comment broken over two lines reads as one.
  assert.deepStrictEqual(g.moves[8], { san: 'Qxe5', comments: ['+100.03/8 1.2'] });
  assert.strictEqual(endingReason(g), 'Xboard adjudication: White wins on time');
});

test('PGN syntax beyond our writers: variations, NAGs, line comments, move numbers', () => {
  const [g] = readPgn('[White "A"]\n\n1.e4! $1 (1. d4 {other} d5) 1... e5?! ; fine\n2.Nf3 {x} 1-0\n');
  assert.deepStrictEqual(g.moves, [{ san: 'e4', comments: [] }, { san: 'e5', comments: ['fine'] }, { san: 'Nf3', comments: ['x'] }]);
  assert.strictEqual(g.result, '1-0');
  assert.deepStrictEqual(g.problems, []);
});

test('a game from a FEN tag replays from that position', () => {
  inTempDir((dir) => {
    const file = path.join(dir, 'fen.pgn');
    fs.writeFileSync(file, '[White "A"]\n[Black "B"]\n[SetUp "1"]\n[FEN "7k/8/6K1/8/8/8/8/R7 w - - 0 1"]\n\n1. Ra8# {+100.01/3 0.1} 1-0\n');
    const [g] = readMatch(file).games;
    assert.deepStrictEqual([g.plies.length, g.termination, g.problems], [1, 'mate', []]);
  });
});

test('scores from White\'s view, mates, depths, times and clocks', () => {
  const m = readMatch(fixture('referee.pgn'));
  const keys = ['san', 'white', 'score', 'mate', 'depth', 'seconds', 'clock'];
  assert.deepStrictEqual(pick(m.games[0].plies, keys), [
    { san: 'f3', white: true, score: null, mate: 0, depth: null, seconds: 0, clock: 10 },
    { san: 'e5', white: false, score: -0.15, mate: 0, depth: 6, seconds: 0.2, clock: 9.8 },
    { san: 'g4', white: true, score: -0.4, mate: 0, depth: 7, seconds: 1.5, clock: 8.5 },
    { san: 'Qh4#', white: false, score: -100.01, mate: -1, depth: 5, seconds: 0.1, clock: 9.7 },
  ]);
  // 60+1: the increment is added after each move.
  assert.deepStrictEqual(m.games[2].plies.map((p) => p.clock), [59, 60]);

  const x = readMatch(fixture('xboard.pgn'));
  assert.deepStrictEqual(pick(x.games[0].plies, ['score', 'mate', 'seconds', 'clock']).slice(4, 9), [
    { score: 0.5, mate: 0, seconds: null, clock: 20 },
    { score: 0.17, mate: 0, seconds: 0.4, clock: 18.3 },
    { score: 1.2, mate: 0, seconds: 0.3, clock: 19.7 },
    { score: 1000.02, mate: 1, seconds: null, clock: 18.3 }, // Black's -1000.02: mated
    { score: 100.03, mate: 1, seconds: 1.2, clock: 18.5 },
  ]);
  // "+M3" by White and "-#2" by Black are both mates for White.
  assert.deepStrictEqual(x.games[1].plies.slice(2, 4).map((p) => [p.score, p.mate]), [[null, 1], [null, 1]]);
  // Their distances: xboard's 1000.02 (100000 + 2), ours at depth 8, "+M3", "-#2".
  assert.deepStrictEqual([...x.games[0].plies.slice(7, 9), ...x.games[1].plies.slice(2, 4)].map((p) => p.mateIn), [2, 3, 3, 2]);
});

test('endings by kind, openings and links to the logs', () => {
  const m = readMatch(fixture('referee.pgn'));
  const x = readMatch(fixture('xboard.pgn'));
  assert.deepStrictEqual([...m.games, ...x.games].map((g) => g.termination),
    ['mate', 'adjudication', 'crash', 'time', 'repetition']);
  assert.deepStrictEqual(m.games[1].opening, { moves: '1. e4 e5 2. Nf3 Nc6 3. Bb5 a6', eco: 'C70', name: 'Ruy Lopez: Morphy Defense' });
  assert.strictEqual(x.games[0].opening.eco, 'B00');

  inTempDir((dir) => {
    fs.copyFileSync(fixture('referee.pgn'), path.join(dir, 'm.pgn'));
    fs.writeFileSync(path.join(dir, 'm.log'), '5 #referee: game 1: a (white) vs b (black)\n6 >white: new\n9 #referee: game 2: b (white) vs a (black)\n');
    fs.writeFileSync(path.join(dir, 'xboard-debug.txt'), 'Version: xboard\nNew game (1): a-b (w)\n');
    fs.writeFileSync(path.join(dir, 'traffic.log'), '3 #runner: game 2: b (white) vs a (black)\r\n4 #runner: game 1: a (white) vs b (black)\n');
    assert.deepStrictEqual(readMatch(path.join(dir, 'm.pgn')).logs, [
      { file: path.join(dir, 'm.log'), rounds: { 1: 1, 2: 3 } },
      { file: path.join(dir, 'traffic.log'), rounds: { 1: 2, 2: 1 } },
      { file: path.join(dir, 'xboard-debug.txt'), rounds: { 1: 2 } },
    ]);
  });
});

test('bad input gives a report that lists what could not be read', () => {
  const m = readMatch(fixture('bad.pgn'));
  assert.deepStrictEqual(m.games.map((g) => [g.result, g.termination, g.plies.length, g.reason]), [
    ['1-0', 'mate', 7, ''],
    ['*', 'unfinished', 0, ''],
    ['0-1', 'other', 2, ''],
    ['1/2-1/2', 'other', 3, ''],
  ]);
  const problems = m.games.map((g) => g.problems.join('; '));
  assert.match(problems[0], /unreadable tag line: \[Broken tag/);
  assert.match(problems[0], /no move carries a score comment/);
  assert.match(problems[1], /no moves/);
  assert.match(problems[2], /move Ke3 at ply 3 does not replay/);
  assert.match(problems[3], /comment is not closed.*no result/);

  const s = summarize(m.games);
  assert.deepStrictEqual(s.engines.map((e) => [e.name, e.wins, e.draws, e.losses]), [['A', 2, 1, 0], ['B', 0, 1, 2]]);
  assert.strictEqual(s.unfinished, 1);
  const html = inTempDir((dir) => reportOf(fixture('bad.pgn'), dir));
  assert.doesNotMatch(html, /NaN|undefined|Infinity/);
  assert.match(html, /Could not be read/);
  assert.strictEqual((html.match(/<section class="game"/g) || []).length, 4);

  for (const text of ['', 'not a pgn at all {', '[White "A"]']) {
    inTempDir((dir) => {
      fs.writeFileSync(path.join(dir, 'x.pgn'), text);
      assert.doesNotMatch(reportOf(path.join(dir, 'x.pgn'), dir), /NaN|undefined/);
    });
  }
  assert.match(readMatch('/nonexistent/x.pgn').problems.join(' '), /cannot read/);
});

test('large input: a 10 MB tag, a game of 160,000 plies, more games than are drawn', () => {
  const big = 'x'.repeat(10 << 20);
  const [g] = readPgn(`[White "${big}"]\n[Black "B"]\n\n1. e4 {+0.10/3 0.1} e5 {B resigns} 1-0\n`);
  assert.strictEqual(g.tags.White, big);
  inTempDir((dir) => {
    fs.writeFileSync(path.join(dir, 'tag.pgn'), `[White "${big}"]\n[Black "B"]\n\n1. e4 {+0.10/3 0.1} e5 {B resigns} 1-0\n`);
    const html = reportOf(path.join(dir, 'tag.pgn'), dir);
    assert.match(html, /tag White is 10485760 characters long; shown cut to 200/);
    assert.ok(html.length < 100000, `a report of ${html.length} characters`);
  });

  const plies = Array.from({ length: 160000 }, (_, i) => ({
    san: ['Nf3', 'Nf6', 'Ng1', 'Ng8'][i % 4], white: i % 2 === 0, score: 0.1, mate: 0, mateIn: null, depth: 5, seconds: 0.1, clock: 50,
  }));
  const long = { index: 0, round: '1', white: 'A', black: 'B', result: '1/2-1/2', reason: 'long', termination: 'adjudication',
    plies, opening: { moves: '', eco: '', name: '' }, problems: [], pgn: '', timeControl: '40/60' };
  const section = gameSection(long, { pgnPath: '/m.pgn', logs: [] }, '/');
  assert.strictEqual(section.match(/class="dot /g).length, 160000);

  // Of n games, `limit` are drawn, the first among them, spread evenly.
  for (const [n, limit, first] of [[150, 200, [0, 1, 2]], [1000, 200, [0, 5, 10]], [201, 200, [0, 1, 2]]]) {
    const drawn = Array.from({ length: n }, (_, i) => i).filter((i) => isDrawn(i, n, limit));
    assert.strictEqual(drawn.length, Math.min(n, limit), `${n} games`);
    assert.deepStrictEqual(drawn.slice(0, 3), first, `${n} games`);
  }
  inTempDir((dir) => {
    const game = (i) => `[Round "${i + 1}"]\n[White "A"]\n[Black "B"]\n\n1. e4 {+0.10/3 0.1} e5 {-0.1/3 0.2} {B resigns} 1-0\n\n`;
    fs.writeFileSync(path.join(dir, 'many.pgn'), Array.from({ length: 250 }, (_, i) => game(i)).join(''));
    const html = reportOf(path.join(dir, 'many.pgn'), dir);
    assert.strictEqual(html.match(/<section class="game"/g).length, 200);
    assert.strictEqual(html.match(/<tr><td>/g).length, 250);
    assert.match(html, /drawn for 200 of the 250 games/);
    assert.match(html, /<td class="wins">250<\/td>/);
    assert.match(html, /<tr><td><a href="#game-1">1<\/a>/);
    assert.match(html, /<tr><td>5<\/td>/);
  });
});

test('a game from a Black-to-move FEN, replayed or read from its tags and comments alone', () => {
  const fen = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 3 7';
  const text = `[White "A"]\n[Black "B"]\n[Result "0-1"]\n[FEN "${fen}"]\n[SetUp "1"]\n[Termination "abandoned"]\n\n` +
    '7... Nf6 {+0.10/5 0.20s} 8. Nc3 {-0.05/6 0.30s, A crashed: exit code 3} 0-1\n';
  inTempDir((dir) => {
    fs.writeFileSync(path.join(dir, 'g.pgn'), text);
    const games = [];
    eachGame(path.join(dir, 'g.pgn'), (g) => games.push(g), () => false);
    const [replayed] = readMatch(path.join(dir, 'g.pgn')).games;
    for (const g of [games[0], replayed]) {
      assert.deepStrictEqual([g.opening.moves, g.plyCount, g.reason, g.termination, g.firstPly], ['7... Nf6 8. Nc3', 2, 'A crashed: exit code 3', 'crash', 13]);
    }
    assert.deepStrictEqual([games[0].replayed, games[0].plies.length, replayed.plies.map((p) => p.seconds)], [false, 0, [0.2, 0.3]]);
  });
});
