// The page: the board, the settings, the clocks, the engine's thinking, the
// evaluation graph and the move list, all driven by the server's messages.
// The local chess.js board only offers the legal moves; the server judges.
// The moves can be stepped through (click or arrow keys); the board then
// shows that position and takes no move until it is back at the last one.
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
  socket.onopen = joinAddressGame;
  socket.onmessage = (ev) => onMessage(JSON.parse(ev.data));
  socket.onclose = () => say('The connection to the server is closed; reload the page.');
}

function onMessage(m) {
  switch (m.type) {
    case 'hello': engines = m.engines; fillEngines(); break;
    case 'key': keepKey(m.game, m.key); break;
    case 'state':
      if (m.result && !(state && state.game === m.game && state.result)) setTimeout(showGames, 500);
      keepGameInAddress(m.game); showState(m); showThinking(m.thinking); break;
    case 'thinking': showThinking(m); break;
    case 'error': case 'busy': case 'info': say(m.message); break;
    case 'no-game': forgetAddressGame(m.message); break;
    case 'pgn': download(m.text); break;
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
  const e = selectedEngine();
  $('fen').disabled = !(e && e.positionFile);
  $('fen').title = $('fen').disabled ? `${e.name} starts from the initial position` : '';
  showTakebackReason();
}

// Why take-back is not offered: for the running game's engine, else for the
// engine in the menu.
function showTakebackReason() {
  const reason = running() ? state.takebackReason : selectedEngine()?.takebackReason;
  $('takeback-reason').textContent = reason ? `Take back: ${reason}` : '';
}

// A page that joins a game between engines shows its engines in the menu.
function showWatchMenu(s) {
  $('mode').value = 'watch';
  $('white-engine').value = s.engines.w;
  $('black-engine').value = s.engines.b;
  modeChanged();
}

function startGame(message) {
  say('');
  $('result').textContent = '';
  send(message);
}

function newGame() {
  const tcChoice = $('time-control').value;
  const tc = tcChoice === 'custom' ? $('custom-tc').value : tcChoice;
  if (watching()) return startGame({ type: 'watch', white: $('white-engine').value, black: $('black-engine').value, tc });
  return startGame({
    type: 'new', engine: $('engine').value, colour: $('colour').value, tc, fen: $('fen').disabled ? '' : $('fen').value,
  });
}

// The same engines, time control and start position, colours swapped.
function rematch() {
  if (!state.human) {
    [$('white-engine').value, $('black-engine').value] = [state.engines.b, state.engines.w];
    return startGame({ type: 'watch', white: state.engines.b, black: state.engines.w, tc: state.tc });
  }
  const colour = state.human === 'w' ? 'black' : 'white';
  $('colour').value = colour;
  return startGame({ type: 'new', engine: state.engine, colour, tc: state.tc, fen: state.startFen === DEFAULT_POSITION ? '' : state.startFen });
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
  if (fresh && !s.human) showWatchMenu(s);
  if (!fresh && previous && s.moves.length > previous.moves.length) playSound(soundOf(game, s));
  turnBoard();
  showMoves(s);
  showGraph(s.evals);
  showPosition(!fresh);
  $('result').textContent = s.result ? `${s.result}  ${s.reason}` : '';
  $('takeback').disabled = !s.takeback || !s.owner;
  const playing = Boolean(s.running && s.human && s.owner);
  $('resign').disabled = !playing;
  $('draw').disabled = !playing;
  $('abort').disabled = !playing || s.moves.length >= 2;
  $('rematch').disabled = !s.result;
  $('pgn').disabled = false;
  $('copy-pgn').disabled = false;
  showTakebackReason();
  showClocks();
}

const shownPly = () => (view === null ? game.moves.length : view);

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
    if (state === s && view === null && s.human && s.owner && s.running === s.human) setInput(s.human === 'w' ? COLOR.white : COLOR.black);
  });
  for (const span of $('moves').querySelectorAll('[data-ply]')) span.classList.toggle('shown', Number(span.dataset.ply) === ply);
  showCaptured(probe);
  markGraphPoint(ply);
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

