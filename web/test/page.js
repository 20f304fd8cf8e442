// The page in Debian's Chromium against the real engines: games as White
// and as Black by clicking squares, running clocks, thinking, the graph,
// take-back, a finished game and its PGN read back with chess.js.
// Screenshots go to SHOTS_DIR (default: a temporary directory).
'use strict';
const test = require('node:test');
require('./time-limit')(__filename, 600);
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Chess } = require('chess.js');
const { startServer } = require('../server');
const { launch } = require('@korvelan/chromium');

const shots = process.env.SHOTS_DIR || fs.mkdtempSync(path.join(os.tmpdir(), 'web-shots-'));
fs.mkdirSync(shots, { recursive: true });
let server;
let browser;

test.before(async () => {
  // A closed page's game waits this long for the page to come back; the
  // games of earlier tests still waiting count against this browser's
  // address.
  server = await startServer({ graceMs: 3000, gamesPerClient: 4 });
  browser = await launch();
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

// A page of the browser, or of context (another browser's storage).
async function openPage({ width = 1150, height = 760, context = browser } = {}) {
  const page = await context.newPage();
  await page.setViewport({ width, height });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (['error', 'warn'].includes(m.type())) errors.push(`console: ${m.text()}`); });
  // Leaving a running game asks first: the tests say yes, and count the questions.
  page.leaveQuestions = 0;
  page.on('dialog', (d) => { if (d.type() === 'beforeunload') page.leaveQuestions++; d.accept(); });
  page.errors = errors;
  await page.goto(server.url);
  await page.waitForSelector('#engine option');
  return page;
}

async function startGame(page, { engine, colour, tc = '3+2', fen = '' }) {
  await page.select('#engine', engine);
  await page.select('#colour', colour);
  await page.select('#time-control', tc);
  await page.$eval('#fen', (el, v) => { el.value = v; }, fen);
  await page.click('#new-game');
}

// Clicks the middle of a square within the board's area, the board shown
// from the person's side.
async function clickSquare(page, square, colour) {
  const box = await (await page.$('#board')).boundingBox();
  await page.mouse.click(...squareCentre(box, square, colour));
}

function squareCentre(box, square, colour) {
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const col = colour === 'white' ? file : 7 - file;
  const row = colour === 'white' ? 7 - rank : rank;
  return [box.x + (col + 0.5) * box.width / 8, box.y + (row + 0.5) * box.height / 8];
}

async function move(page, uci, colour) {
  await clickSquare(page, uci.slice(0, 2), colour);
  await clickSquare(page, uci.slice(2, 4), colour);
}

// A move by dragging the piece.
async function drag(page, uci, colour) {
  const box = await (await page.$('#board')).boundingBox();
  await page.mouse.move(...squareCentre(box, uci.slice(0, 2), colour));
  await page.mouse.down();
  const [x, y] = squareCentre(box, uci.slice(2, 4), colour);
  await page.mouse.move(x, y, { steps: 8 });
  await page.mouse.up();
}

const waitPlies = (page, n, timeout = 60000) =>
  page.waitForFunction((k) => Number(document.getElementById('moves').dataset.plies || 0) >= k, { timeout, polling: 100 }, n);
// A screenshot once the board's move animation is over.
async function screenshot(page, name) {
  await new Promise((r) => setTimeout(r, 400));
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}
const text = (page, id) => page.$eval(`#${id}`, (el) => el.textContent);
const boardData = (page) => page.$eval('#board', (el) => ({ ...el.dataset }));

// Answers the page's own confirm dialog.
async function answer(page, yes) {
  await page.waitForSelector('#confirm[open]');
  await page.click(yes ? '#confirm-yes' : '#confirm-no');
  await page.waitForSelector('#confirm:not([open])');
}

async function resign(page) {
  await page.click('#resign');
  await answer(page, true);
  await page.waitForFunction(() => /resigns/.test(document.getElementById('result').textContent));
}
// The line under the board and whether the thinking is marked as not the
// shown position's.
const status = (page) => page.evaluate(() => ({
  turn: document.getElementById('turn').textContent,
  viewing: document.getElementById('viewing').hidden ? null : document.getElementById('viewing-text').textContent,
  stale: document.getElementById('thinking-panel').classList.contains('stale'),
}));
const captured = (page) => page.evaluate(() => ['clock-white', 'clock-black']
  .map((id) => document.querySelector(`#${id} .captured`).textContent));
