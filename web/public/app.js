// The page: the board, the settings, the clocks, the engine's thinking, the
// evaluation graph and the move list, all driven by the server's messages.
// The local chess.js board only offers the legal moves; the server judges.
// The moves can be stepped through (click or arrow keys); the board then
// shows that position and takes no move until it is back at the last one.
// A lost connection stops the page's clocks and its input until the page,
// reconnecting by itself, has joined its game again.
import { Chessboard, COLOR, INPUT_EVENT_TYPE, FEN } from '/vendor/cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from '/vendor/cm-chessboard/src/extensions/markers/Markers.js';
import { PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE } from '/vendor/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Chess, DEFAULT_POSITION } from '/vendor/chess.js/chess.js';

const $ = (id) => document.getElementById(id);
const board = new Chessboard($('board'), {
  position: FEN.start,
  assetsUrl: '/vendor/cm-chessboard/assets/',
  style: { animationDuration: 150 },
  extensions: [{ class: Markers }, { class: PromotionDialog }],
});
// The board's own markers: the last move's squares, a king in check, a
// mated king.
const MARK = {
  lastMove: { class: 'marker-last-move', slice: 'markerSquare' },
  check: { class: 'marker-check', slice: 'markerCircle' },
  mated: { class: 'marker-mated', slice: 'markerCircleFilled' },
};

let socket = null;
let connected = false;
let lostAt = 0; // when the connection was lost: the page's clocks stop there
let retries = 0; // reconnections tried since the last success
let retryTimer = null;
let engines = [];
let state = null; // the last state from the server
let stateAt = 0; // when it came, for the running clock
let game = null; // the game replayed: fens[k] after k plies, moves[k] the ply k + 1
let view = null; // the ply shown while stepping through; null follows the game
let flipped = false;
let graph = null;

function send(message) {
  if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
}

function say(text) { $('message').textContent = text || ''; }

function connect() {
  socket = new WebSocket(`ws://${location.host}/ws`);
  socket.onopen = () => {
    connected = true;
    retries = 0;
    showConnection();
    joinAddressGame();
  };
  socket.onmessage = (ev) => onMessage(JSON.parse(ev.data));
  socket.onclose = lost;
}

// The connection closed, or an attempt to open it failed: the page stops
// its clocks and input and tries again, waiting longer each time (at most
// 10 s).
function lost() {
  if (connected) lostAt = Date.now();
  connected = false;
  const delay = Math.min(10000, 500 * 2 ** retries);
  retries++;
  showConnection(delay);
  retryTimer = setTimeout(connect, delay);
}

// The browser back online tries at once.
window.addEventListener('online', () => {
  if (connected || socket.readyState === WebSocket.CONNECTING) return;
  clearTimeout(retryTimer);
  connect();
});

function showConnection(delay) {
  const el = $('connection');
  el.hidden = connected;
  if (!connected) el.textContent = `The connection to the server is lost: this page's clocks and board are stopped. Reconnecting${retries > 1 ? ` (attempt ${retries}, next in ${Math.round(delay / 1000)} s)` : ''}…`;
  document.body.classList.toggle('offline', !connected);
  $('new-game').disabled = !connected;
  if (!connected) setInput(null);
  if (state) showButtons(state);
  showStatus();
}

function onMessage(m) {
  switch (m.type) {
    case 'hello': engines = m.engines; fillEngines(); if (state) showMenu(state); break;
    case 'key': keepKey(m.game, m.key); break;
    case 'state':
      if (m.result && !(state && state.game === m.game && state.result)) setTimeout(showGames, 500);
      keepGameInAddress(m.game); showState(m); showThinking(m); break;
    case 'thinking': thoughts[m.colour] = m; showThinking(); break;
    case 'error': case 'busy': case 'info': say(m.message); break;
    case 'no-game': forgetAddressGame(m.message); break;
    case 'pgn': download(m.text, m.name); break;
  }
}

// The page's address names its game (?game=ID): a reload or a second tab on
// it joins the running game.  The player's key for it, which the address
// does not hold, is kept in this browser's storage: a page with the key
// plays, any other watches.
const addressGame = () => new URLSearchParams(location.search).get('game');
const KEEP_KEYS = 20;

