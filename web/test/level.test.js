// Strength levels on the server: the levels table and the levels a message
// may ask for, games at a level through the built adapter (BUILD_DIR,
// default build) with the level and seed it was given, their PGN tags, and
// a watched game with a level on each side.
'use strict';
const test = require('node:test');
require('./time-limit')(__filename, 240);
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Chess } = require('chess.js');
const bridge = require('../bridge');
const { connect, serverHere, fakeSpec } = require('./client');

const ROOT = path.resolve(__dirname, '..', '..');
const BUILD = process.env.BUILD_DIR || path.join(ROOT, 'build');
const TABLE = JSON.parse(fs.readFileSync(path.join(ROOT, 'data', 'levels.json'), 'utf8'));
const rating = (engine, level) => TABLE.levels[level - 1][engine].rating;
const built = ['korvelan', 'braskovel'].every((e) => fs.existsSync(path.join(BUILD, `${e}-xb`)) && fs.existsSync(path.join(BUILD, e)));
const needsBuild = built ? {} : { skip: `the engines and their adapter are not built in ${BUILD}` };

// The catalogue of the build, each adapter logging both conversations to
// a file of work.
function loggedCatalogue(work) {
  return bridge.engineCatalogue({ buildDir: BUILD }).filter((e) => e.levels).map((e) => {
    const log = path.join(work, `${e.id}.log`);
    return { ...e, levelCmd: `${e.levelCmd} --log ${log}`, log };
  });
}

test('the levels table gives each engine its levels up to full strength; a message may ask for those only', () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'web-levels-'));
  const table = bridge.readLevels(path.join(ROOT, 'data', 'levels.json'));
  assert.strictEqual(table.scale, TABLE.scale);
  const top = TABLE.levels.length;
  for (const id of ['korvelan', 'braskovel']) {
    assert.deepStrictEqual(table.engines[id].map((l) => [l.level, l.rating]), TABLE.levels.map((row) => [row.level, row[id].rating]));
  }
  const spec = { id: 'braskovel', name: 'braskovel', cmd: 'raw', levelCmd: 'adapter', takeback: true, levels: table.engines.braskovel };
  const debian = { id: 'fairymax', name: 'fairymax', cmd: 'fairymax' };
  const refusals = [
    [spec, 0, `level must be a whole number from 1 to ${top} (${top} is full strength)`],
    [spec, top + 1, `level must be a whole number from 1 to ${top} (${top} is full strength)`],
    [spec, 2.5, `level must be a whole number from 1 to ${top} (${top} is full strength)`],
    [debian, 1, 'fairymax has no strength levels'],
  ];
  for (const [s, level, error] of refusals) assert.deepStrictEqual(bridge.atLevel(s, level), { error }, String(level));
  // Full strength, asked for or not, is the engine as it is; a level below
  // is the adapter, named with its rating.
  for (const level of [null, top]) assert.strictEqual(bridge.atLevel(spec, level).spec, spec);
  assert.strictEqual(bridge.atLevel(debian, null).spec, debian);
  const low = bridge.atLevel(spec, 3).spec;
  assert.deepStrictEqual([low.cmd, low.name, low.kind, low.level], ['adapter', `braskovel (level 3, ${rating('braskovel', 3)})`, 'xboard', 3]);
  assert.ok(Number.isInteger(low.seed) && low.seed > 0);
  // No table, or one that is not a table of levels: the engines play at
  // full strength only.
  for (const text of [null, '{"scale": "x", "levels": [1, 2]}', '{"scale": "x", "levels": [null, null]}', 'not json']) {
    const dir = fs.mkdtempSync(path.join(work, 'data-'));
    if (text) fs.writeFileSync(path.join(dir, 'levels.json'), text);
    assert.strictEqual(bridge.readLevels(path.join(dir, 'levels.json')), null);
    assert.ok(bridge.engineCatalogue({ buildDir: BUILD, dataDir: dir }).every((e) => !e.levels));
  }
  fs.rmSync(work, { recursive: true, force: true });
});

test('an engine that offers no such level loses at the start, with the reason', async (t) => {
  const levels = [1, 2].map((level) => ({ level, rating: 1000 * level }));
  const fake = fakeSpec('', { levels, scale: 'a scale', levelCmd: fakeSpec().cmd });
  const srv = await serverHere(t, { catalogue: [fake], featureTimeoutMs: 500 });
  const page = await connect(srv.url);
  page.say({ type: 'new', engine: 'fake', colour: 'white', tc: '1+0', level: 1 });
  const end = await page.next((m) => m.type === 'state' && m.result);
  assert.deepStrictEqual([end.result, end.reason], ['1-0', 'fake (level 1, 1000) offers no level 1 (is its adapter built from this levels table?)']);
  page.say({ type: 'new', engine: 'fake', colour: 'white', tc: '1+0', level: 3 });
  assert.strictEqual((await page.next((m) => m.type === 'error')).message, 'level must be a whole number from 1 to 2 (2 is full strength)');
  page.say({ type: 'watch', white: 'fake', black: 'fake', tc: '1+0', blackLevel: -1 });
  assert.strictEqual((await page.next((m) => m.type === 'error')).message, 'Black: level must be a whole number from 1 to 2 (2 is full strength)');
});