const menu = (page) => page.$$eval('#mode, #engine, #colour, #time-control, #white-engine, #black-engine',
  (els) => els.map((el) => (el.closest('label') && el.closest('label').hidden ? '-' : el.value)).join(' '));
const points = (page) => page.$eval('#eval-graph', (el) => Number(el.dataset.points));

// Each engine as White and as Black: the person's moves leave the book
// (1. a3, or 1... h6), so the engine's answer comes with thinking.  The
// second move is dragged.
for (const engine of ['korvelan', 'braskovel']) {
  for (const colour of ['white', 'black']) {
    test(`a game against ${engine} with the person as ${colour}`, async () => {
      const page = await openPage();
      await startGame(page, { engine, colour, tc: '1+0' });
      const mine = colour === 'white' ? ['a2a3', 'h2h3'] : ['h7h6', 'a7a6'];
      let n = colour === 'white' ? 0 : 1;
      await waitPlies(page, n);
      for (const mv of mine) {
        await page.waitForSelector(`#board[data-input="${colour[0]}"]`);
        await (mv === mine[0] ? move : drag)(page, mv, colour);
        await waitPlies(page, n + 2);
        n += 2;
      }
      const engineMoves = colour === 'white' ? 2 : 3;
      assert.strictEqual(await points(page), engineMoves, 'a graph point per engine move');
      const thinking = await text(page, 'thinking');
      assert.match(thinking, engine === 'korvelan' ? /^depth \d+ {3}root move \d+ of \d+ {3}best so far/ : /PV: \S+/);
      // The person's clock runs on the page.
      const clock = colour === 'white' ? 'clock-white' : 'clock-black';
      const before = await text(page, clock);
      await page.waitForFunction((id, was) => document.getElementById(id).textContent !== was, { timeout: 10000 },
        clock, before);
      assert.match(await text(page, 'clock-white'), /^White \((you|korvelan|braskovel)\) \d:\d\d/);
      assert.strictEqual(await text(page, 'result'), '');
      await screenshot(page, `${engine}-${colour}`);
      // Take-back: braskovel removes the last two plies; korvelan says why not.
      if (engine === 'braskovel') {
        await page.click('#takeback');
        await page.waitForFunction((k) => Number(document.getElementById('moves').dataset.plies) === k, {}, n - 2);
        assert.strictEqual(await points(page), engineMoves - 1);
        assert.strictEqual(await text(page, 'thinking'), '', 'the taken-back move\'s thinking is still shown');
      } else {
        assert.ok(await page.$eval('#takeback', (el) => el.disabled));
      }
      // The reason follows the running game's engine, not the menu.
      await page.select('#engine', engine === 'korvelan' ? 'braskovel' : 'korvelan');
      assert.strictEqual(await text(page, 'takeback-reason'), engine === 'korvelan' ? 'Take back: korvelan has no take-back command' : '');
      // Resign asks first; "No" keeps the game going.
      await page.click('#resign');
      await answer(page, false);
      assert.deepStrictEqual([await text(page, 'result'), await page.$eval('#resign', (el) => el.disabled)], ['', false]);
      await resign(page);
      assert.deepStrictEqual(page.errors, []);
      await page.close();
    });
  }
}