function storedKeys() {
  try { return JSON.parse(localStorage.getItem('game-keys')) || {}; } catch (e) { return {}; }
}

function keepKey(id, key) {
  const keys = Object.entries(storedKeys()).filter(([g]) => g !== id).slice(-(KEEP_KEYS - 1));
  localStorage.setItem('game-keys', JSON.stringify(Object.fromEntries([...keys, [id, key]])));
}

function joinAddressGame() {
  const id = addressGame();
  if (id) send({ type: 'join', game: id, key: storedKeys()[id] });
}

function keepGameInAddress(id) {
  if (id && addressGame() !== id) history.replaceState(null, '', `?game=${encodeURIComponent(id)}`);
}

// The server has no game of the address's id (it ended with the server).
function forgetAddressGame(text) {
  say(text);
  history.replaceState(null, '', location.pathname);
}

function fillEngines() {
  for (const id of ['engine', 'white-engine', 'black-engine']) $(id).replaceChildren(...engines.map((e) => new Option(e.name, e.id)));
  if (engines.length > 1) $('black-engine').value = engines[1].id;
  engineChanged();
}

// Each engine menu's level menu: full strength and the levels below it,
// each with its rating, under the scale the ratings are measured on.
const LEVEL_MENUS = [['engine', 'level'], ['white-engine', 'white-level'], ['black-engine', 'black-level']];

// Fills a level menu for the engine chosen, keeping the level chosen
// (level, or the menu's own, kept through an engine without levels) where
// the engine has it; an engine without levels shows full strength alone,
// and the menu is off.  An option's title says how its rating was measured.
function fillLevels(menu, engine, level = Number($(menu).value || $(menu).dataset.kept)) {
  const e = engines.find((x) => x.id === engine);
  const levels = (e && e.levels) || [];
  const top = levels.length;
  const label = (l) => `${l.level === top ? 'Full strength' : `Level ${l.level}`}: ${l.rating}`;
  const detail = (l) => `${label(l)} on the ${e.scale} scale; `
    + (l.games ? `${l.low}–${l.high} from ${l.games} games at ${l.control}` : 'not yet calibrated: the level\'s target');
  const group = document.createElement('optgroup');
  group.label = top ? e.scale : 'no levels';
  group.append(...[...levels].reverse().map((l) => Object.assign(new Option(label(l), l.level), { title: detail(l) })));
  if (!top) group.append(new Option('Full strength', ''));
  $(menu).replaceChildren(group);
  $(menu).disabled = !top;
  $(menu).value = levels.some((l) => l.level === level) ? level : top || '';
  if (top) $(menu).dataset.kept = $(menu).value;
  showLevelTitle(menu);
}

// A level menu's title: its choice in full, with the scale.
function showLevelTitle(menu) {
  const chosen = $(menu).selectedOptions[0];
  $(menu).title = chosen ? chosen.title : '';
}

// A level menu's choice for a message: a level number, null for an engine
// without levels.
function chosenLevel(menu) {
  return $(menu).value ? Number($(menu).value) : null;
}

// A state's level of a side as its menu's value: a level below full
// strength, or the engine's top level.
function levelShown(s, colour) {
  const e = engines.find((x) => x.id === s.engines[colour]);
  return s.levels[colour] || (e && e.levels ? e.levels.length : null);
}

// Play an engine, or watch two engines play: the menu shows the settings
// of the mode chosen.
const watching = () => $('mode').value === 'watch';
function modeChanged() {
  for (const el of document.querySelectorAll('.play-only')) el.hidden = watching();
  for (const el of document.querySelectorAll('.watch-only')) el.hidden = !watching();
}

function selectedEngine() {
  return engines.find((e) => e.id === $('engine').value);
}

const running = () => Boolean(state && state.running);

function engineChanged() {
  for (const [engine, level] of LEVEL_MENUS) fillLevels(level, $(engine).value);
  const e = selectedEngine();
  $('fen').disabled = !(e && e.positionFile);
  $('fen').title = $('fen').disabled ? `${e.name} starts from the initial position` : '';
  showTakebackReason();
}