test('a game at a level is the adapter at that level and seed: from a set-up position, the person first, take-back, the PGN tags', needsBuild, async (t) => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'web-levels-'));
  const catalogue = loggedCatalogue(work);
  const srv = await serverHere(t, { catalogue });
  const page = await connect(srv.url);
  const fen = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3';
  // The adapter plays from the position it is set to, as the engine does
  // from its position file: Black to move stays refused.
  page.say({ type: 'new', engine: 'korvelan', colour: 'white', tc: '1+0', level: 2, fen: fen.replace(' w ', ' b ') });
  assert.strictEqual((await page.next((m) => m.type === 'error')).message, 'position refused: the engines start only from positions with White to move');
  page.say({ type: 'new', engine: 'korvelan', colour: 'white', tc: '1+0', level: 2, fen });
  let s = await page.next((m) => m.type === 'state' && m.running === 'w', 20000);
  const name = `korvelan (level 2, ${rating('korvelan', 2)})`;
  assert.deepStrictEqual([s.players, s.levels, s.startFen], [{ w: 'you', b: name }, { w: null, b: 2 }, fen]);
  page.say({ type: 'move', move: 'f1b5' });
  // korvelan takes no move back; its adapter does.
  s = await page.next((m) => m.type === 'state' && m.moves.length === 2 && m.takeback, 20000);
  page.say({ type: 'takeback' });
  s = await page.next((m) => m.type === 'state' && m.moves.length === 0);
  page.say({ type: 'move', move: 'f1c4' });
  s = await page.next((m) => m.type === 'state' && m.moves.length === 2, 20000);
  page.say({ type: 'resign' });
  await page.next((m) => m.type === 'state' && m.result);
  const board = new Chess();
  board.loadPgn(await (await fetch(`${srv.url}game/${s.game}.pgn`)).text());
  const h = board.getHeaders();
  assert.deepStrictEqual([h.White, h.Black, h.Level, h.FEN, board.history()], ['You', name, '2', fen, s.moves]);
  assert.strictEqual(s.moves[0], 'Bc4');
  // The adapter got the level by its own name for it, and the seed the PGN
  // names.
  const log = fs.readFileSync(catalogue.find((e) => e.id === 'korvelan').log, 'utf8');
  assert.match(log, new RegExp(`gui>\\s+option Strength=Level 2 \\(${rating('korvelan', 2)}\\)\\n`));
  assert.match(h.LevelSeed, /^\d+$/);
  assert.match(log, new RegExp(`gui>\\s+option Seed=${h.LevelSeed}\\n`));
  assert.match(log, new RegExp(`gui>\\s+setboard ${fen.replace(/[/]/g, '\\/')}\\n`));
  fs.rmSync(work, { recursive: true, force: true });
});

test('a watched game with a level on each side: both names, WhiteLevel and BlackLevel, every move legal', needsBuild, async (t) => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'web-levels-'));
  const srv = await serverHere(t, { catalogue: loggedCatalogue(work) });
  const page = await connect(srv.url);
  page.say({ type: 'watch', white: 'braskovel', black: 'korvelan', tc: '1+0', whiteLevel: 1, blackLevel: 7 });
  // Level 1 may well be mated within a few moves.
  const s = await page.next((m) => m.type === 'state' && (m.moves.length >= 8 || m.result), 60000);
  if (!s.result) page.say({ type: 'new', engine: 'braskovel', colour: 'white', tc: '1+0' });
  const end = s.result ? s : await page.next((m) => m.type === 'state' && m.game === s.game && m.result);
  assert.match(end.reason, /^(a new game was started on its page|(White|Black) mates)$/);
  const names = { w: `braskovel (level 1, ${rating('braskovel', 1)})`, b: `korvelan (level 7, ${rating('korvelan', 7)})` };
  assert.deepStrictEqual([s.players, s.levels], [names, { w: 1, b: 7 }]);
  const board = new Chess();
  board.loadPgn(await (await fetch(`${srv.url}game/${s.game}.pgn`)).text());
  assert.deepStrictEqual(board.history().slice(0, s.moves.length), s.moves);
  const h = board.getHeaders();
  assert.deepStrictEqual([h.White, h.Black, h.WhiteLevel, h.BlackLevel, h.Level], [names.w, names.b, '1', '7', undefined]);
  assert.notStrictEqual(h.WhiteLevelSeed, undefined);
  assert.notStrictEqual(h.BlackLevelSeed, undefined);
  fs.rmSync(work, { recursive: true, force: true });
});