test('a game from a near-mate ends with the result, and its PGN reads back', async () => {
  for (const engine of ['korvelan', 'braskovel']) {
    const page = await openPage();
    const fen = 'k7/8/1K6/8/8/8/8/7R w - - 0 1';
    await startGame(page, { engine, colour: 'black', fen });
    await page.waitForFunction(() => document.getElementById('result').textContent !== '', { timeout: 30000 });
    assert.strictEqual(await text(page, 'result'), '1-0  White mates');
    await screenshot(page, `${engine}-mate`);
    const dir = fs.mkdtempSync(path.join(shots, 'pgn-'));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
    await page.click('#pgn');
    // The file is named as in the games directory; Chromium gives it its
    // name once it is whole.
    const id = new URL(page.url()).searchParams.get('game');
    const file = path.join(dir, `${new Date().toISOString().slice(0, 10)}-${engine}-you-1-0-${id}.pgn`);
    for (let i = 0; i < 600 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 50));
    const board = new Chess();
    board.loadPgn(fs.readFileSync(file, 'utf8'));
    assert.deepStrictEqual(board.history(), ['Rh8#']);
    const headers = board.getHeaders();
    assert.deepStrictEqual([headers.White, headers.Black, headers.Result, headers.FEN, headers.Termination],
      [engine, 'You', '1-0', fen, 'White mates']);
    assert.match(board.getComments()[0].comment, /^#1\/\d+ \d+\.\d$/);
    // The mated king is marked.
    assert.deepStrictEqual(await boardData(page), { fen: board.fen(), lastMove: 'h1h8', check: 'a8', ply: '1', input: '' });
    assert.ok(await page.$('#board .marker-mated'));
    // The game's end sounded (the last sound's kind is on the switch).
    assert.strictEqual(await page.$eval('#sound', (el) => el.dataset.played), 'end');
    // A rematch: the same position, the person now White.
    await page.click('#rematch');
    await page.waitForSelector('#board[data-input="w"]');
    assert.match(await text(page, 'clock-white'), /^White \(you\)/);
    assert.deepStrictEqual([await text(page, 'result'), (await boardData(page)).fen], ['', fen]);
    await resign(page);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  }
});