// Why take-back is not offered, on the player's page of a running game
// against an engine only.
function showTakebackReason() {
  const reason = running() && state.human && state.owner ? state.takebackReason : '';
  $('takeback-reason').textContent = reason ? `Take back: ${reason}` : '';
}

// The menu shows the settings of the game shown: after a reload, in a
// second tab and for a page that watches; New game starts from it.
function showMenu(s) {
  $('mode').value = s.human ? 'play' : 'watch';
  if (s.human) {
    $('engine').value = s.engine;
    $('colour').value = s.human === 'w' ? 'white' : 'black';
    $('fen').value = s.startFen === DEFAULT_POSITION ? '' : s.startFen;
  } else {
    $('white-engine').value = s.engines.w;
    $('black-engine').value = s.engines.b;
  }
  const preset = [...$('time-control').options].some((o) => o.value === s.tc);
  $('time-control').value = preset ? s.tc : 'custom';
  $('custom-tc').value = preset ? '' : s.tc;
  $('custom-tc').hidden = preset;
  modeChanged();
  engineChanged();
  if (s.human) fillLevels('level', s.engine, levelShown(s, s.human === 'w' ? 'b' : 'w'));
  else for (const c of ['w', 'b']) fillLevels(`${c === 'w' ? 'white' : 'black'}-level`, s.engines[c], levelShown(s, c));
}

function chosenTimeControl() {
  return $('time-control').value === 'custom' ? $('custom-tc').value : $('time-control').value;
}

function startGame(message) {
  say('');
  $('result').textContent = '';
  send(message);
}

function newGame() {
  const tc = chosenTimeControl();
  if (watching()) {
    return startGame({
      type: 'watch', white: $('white-engine').value, black: $('black-engine').value, tc,
      whiteLevel: chosenLevel('white-level'), blackLevel: chosenLevel('black-level'),
    });
  }
  return startGame({
    type: 'new', engine: $('engine').value, colour: $('colour').value, tc, fen: $('fen').disabled ? '' : $('fen').value,
    level: chosenLevel('level'),
  });
}

// The same engines at the same levels, time control and start position,
// colours swapped.
function rematch() {
  if (!state.human) {
    [$('white-engine').value, $('black-engine').value] = [state.engines.b, state.engines.w];
    return startGame({
      type: 'watch', white: state.engines.b, black: state.engines.w, tc: state.tc,
      whiteLevel: levelShown(state, 'b'), blackLevel: levelShown(state, 'w'),
    });
  }
  const colour = state.human === 'w' ? 'black' : 'white';
  $('colour').value = colour;
  return startGame({
    type: 'new', engine: state.engine, colour, tc: state.tc, fen: state.startFen === DEFAULT_POSITION ? '' : state.startFen,
    level: levelShown(state, state.human === 'w' ? 'b' : 'w'),
  });
}

// An in-page question: runs action when the person says yes.
function confirmFirst(question, action) {
  const dialog = $('confirm');
  $('confirm-text').textContent = question;
  dialog.onclose = () => { if (dialog.returnValue === 'yes') action(); };
  dialog.returnValue = '';
  dialog.showModal();
}

function replay(s) {
  const chess = new Chess(s.startFen);
  const g = { fens: [chess.fen()], moves: [] };
  for (const san of s.moves) {
    g.moves.push(chess.move(san));
    g.fens.push(chess.fen());
  }
  return g;
}

function showState(s) {
  const fresh = !state || state.game !== s.game || state.startFen !== s.startFen;
  const moved = !state || fresh || s.moves.length !== state.moves.length;
  const previous = game;
  state = s;
  stateAt = Date.now();
  game = replay(s);
  if (moved) view = null;
  // A message is about the position it came in: the next move clears it.
  if (moved && !fresh) say('');
  if (fresh) showMenu(s);
  if (!fresh && previous && s.moves.length > previous.moves.length) playSound(soundOf(game, s));
  turnBoard();
  showMoves(s);
  showGraph(s.evals);
  showPosition(!fresh);
  $('result').textContent = s.result ? `${s.result}  ${s.reason}` : '';
  showButtons(s);
  showTakebackReason();
  showClocks();
}