// The move list in SAN, numbered from the start position's move number;
// each move shows its position when clicked.
function showMoves(s) {
  const start = new Chess(s.startFen);
  let number = start.moveNumber();
  const items = [];
  let li = null;
  let white = start.turn() === 'w';
  s.moves.forEach((san, i) => {
    if (white || !li) {
      li = document.createElement('li');
      li.value = number;
      items.push(li);
      if (!white) li.append(Object.assign(document.createElement('span'), { textContent: '…' }));
    }
    const span = Object.assign(document.createElement('span'), { textContent: san, className: 'move' });
    span.dataset.ply = String(i + 1);
    li.append(span);
    if (!white) number++;
    white = !white;
    if (white) li = null;
  });
  $('moves').replaceChildren(...items);
  $('moves').dataset.plies = String(s.moves.length);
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

// Pieces each side has taken, counted against a full set, and the material
// balance shown beside the side ahead.
const PIECES = [['q', 1, 9], ['r', 2, 5], ['b', 2, 3], ['n', 2, 3], ['p', 8, 1]];
const GLYPHS = { w: { q: '♕', r: '♖', b: '♗', n: '♘', p: '♙' }, b: { q: '♛', r: '♜', b: '♝', n: '♞', p: '♟' } };
function showCaptured(chess) {
  const count = { w: {}, b: {} };
  for (const row of chess.board()) for (const p of row) if (p) count[p.color][p.type] = (count[p.color][p.type] || 0) + 1;
  const material = (c) => PIECES.reduce((sum, [type, , value]) => sum + value * (count[c][type] || 0), 0);
  const balance = material('w') - material('b');
  for (const [c, other, el] of [['w', 'b', 'clock-white'], ['b', 'w', 'clock-black']]) {
    const taken = PIECES.map(([type, full]) => GLYPHS[other][type].repeat(Math.max(0, full - (count[other][type] || 0)))).join('');
    const ahead = c === 'w' ? balance : -balance;
    $(el).querySelector('.captured').textContent = taken + (ahead > 0 ? ` +${ahead}` : '');
  }
}

function formatClock(ms) {
  const t = Math.max(0, ms);
  const minutes = Math.floor(t / 60000);
  const seconds = Math.floor(t / 1000) % 60;
  const tenths = t < 10000 ? `.${Math.floor(t / 100) % 10}` : '';
  return `${minutes}:${String(seconds).padStart(2, '0')}${tenths}`;
}

function showClocks() {
  if (!state) return;
  for (const c of ['w', 'b']) {
    const el = $(c === 'w' ? 'clock-white' : 'clock-black');
    const ms = state.clocks[c] - (state.running === c ? Date.now() - stateAt : 0);
    el.querySelector('.name').textContent = `${c === 'w' ? 'White' : 'Black'} (${state.players[c]})`;
    el.querySelector('.time').textContent = formatClock(ms);
    el.classList.toggle('running', state.running === c);
    el.classList.toggle('low', ms < 10000);
  }
}

// The engine's thinking; in a game between engines, each one's last, by
// colour.
let thoughts = {};
function showThinking(t) {
  if (!t) thoughts = {};
  else thoughts[t.colour] = thinkingText(t);
  const watched = state && !state.human;
  $('thinking').textContent = ['w', 'b'].filter((c) => thoughts[c])
    .map((c) => (watched ? `${c === 'w' ? 'White' : 'Black'} (${state.players[c]}):\n${thoughts[c]}` : thoughts[c])).join('\n');
}

function thinkingText(t) {
  const score = t.scoreText || '—';
  const lines = [];
  if (t.count !== undefined) {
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

function download(text) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
  a.download = `${state ? state.engine : 'game'}.pgn`;
  document.body.append(a);
  a.click();
  a.remove();
}

$('engine').addEventListener('change', engineChanged);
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
$('moves').addEventListener('click', (ev) => { const ply = ev.target.dataset.ply; if (ply) step(Number(ply)); });
document.addEventListener('keydown', onKey);
// Leaving the page with a game of yours running asks first (a reload or the
// address in another tab finds the game again within the grace period).
window.addEventListener('beforeunload', (ev) => {
  if (running() && state.human && state.owner) ev.preventDefault();
});
new ResizeObserver(() => { if (graph) graph.setSize({ width: graphWidth(), height: 170 }); }).observe($('eval-graph'));
showSoundSwitch();
showGames();
setInterval(showClocks, 100);
connect();