test('the board shows the last move and a check; arrow keys and clicks step through the moves', async () => {
  const page = await openPage();
  const fen = '4k3/8/8/8/8/8/8/R3K3 w - - 0 1';
  await startGame(page, { engine: 'braskovel', colour: 'white', fen });
  await page.waitForSelector('#board[data-input="w"]');
  assert.deepStrictEqual(await boardData(page), { fen, lastMove: '', check: '', ply: '0', input: 'w' });
  await move(page, 'a1a8', 'white');
  await waitPlies(page, 2);
  await page.waitForSelector('#board[data-input="w"]');
  const sans = await page.$$eval('#moves .move', (els) => els.map((el) => el.textContent));
  const replay = new Chess(fen);
  const fens = [fen];
  const lans = [''];
  for (const san of sans) { lans.push(replay.move(san).lan); fens.push(replay.fen()); }
  assert.strictEqual(sans[0], 'Ra8+');
  assert.deepStrictEqual(await boardData(page), { fen: fens[2], lastMove: lans[2], check: '', ply: '2', input: 'w' });
  assert.ok(await page.$('#board .marker-last-move'));
  assert.strictEqual(await page.$eval('#eval-graph', (el) => el.dataset.marked), '1', 'the engine move\'s point is not marked');
  // Back one move: the check stands, no move is taken there, and no graph
  // point is marked before the engine's first move.
  await page.keyboard.press('ArrowLeft');
  assert.deepStrictEqual(await boardData(page), { fen: fens[1], lastMove: 'a1a8', check: 'e8', ply: '1', input: '' });
  assert.ok(await page.$('#board .marker-check'));
  assert.strictEqual(await page.$eval('#eval-graph', (el) => el.dataset.marked), '');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  assert.deepStrictEqual(await boardData(page), { fen, lastMove: '', check: '', ply: '0', input: '' });
  await page.keyboard.press('End');
  await page.waitForSelector('#board[data-input="w"]');
  assert.deepStrictEqual(await boardData(page), { fen: fens[2], lastMove: lans[2], check: '', ply: '2', input: 'w' });
  await page.click('#moves .move[data-ply="1"]');
  assert.strictEqual((await boardData(page)).fen, fens[1]);
  assert.ok(await page.$eval('#moves .move[data-ply="1"]', (el) => el.classList.contains('shown')));
  // While an earlier move is shown, the page says so, and the thinking is
  // marked as the game's.
  assert.deepStrictEqual(await status(page), { turn: '', viewing: 'Viewing move 1. Ra8+', stale: true });
  await page.click('#back-to-game');
  await page.waitForSelector('#board[data-input="w"]');
  assert.deepStrictEqual(await status(page), { turn: 'Your move', viewing: null, stale: false });
  assert.strictEqual((await boardData(page)).ply, '2');
  await screenshot(page, 'story');
  // The FEN shown is copied.
  await browser.defaultBrowserContext().overridePermissions(new URL(server.url).origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  await page.click('#copy-fen');
  await page.waitForFunction(() => document.getElementById('message').textContent === 'FEN copied');
  assert.strictEqual(await page.evaluate(() => navigator.clipboard.readText()), fens[2]);
  // Leaving asks first; the game is still there after the reload.
  await page.reload();
  await page.waitForSelector('#board[data-input="w"]');
  assert.strictEqual(page.leaveQuestions, 1);
  // A draw offer this early is declined, and it is too late to abort.
  await page.click('#draw');
  await page.waitForFunction(() => document.getElementById('message').textContent === 'braskovel declines the draw: not before move 31');
  assert.ok(await page.$eval('#abort', (el) => el.disabled));
  await resign(page);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// At this width the header takes two lines once the game's menus are
// filled in, so the board is re-fitted while a reload sets its position: the
// re-fit waits for the position change, and no piece is left behind.
test('a reload where the header wraps re-fits the board after its position change', async () => {
  const page = await openPage({ width: 950 });
  await startGame(page, { engine: 'braskovel', colour: 'white', fen: '4k3/8/8/8/8/8/8/R3K3 w - - 0 1' });
  await page.waitForSelector('#board[data-input="w"]');
  await page.reload();
  await page.waitForSelector('#board[data-input="w"]');
  assert.ok(await page.evaluate(() => document.getElementById('new-game').offsetTop > document.getElementById('mode').offsetTop),
    'the header is on one line');
  assert.strictEqual(await page.$$eval('#board .pieces .piece', (els) => els.length), 3);
  await resign(page);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('before a game the clocks show the menu\'s time; the menu after a reload and in a second tab is the game\'s, and New game follows the menu again', async () => {
  const page = await openPage();
  await page.select('#engine', 'braskovel');
  await page.select('#colour', 'black');
  await page.select('#time-control', '3+2');
  assert.deepStrictEqual([await text(page, 'clock-white'), await text(page, 'clock-black'), await text(page, 'takeback-reason')],
    ['White (braskovel) 3:00 ', 'Black (you) 3:00 ', '']);
  const top = async () => (await (await page.$('#board')).boundingBox()).y;
  const before = await top();
  await page.click('#new-game');
  await waitPlies(page, 1);
  assert.strictEqual(await top(), before, 'the board moved when the game came');
  const game = 'play braskovel - - black 3+2';
  assert.strictEqual(await menu(page), game);
  // The menu is changed but no game started: a reload shows the game's.
  await page.select('#engine', 'korvelan');
  await page.select('#colour', 'white');
  await page.select('#time-control', '5+0');
  await page.reload();
  await page.waitForSelector('#board[data-input="b"]');
  assert.strictEqual(await menu(page), game);
  const second = await openPage();
  await second.goto(page.url());
  await second.waitForSelector('#moves .move');
  assert.strictEqual(await menu(second), game);
  await second.close();
  // New game starts what the menu says.
  await page.select('#engine', 'korvelan');
  await page.select('#colour', 'white');
  await page.select('#time-control', '1+0');
  await page.click('#new-game');
  await answer(page, true);
  await page.waitForFunction(() => /^Black \(korvelan\) 1:00/.test(document.getElementById('clock-black').textContent));
  await page.waitForSelector('#board[data-input="w"]');
  assert.strictEqual(await menu(page), 'play korvelan - - white 1+0');
  await page.reload();
  await page.waitForSelector('#board[data-input="w"]');
  assert.strictEqual(await menu(page), 'play korvelan - - white 1+0');
  // White's clock waits for White's first move.
  const clock = await text(page, 'clock-white');
  await new Promise((r) => setTimeout(r, 1200));
  assert.strictEqual(await text(page, 'clock-white'), clock);
  assert.ok(!(await page.$eval('#clock-white', (el) => el.classList.contains('low'))));
  await resign(page);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('captured pieces are counted from the start position, and the side ahead by the board', async () => {
  const page = await openPage();
  await startGame(page, { engine: 'braskovel', colour: 'white', fen: '7k/P7/8/8/8/8/6K1/8 w - - 0 1' });
  await page.waitForSelector('#board[data-input="w"]');
  assert.deepStrictEqual(await captured(page), ['+1', '']);
  await page.click('#abort');
  await page.waitForFunction(() => document.getElementById('result').textContent !== '');
  await startGame(page, { engine: 'braskovel', colour: 'white', fen: 'k7/8/8/8/8/8/r7/R3K3 w - - 0 1' });
  await page.waitForSelector('#board[data-input="w"]');
  assert.deepStrictEqual(await captured(page), ['', '']);
  await move(page, 'a1a2', 'white');
  await waitPlies(page, 2);
  await page.waitForSelector('#board[data-input="w"]');
  assert.deepStrictEqual(await captured(page), ['♜ +5', '']);
  await page.keyboard.press('Home');
  assert.deepStrictEqual(await captured(page), ['', '']);
  await page.keyboard.press('End');
  await resign(page);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('a lost connection stops the clocks, the board and the buttons under a banner; the page reconnects and plays on', async () => {
  const page = await openPage();
  await startGame(page, { engine: 'braskovel', colour: 'white' });
  await page.waitForSelector('#board[data-input="w"]');
  await move(page, 'a2a3', 'white');
  await waitPlies(page, 2);
  await page.waitForSelector('#board[data-input="w"]');
  // A message lasts until the next move.
  await page.click('#draw');
  await page.waitForFunction(() => /declines the draw/.test(document.getElementById('message').textContent));
  const id = new URL(page.url()).searchParams.get('game');
  // Offline, the page cannot reconnect until it is back.
  await page.setOfflineMode(true);
  for (const p of server.games.get(id).pages) p.ws.terminate();
  await page.waitForSelector('#connection:not([hidden])');
  assert.match(await text(page, 'connection'), /connection to the server is lost/);
  const off = () => page.evaluate(() => [
    document.getElementById('board').dataset.input, document.getElementById('turn').textContent,
    ...['new-game', 'takeback', 'draw', 'abort', 'resign', 'pgn'].map((b) => document.getElementById(b).disabled)]);
  assert.deepStrictEqual(await off(), ['', '', true, true, true, true, true, true]);
  const clock = await text(page, 'clock-white');
  await new Promise((r) => setTimeout(r, 1100));
  assert.strictEqual(await text(page, 'clock-white'), clock, 'the clock ran without a connection');
  await screenshot(page, 'offline');
  await page.setOfflineMode(false);
  await page.waitForSelector('#connection[hidden]', { timeout: 20000 });
  await page.waitForSelector('#board[data-input="w"]');
  assert.deepStrictEqual(await off(), ['w', 'Your move', false, false, false, true, false, false]);
  await move(page, 'h2h3', 'white');
  await waitPlies(page, 3);
  assert.strictEqual(await text(page, 'message'), '');
  await waitPlies(page, 4);
  await resign(page);
  assert.deepStrictEqual(page.errors.filter((e) => !/WebSocket|ERR_INTERNET_DISCONNECTED/.test(e)), []);
  await page.close();
});

test('at a phone\'s 390 px the page has no horizontal scroll; New game asks first; a game is aborted', async () => {
  const page = await openPage({ width: 390 });
  await startGame(page, { engine: 'korvelan', colour: 'black' });
  await waitPlies(page, 1);
  await page.waitForSelector('#board[data-input="b"]');
  const size = await page.evaluate(() => ({
    scroll: document.documentElement.scrollWidth, width: window.innerWidth,
    board: document.getElementById('board').getBoundingClientRect().width,
  }));
  assert.ok(size.scroll <= size.width, `the page is ${size.scroll} px wide`);
  assert.ok(size.board > 300 && size.board <= 390, `the board is ${size.board} px wide`);
  await screenshot(page, 'phone');
  const id = new URL(page.url()).searchParams.get('game');
  await page.click('#new-game');
  await answer(page, false);
  assert.strictEqual(new URL(page.url()).searchParams.get('game'), id);
  await page.click('#abort');
  await page.waitForFunction(() => document.getElementById('result').textContent === '*  the game was aborted');
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('the board fits the window\'s width and height: clocks and buttons in view, the panels beside it', async () => {
  for (const [width, height] of [[1024, 700], [820, 760], [1400, 900]]) {
    const page = await openPage({ width, height });
    const box = await page.evaluate(() => {
      const rect = (sel) => document.querySelector(sel).getBoundingClientRect().toJSON();
      return { board: rect('#board'), resign: rect('#resign'), right: rect('.right'), scroll: document.documentElement.scrollWidth };
    });
    const where = `at ${width}x${height}`;
    assert.ok(box.resign.bottom <= height, `${where} the buttons end at ${box.resign.bottom} px`);
    // 380 px: the header's fonts differ between machines by a few pixels.
    assert.ok(box.board.width >= 380, `${where} the board is ${box.board.width} px`);
    assert.ok(box.right.left >= box.board.right && box.right.top < box.board.bottom, `${where} the panels are not beside the board`);
    assert.ok(box.scroll <= width, `${where} the page is ${box.scroll} px wide`);
    await page.close();
  }
});

test('a FEN the position file cannot hold is refused with the reason', async () => {
  const page = await openPage();
  await startGame(page, { engine: 'braskovel', colour: 'white', fen: 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1' });
  await page.waitForFunction(() => document.getElementById('message').textContent !== '');
  assert.strictEqual(await text(page, 'message'), 'position refused: the engines start only from positions with White to move');
  await page.close();
});

test('a promotion is chosen in the dialog and played as that piece', async () => {
  const page = await openPage();
  await startGame(page, { engine: 'braskovel', colour: 'white', tc: '1+0', fen: '8/4P2k/8/8/8/8/7P/4K3 w - - 0 1' });
  await page.waitForSelector('#board[data-input="w"]');
  await move(page, 'e7e8', 'white');
  await (await page.waitForSelector('[data-piece="wn"]')).click();
  await waitPlies(page, 2);
  assert.strictEqual(await page.$eval('#moves .move', (el) => el.textContent), 'e8=N');
  await page.close();
});

test('a reload in the middle of a game goes on with it: moves, clocks and thinking', async () => {
  const page = await openPage();
  await startGame(page, { engine: 'braskovel', colour: 'white', tc: '1+0' });
  await page.waitForSelector('#board[data-input="w"]');
  await move(page, 'a2a3', 'white');
  await waitPlies(page, 2);
  const id = new URL(page.url()).searchParams.get('game');
  const [moves, thinking] = [await text(page, 'moves'), await text(page, 'thinking')];
  assert.match(thinking, /PV: \S+/);
  await page.reload();
  await page.waitForSelector('#board[data-input="w"]');
  assert.strictEqual(new URL(page.url()).searchParams.get('game'), id);
  assert.deepStrictEqual([await text(page, 'moves'), await text(page, 'thinking'), await points(page)], [moves, thinking, 1]);
  assert.ok(await page.$eval('#clock-white', (el) => el.classList.contains('running')), 'the person\'s clock does not run');
  assert.notStrictEqual(await page.$eval('#clock-white .time', (el) => el.textContent), '1:00');
  await move(page, 'h2h3', 'white');
  await waitPlies(page, 4);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('a closed page\'s game ends after the grace period, and its PGN is still served', async () => {
  const page = await openPage();
  await startGame(page, { engine: 'korvelan', colour: 'white' });
  await page.waitForSelector('#board[data-input="w"]');
  const id = new URL(page.url()).searchParams.get('game');
  const entry = server.games.get(id);
  assert.ok(server.running.has(entry.game));
  await page.close();
  await entry.done;
  assert.deepStrictEqual(entry.game.ending, { result: '*', reason: 'the page went away' });
  const pgn = await (await fetch(`${server.url}game/${id}.pgn`)).text();
  assert.match(pgn, /\[Result "\*"\]/);
  assert.match(pgn, /\[Termination "the page went away"\]/);
});

test('watching two engines: both thinking, no move input, and a second page on the address sees the same game', async () => {
  const page = await openPage();
  await page.select('#mode', 'watch');
  assert.deepStrictEqual(await page.$$eval('#engine, #white-engine', (els) => els.map((el) => el.closest('label').hidden)), [true, false]);
  await page.select('#white-engine', 'korvelan');
  await page.select('#black-engine', 'braskovel');
  await page.select('#time-control', '1+0');
  await page.click('#new-game');
  // Past the book, both engines think.
  await page.waitForFunction(() => /White \(korvelan\):[^]*Black \(braskovel\):/.test(document.getElementById('thinking').textContent),
    { timeout: 60000 });
  assert.match(await text(page, 'clock-black'), /^Black \(braskovel\)/);
  const watcher = await openPage();
  await watcher.goto(page.url());
  await watcher.waitForSelector('#moves .move');
  // The watcher's menu and thinking are the game's from the start.
  assert.strictEqual(await menu(watcher), 'watch - korvelan braskovel - 1+0');
  assert.match(await text(watcher, 'thinking'), /White \(korvelan\):[^]*Black \(braskovel\):/);
  assert.strictEqual(await text(watcher, 'takeback-reason'), '');
  const plies = Number(await page.$eval('#moves', (el) => el.dataset.plies));
  await waitPlies(watcher, plies + 1);
  await waitPlies(page, plies + 1);
  for (const p of [page, watcher]) {
    assert.deepStrictEqual(await p.$$eval('#takeback, #draw, #abort, #resign', (els) => els.map((el) => el.disabled)), [true, true, true, true]);
    assert.strictEqual((await boardData(p)).input, '');
  }
  // A page in the background draws no frames: each is brought to the front
  // for its screenshot and clicks.
  await watcher.bringToFront();
  await screenshot(watcher, 'watch');
  // A new game on the first page ends the engines' game, which the watcher sees.
  await page.bringToFront();
  await page.select('#mode', 'play');
  await page.click('#new-game');
  await answer(page, true);
  // The dialog's close event, which starts the new game, waits for a frame
  // of the page: the page stays in front until its address names the new game.
  const watched = new URL(page.url()).searchParams.get('game');
  await page.waitForFunction((id) => new URLSearchParams(location.search).get('game') !== id, {}, watched);
  await watcher.bringToFront();
  await watcher.waitForFunction(() => document.getElementById('result').textContent === '*  a new game was started on its page',
    { polling: 100 });
  assert.deepStrictEqual([...page.errors, ...watcher.errors], []);
  await Promise.all([page.close(), watcher.close()]);
});

test('a page with only the address, in another browser, watches: no move input, no game buttons, and its New game is its own', async () => {
  // The games of earlier tests end first, so that the new games find slots.
  for (let i = 0; i < 100 && server.running.size > 0; i++) await new Promise((r) => setTimeout(r, 100));
  const player = await openPage();
  await startGame(player, { engine: 'braskovel', colour: 'white', tc: '5+0' });
  await player.waitForFunction(() => document.getElementById('board').dataset.input === 'w');
  const id = new URL(player.url()).searchParams.get('game');
  const context = await browser.createBrowserContext();
  const stranger = await openPage({ context });
  await stranger.goto(player.url());
  await stranger.waitForFunction(() => /White \(you\)/.test(document.getElementById('clock-white').textContent));
  assert.strictEqual((await boardData(stranger)).input, '');
  assert.deepStrictEqual(await stranger.$$eval('#takeback, #draw, #abort, #resign', (els) => els.map((el) => el.disabled)),
    [true, true, true, true]);
  // Its New game asks nothing and starts a game of its own.
  await stranger.click('#new-game');
  await stranger.waitForFunction((g) => new URLSearchParams(location.search).get('game') !== g, {}, id);
  assert.strictEqual(await stranger.$eval('#confirm', (el) => el.open), false);
  // The player's game plays on.
  await player.bringToFront();
  await move(player, 'e2e4', 'white');
  await waitPlies(player, 2);
  assert.strictEqual(server.games.get(id).game.ending, null);
  assert.deepStrictEqual([...player.errors, ...stranger.errors], []);
  await Promise.all([player.close(), stranger.close()]);
  await context.close();
});

test('the level menu: full strength and the levels below with their ratings; a game at a level names it in the clock and PGN, the menu follows it after a reload, and a watched game has a level a side', async () => {
  const table = JSON.parse(fs.readFileSync(path.join(__dirname, '..', '..', 'data', 'levels.json'), 'utf8'));
  const top = table.levels.length;
  const rating = (engine, level) => table.levels[level - 1][engine].rating;
  // The options under the scale's name.
  const labels = (engine) => [table.scale, ...table.levels.map((row) => `${row.level === top ? 'Full strength' : `Level ${row.level}`}: ${row[engine].rating}`).reverse()];
  const levelMenu = (p, id = 'level') => p.$eval(`#${id}`, (el) => ({
    value: el.value, disabled: el.disabled, labels: [...el.querySelectorAll('optgroup, option')].map((o) => o.label || o.text),
  }));
  const page = await openPage();
  assert.deepStrictEqual(await levelMenu(page), { value: String(top), disabled: false, labels: labels('korvelan') });
  await page.select('#level', '3');
  // Another engine has its own ratings; the level chosen stays.
  await page.select('#engine', 'braskovel');
  assert.deepStrictEqual(await levelMenu(page), { value: '3', disabled: false, labels: labels('braskovel') });
  assert.match(await page.$eval('#level', (el) => el.title), new RegExp(`^Level 3: ${rating('braskovel', 3)} on the ${table.scale} scale; `));
  const debian = await page.$$eval('#engine option', (os) => os.map((o) => o.value).find((v) => !['korvelan', 'braskovel'].includes(v)));
  if (debian) {
    await page.select('#engine', debian);
    assert.deepStrictEqual(await levelMenu(page), { value: '', disabled: true, labels: ['no levels', 'Full strength'] });
    await page.select('#engine', 'braskovel');
  }
  // The menu opened out as a list, with its group's line, for its screenshot.
  await page.$eval('#level', (el) => { el.size = el.options.length + 1; el.style.maxWidth = 'none'; });
  await page.screenshot({ path: path.join(shots, 'level-menu.png'), clip: { x: 0, y: 0, width: 1150, height: 260 } });
  await page.$eval('#level', (el) => { el.size = 0; el.style.maxWidth = ''; });

  const name = `braskovel (level 3, ${rating('braskovel', 3)})`;
  const clockName = async (id) => (await text(page, id)).replace(/\)[^)]*$/, ')');
  await page.select('#time-control', '3+2');
  assert.strictEqual(await clockName('clock-black'), `Black (${name})`, 'the menu\'s player before the game');
  await startGame(page, { engine: 'braskovel', colour: 'white', tc: '3+2' });
  await page.waitForFunction(() => new URLSearchParams(location.search).get('game'));
  await page.waitForSelector('#board[data-input="w"]');
  assert.strictEqual(await clockName('clock-black'), `Black (${name})`);
  await move(page, 'e2e4', 'white');
  await waitPlies(page, 2);
  // The menu shown is changed, but a reload shows the game's level.
  await page.select('#level', String(top));
  await page.reload();
  await page.waitForSelector('#board[data-input="w"]');
  assert.deepStrictEqual([await menu(page), (await levelMenu(page)).value], ['play braskovel - - white 3+2', '3']);
  await resign(page);
  const id = new URL(page.url()).searchParams.get('game');
  const played = new Chess();
  played.loadPgn(await (await fetch(`${server.url}game/${id}.pgn`)).text());
  const h = played.getHeaders();
  assert.deepStrictEqual([h.White, h.Black, h.Level], ['You', name, '3']);
  assert.match(h.LevelSeed, /^\d+$/);

  await page.select('#mode', 'watch');
  await page.select('#white-engine', 'korvelan');
  await page.select('#white-level', '1');
  await page.select('#black-engine', 'braskovel');
  await page.select('#black-level', '2');
  await page.select('#time-control', '1+0');
  await page.click('#new-game');
  await page.waitForFunction((old) => new URLSearchParams(location.search).get('game') !== old, {}, id);
  await waitPlies(page, 4);
  const names = { w: `korvelan (level 1, ${rating('korvelan', 1)})`, b: `braskovel (level 2, ${rating('braskovel', 2)})` };
  assert.strictEqual(await clockName('clock-white'), `White (${names.w})`);
  await page.select('#white-level', String(top));
  await page.reload();
  await page.waitForSelector('#moves .move');
  const shown = async () => [await menu(page), (await levelMenu(page, 'white-level')).value, (await levelMenu(page, 'black-level')).value];
  assert.deepStrictEqual(await shown(), ['watch - korvelan braskovel - 1+0', '1', '2']);
  await screenshot(page, 'watch-levels');
  const watched = new URL(page.url()).searchParams.get('game');
  const board = new Chess();
  board.loadPgn(await (await fetch(`${server.url}game/${watched}.pgn`)).text());
  const w = board.getHeaders();
  assert.deepStrictEqual([w.White, w.Black, w.WhiteLevel, w.BlackLevel], [names.w, names.b, '1', '2']);
  assert.ok(board.history().length >= 4);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});