// The game's buttons: its player's only, and all off while the connection
// is lost.
function showButtons(s) {
  const on = connected;
  const playing = Boolean(on && s.running && s.human && s.owner);
  $('takeback').disabled = !(on && s.takeback && s.owner);
  $('resign').disabled = !playing;
  $('draw').disabled = !playing;
  $('abort').disabled = !playing || s.moves.length >= 2;
  $('rematch').disabled = !(on && s.result);
  $('pgn').disabled = !on;
  $('copy-pgn').disabled = !on;
}

const shownPly = () => (view === null ? game.moves.length : view);
const myTurn = () => Boolean(connected && state && state.human && state.owner && state.running === state.human);

// A ply's move number and whether White made it (k counts from 1), from the
// start position's number and side to move.
function moveNumberOf(k) {
  const start = new Chess(state.startFen);
  const j = k - 1 + (start.turn() === 'b' ? 1 : 0);
  return { number: start.moveNumber() + Math.floor(j / 2), white: j % 2 === 0 };
}

// The line under the board: "Your move" (or that this page only watches),
// or the move shown while stepping back, with the way back to the game.
function showStatus() {
  const back = Boolean(game) && view !== null;
  $('viewing').hidden = !back;
  if (back) {
    const { number, white } = view > 0 ? moveNumberOf(view) : {};
    $('viewing-text').textContent = view > 0
      ? `Viewing move ${number}${white ? '.' : '…'} ${game.moves[view - 1].san}`
      : 'Viewing the start position';
  }
  const mine = !back && myTurn() && !state.result;
  const onlooker = !back && Boolean(state && state.running && !state.owner);
  $('turn').textContent = mine ? 'Your move' : onlooker ? 'Watching: this page cannot move here' : '';
  $('turn').classList.toggle('mine', mine);
  $('thinking-panel').classList.toggle('stale', back);
  $('thinking-note').textContent = back ? '(in the game\'s position, not the one shown)' : '';
}

// The board at the shown ply, with its highlights; the person's move input
// only at the game's last position on the person's turn.
function showPosition(animated) {
  const ply = shownPly();
  const fen = game.fens[ply];
  const last = ply > 0 ? game.moves[ply - 1] : null;
  const probe = new Chess(fen);
  const king = probe.inCheck() ? kingSquare(probe, probe.turn()) : '';
  const el = $('board');
  Object.assign(el.dataset, { fen, lastMove: last ? last.lan : '', check: king, ply: String(ply) });
  for (const type of [...Object.values(MARK), MARKER_TYPE.dot]) board.removeMarkers(type);
  if (last) { board.addMarker(MARK.lastMove, last.from); board.addMarker(MARK.lastMove, last.to); }
  if (king) board.addMarker(probe.isCheckmate() ? MARK.mated : MARK.check, king);
  setInput(null);
  const s = state;
  board.setPosition(fen, animated).then(() => {
    if (state === s && view === null && myTurn()) setInput(s.human === 'w' ? COLOR.white : COLOR.black);
  });
  for (const cell of $('moves').querySelectorAll('[data-ply]')) cell.classList.toggle('shown', Number(cell.dataset.ply) === ply);
  keepMoveInView(ply);
  showCaptured(ply, probe);
  markGraphPoint(ply);
  showStatus();
}

function kingSquare(chess, colour) {
  for (const row of chess.board()) for (const p of row) if (p && p.type === 'k' && p.color === colour) return p.square;
  return '';
}

// The board is shown from the person's side unless flipped; the engine's
// clock stands above it.  Turns wait for one another: the board takes one
// at a time.
let turning = Promise.resolve();
function turnBoard() {
  const bottom = (!state || state.human !== 'b') !== flipped ? 'w' : 'b';
  $('board').before($(bottom === 'w' ? 'clock-black' : 'clock-white'));
  $('board').after($(bottom === 'w' ? 'clock-white' : 'clock-black'));
  turning = turning.then(() => {
    const wanted = bottom === 'w' ? COLOR.white : COLOR.black;
    if (board.getOrientation() !== wanted) return board.setOrientation(wanted);
    return null;
  });
}

// The move table in SAN: a row a move number, White's move and Black's,
// numbered from the start position; each move shows its position when
// clicked.
function showMoves(s) {
  const rows = [];
  s.moves.forEach((san, i) => {
    const { number, white } = moveNumberOf(i + 1);
    if (white || i === 0) {
      const row = document.createElement('tr');
      row.append(Object.assign(document.createElement('th'), { textContent: `${number}.` }));
      if (!white) row.append(Object.assign(document.createElement('td'), { textContent: '…' }));
      rows.push(row);
    }
    const cell = Object.assign(document.createElement('td'), { textContent: san, className: 'move' });
    cell.dataset.ply = String(i + 1);
    rows[rows.length - 1].append(cell);
  });
  $('moves').tBodies[0].replaceChildren(...rows);
  $('moves').dataset.plies = String(s.moves.length);
}

// The table scrolls to the move shown (the last one while following the
// game), within itself: the page does not move.
function keepMoveInView(ply) {
  const box = $('move-list');
  const cell = $('moves').querySelector(`[data-ply="${ply}"]`);
  if (!cell || view === null) { box.scrollTop = box.scrollHeight; return; }
  const b = box.getBoundingClientRect();
  const r = cell.getBoundingClientRect();
  if (r.top < b.top) box.scrollTop -= b.top - r.top;
  else if (r.bottom > b.bottom) box.scrollTop += r.bottom - b.bottom;
}

function step(ply) {
  if (!game) return;
  const k = Math.max(0, Math.min(game.moves.length, ply));
  view = k === game.moves.length ? null : k;
  showPosition(false);
}

function onKey(ev) {
  if (!game || ev.target.closest('input, select, textarea') || $('confirm').open) return;
  const keys = { ArrowLeft: shownPly() - 1, ArrowRight: shownPly() + 1, Home: 0, End: game.moves.length };
  if (!(ev.key in keys)) return;
  ev.preventDefault();
  step(keys[ev.key]);
}

// The pieces each side has taken in the game's moves up to the ply shown
// (so from the start position, whatever it holds), and the material
// balance of the board shown beside the side ahead.
const VALUES = { q: 9, r: 5, b: 3, n: 3, p: 1, k: 0 };
const GLYPHS = { w: { q: '♕', r: '♖', b: '♗', n: '♘', p: '♙' }, b: { q: '♛', r: '♜', b: '♝', n: '♞', p: '♟' } };
function showCaptured(ply, chess) {
  const taken = { w: [], b: [] }; // by the side that took them
  for (const m of game.moves.slice(0, ply)) if (m.captured) taken[m.color].push(m.captured);
  let balance = 0;
  for (const row of chess.board()) for (const p of row) if (p) balance += (p.color === 'w' ? 1 : -1) * VALUES[p.type];
  for (const [c, other, el] of [['w', 'b', 'clock-white'], ['b', 'w', 'clock-black']]) {
    const glyphs = taken[c].sort((x, y) => VALUES[y] - VALUES[x]).map((type) => GLYPHS[other][type]).join('');
    const ahead = c === 'w' ? balance : -balance;
    $(el).querySelector('.captured').textContent = [glyphs, ahead > 0 ? `+${ahead}` : ''].filter(Boolean).join(' ');
  }
}

function formatClock(ms) {
  const t = Math.max(0, ms);
  const minutes = Math.floor(t / 60000);
  const seconds = Math.floor(t / 1000) % 60;
  const tenths = t < 10000 ? `.${Math.floor(t / 100) % 10}` : '';
  return `${minutes}:${String(seconds).padStart(2, '0')}${tenths}`;
}

// The clocks of the game, running on the page for the side whose clock runs
// on the server (none before a person's first move) until the connection
// is lost; before a game, those the menu would start.
function showClocks() {
  const clocks = state ? state.clocks : menuClocks();
  const elapsed = state ? (connected ? Date.now() : lostAt) - stateAt : 0;
  const ticking = state && (state.ticking !== undefined ? state.ticking : state.running);
  for (const c of ['w', 'b']) {
    const el = $(c === 'w' ? 'clock-white' : 'clock-black');
    const ms = clocks[c] - (ticking === c ? Math.max(0, elapsed) : 0);
    el.querySelector('.name').textContent = `${c === 'w' ? 'White' : 'Black'} (${state ? state.players[c] : menuPlayer(c)})`;
    el.querySelector('.time').textContent = formatClock(ms);
    el.classList.toggle('running', Boolean(state && state.running === c));
    el.classList.toggle('mine', Boolean(state && state.running === c && state.human === c));
    el.classList.toggle('low', ms < 10000);
  }
}

// The time the menu's time control gives each side (its base), or 0.
function menuClocks() {
  const m = /^\s*(?:\d+\/)?(\d+(?:\.\d+)?)(?:\+\d+(?:\.\d+)?)?\s*$/.exec(chosenTimeControl());
  const ms = m ? Number(m[1]) * 60000 : 0;
  return { w: ms, b: ms };
}

// A player the menu would start, named as the server names it.
function menuPlayer(c) {
  const name = ([engineMenu, levelMenu]) => {
    const e = engines.find((x) => x.id === $(engineMenu).value);
    const l = e && e.levels && e.levels.find((x) => x.level === chosenLevel(levelMenu) && x.level < e.levels.length);
    return !e ? '' : l ? `${e.name} (level ${l.level}, ${l.rating})` : e.name;
  };
  if (watching()) return name(LEVEL_MENUS[c === 'w' ? 1 : 2]);
  return $('colour').value[0] === c ? 'you' : name(LEVEL_MENUS[0]);
}

// The engine's thinking; in a game between engines, each one's last, by
// colour.  A state carries both, for a page that joins.
let thoughts = {};
function showThinking(s) {
  if (s) thoughts = { ...(s.thoughts || (s.thinking ? { [s.thinking.colour]: s.thinking } : {})) };
  const watched = state && !state.human;
  $('thinking').textContent = ['w', 'b'].filter((c) => thoughts[c])
    .map((c) => (watched ? `${c === 'w' ? 'White' : 'Black'} (${state.players[c]}):\n` : '') + thinkingText(thoughts[c])).join('\n');
}

function thinkingText(t) {
  const score = t.scoreText || '—';
  const lines = [];
  if (t.depth === 0) {
    lines.push('book move');
  } else if (t.count !== undefined) {
    lines.push(`depth ${t.depth}   root move ${t.index} of ${t.count}   best so far ${score}`);
  } else {
    const time = ((t.centis ? t.centis * 10 : t.elapsedMs) / 1000).toFixed(2);
    lines.push(`depth ${t.depth}   score ${score}   time ${time} s   nodes ${t.nodes}`);
    lines.push(`PV: ${t.pv.join(' ')}`);
  }
  return lines.join('\n');
}

// One point per engine move: its score in pawns from White's side, held by
// the server to +-10 with mates at the edge, so that a mate does not flatten
// the rest; book and forced moves have none and leave a gap.  A second
// series marks the point of the move shown.
function showGraph(evals) {
  const el = $('eval-graph');
  el.dataset.points = String(evals.length);
  const data = [evals.map((e, i) => i + 1), evals.map((e) => e.pawns), evals.map(() => null)];
  if (!graph) {
    graph = new uPlot({
      width: graphWidth(), height: 170,
      scales: { x: { time: false }, y: { range: (u, lo, hi) => [Math.min(-1, lo ?? -1), Math.max(1, hi ?? 1)] } },
      axes: [{ label: 'engine move', incrs: [1, 2, 5, 10, 20, 50, 100] }, {}],
      series: [{},
        { label: 'score', stroke: '#2a6', width: 2, spanGaps: false, points: { show: true, size: 7, fill: '#2a6' } },
        { label: 'shown', stroke: 'transparent', points: { show: true, size: 12, fill: '#d33', stroke: '#d33' } }],
      legend: { show: false },
      cursor: { show: false },
    }, data, el);
  } else {
    graph.setData(data);
  }
}

// The graph's point of the engine move at or just before the shown ply.
function markGraphPoint(ply) {
  const evals = state.evals;
  const i = evals.findLastIndex((e) => e.ply <= ply);
  const marked = evals.map((e, k) => (k === i ? e.pawns : null));
  graph.setData([graph.data[0], graph.data[1], marked]);
  $('eval-graph').dataset.marked = i >= 0 && evals[i].pawns !== null ? String(i + 1) : '';
}

// The board takes the width and the height the window leaves, so that both
// clocks and the buttons under it stay in view; beside it, where the window
// is wide enough, the thinking, the moves and the graph take at least
// SIDE_MIN px.  A phone's narrow window gives the board its whole width.
// What stands around the board (clocks, buttons) may wrap as the board
// narrows: the size is tried from the largest down until it fits.
const BOARD_MAX = 620;
const BOARD_MIN = 240;
const SIDE_MIN = 300;
function fitBoard() {
  const left = document.querySelector('.left');
  const main = document.querySelector('main');
  const style = getComputedStyle(main);
  const px = (name) => parseFloat(style[name]) || 0;
  const inner = main.clientWidth - px('paddingLeft') - px('paddingRight');
  const beside = inner - px('columnGap') - SIDE_MIN;
  const tall = window.innerHeight - document.querySelector('header').offsetHeight - px('paddingTop') - px('paddingBottom');
  let size = Math.min(inner, BOARD_MAX, beside >= 360 ? beside : inner);
  for (let i = 0; i < 4; i++) {
    left.style.width = `${Math.floor(size)}px`;
    const around = left.offsetHeight - $('board').offsetHeight;
    if (size + around <= tall + 1 || size <= BOARD_MIN) break;
    size = Math.min(inner, Math.max(BOARD_MIN, tall - around));
  }
}

const graphWidth = () => Math.max(240, Math.min(540, $('eval-graph').clientWidth || 540));

// Move input for the person's colour, or none; the board's data-input
// tells scripts whose input it takes.
let inputColour = null;
$('board').dataset.input = '';
function setInput(colour) {
  if (inputColour === colour) return;
  if (inputColour) board.disableMoveInput();
  if (colour) board.enableMoveInput(onInput, colour);
  inputColour = colour;
  $('board').dataset.input = colour || '';
}

function onInput(event) {
  const chess = new Chess(state.fen);
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted: {
      const targets = chess.moves({ square: event.squareFrom, verbose: true });
      for (const m of targets) board.addMarker(MARKER_TYPE.dot, m.to);
      return targets.length > 0;
    }
    case INPUT_EVENT_TYPE.validateMoveInput: {
      const m = chess.moves({ square: event.squareFrom, verbose: true }).find((x) => x.to === event.squareTo);
      if (!m) return false;
      if (m.promotion) {
        board.showPromotionDialog(event.squareTo, chess.turn() === 'w' ? COLOR.white : COLOR.black, (r) => {
          if (r.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) send({ type: 'move', move: m.from + m.to + r.piece[1] });
          else showState(state);
        });
      } else {
        send({ type: 'move', move: m.from + m.to });
      }
      setInput(null);
      return true;
    }
    case INPUT_EVENT_TYPE.moveInputCanceled:
    case INPUT_EVENT_TYPE.moveInputFinished:
      board.removeMarkers(MARKER_TYPE.dot);
      return true;
  }
  return true;
}

// Sounds: short tones made on the spot, one kind for a move, a capture, a
// check and the game's end; the switch is kept in the browser.
let audio = null;
let soundOn = localStorage.getItem('sound') !== 'off';
const TONES = {
  move: [[520, 0, 0.07]],
  capture: [[330, 0, 0.06], [250, 0.05, 0.09]],
  check: [[660, 0, 0.08], [880, 0.09, 0.1]],
  end: [[523, 0, 0.15], [659, 0.12, 0.15], [784, 0.24, 0.3]],
};

function soundOf(g, s) {
  if (s.result) return 'end';
  const last = g.moves[g.moves.length - 1];
  if (last.san.includes('+')) return 'check';
  return last.captured ? 'capture' : 'move';
}

// The switch's data-played tells scripts the kind of the last sound.
function playSound(kind) {
  $('sound').dataset.played = kind;
  if (!soundOn) return;
  audio = audio || new AudioContext();
  const t0 = audio.currentTime;
  for (const [freq, at, length] of TONES[kind]) {
    const osc = audio.createOscillator();
    const gain = audio.createGain();
    osc.frequency.value = freq;
    gain.gain.setValueAtTime(0.15, t0 + at);
    gain.gain.exponentialRampToValueAtTime(0.001, t0 + at + length);
    osc.connect(gain).connect(audio.destination);
    osc.start(t0 + at);
    osc.stop(t0 + at + length);
  }
}

function showSoundSwitch() {
  $('sound').textContent = soundOn ? 'Sound: on' : 'Sound: off';
  $('sound').setAttribute('aria-pressed', String(soundOn));
}

async function copy(text, what) {
  try {
    await navigator.clipboard.writeText(text);
    say(`${what} copied`);
  } catch (e) {
    say(`${what} could not be copied: ${text}`);
  }
}

async function copyPgn() {
  const res = await fetch(`/game/${encodeURIComponent(state.game)}.pgn`);
  if (!res.ok) return say(`PGN not available: ${(await res.text()).trim()}`);
  return copy(await res.text(), 'PGN');
}

// The recent games the server keeps, newest first, each a link to its PGN.
async function showGames() {
  let list = [];
  try { list = await (await fetch('/games')).json(); } catch (e) { return; }
  $('games').replaceChildren(...list.map(({ id, name }) => {
    const a = Object.assign(document.createElement('a'), { href: `/game/${encodeURIComponent(id)}.pgn`, textContent: name });
    return Object.assign(document.createElement('li'), { id: `game-${id}` }).appendChild(a).parentNode;
  }));
}

// The PGN saved under the server's name for the game: its date, players,
// result and id, as in the games directory.
function download(text, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
  a.download = name || 'game.pgn';
  document.body.append(a);
  a.click();
  a.remove();
}

for (const id of ['engine', 'white-engine', 'black-engine']) $(id).addEventListener('change', engineChanged);
for (const [, id] of LEVEL_MENUS) $(id).addEventListener('change', () => showLevelTitle(id));
// Before a game the clocks show what the menu would start.
for (const kind of ['change', 'input']) document.querySelector('header').addEventListener(kind, showClocks);
$('mode').addEventListener('change', modeChanged);
$('time-control').addEventListener('change', () => { $('custom-tc').hidden = $('time-control').value !== 'custom'; });
// New game ends the running game only on its player's page.
$('new-game').addEventListener('click', () => (running() && state.owner
  ? confirmFirst('End the running game and start a new one?', newGame) : newGame()));
$('resign').addEventListener('click', () => confirmFirst('Resign this game?', () => send({ type: 'resign' })));
$('draw').addEventListener('click', () => send({ type: 'draw' }));
$('abort').addEventListener('click', () => send({ type: 'abort' }));
$('rematch').addEventListener('click', rematch);
$('takeback').addEventListener('click', () => send({ type: 'takeback' }));
$('pgn').addEventListener('click', () => send({ type: 'pgn' }));
$('copy-fen').addEventListener('click', () => copy(game ? game.fens[shownPly()] : FEN.start, 'FEN'));
$('copy-pgn').addEventListener('click', copyPgn);
$('flip').addEventListener('click', () => { flipped = !flipped; turnBoard(); });
$('sound').addEventListener('click', () => { soundOn = !soundOn; localStorage.setItem('sound', soundOn ? 'on' : 'off'); showSoundSwitch(); });
$('back-to-game').addEventListener('click', () => step(game.moves.length));
$('moves').addEventListener('click', (ev) => { const ply = ev.target.dataset.ply; if (ply) step(Number(ply)); });
document.addEventListener('keydown', onKey);
// Leaving the page with a game of yours running asks first (a reload or the
// address in another tab finds the game again within the grace period).
window.addEventListener('beforeunload', (ev) => {
  if (running() && state.human && state.owner) ev.preventDefault();
});
new ResizeObserver(() => { if (graph) graph.setSize({ width: graphWidth(), height: 170 }); }).observe($('eval-graph'));
window.addEventListener('resize', fitBoard);
new ResizeObserver(fitBoard).observe(document.querySelector('header'));
showSoundSwitch();
showGames();
setInterval(showClocks, 100);
connect();
