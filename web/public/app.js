// The page: the board, the settings, the clocks, the engine's thinking, the
// evaluation graph and the move list, all driven by the server's messages.
// The local chess.js board only offers the legal moves; the server judges.
import { Chessboard, COLOR, INPUT_EVENT_TYPE, FEN } from '/vendor/cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from '/vendor/cm-chessboard/src/extensions/markers/Markers.js';
import { PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE } from '/vendor/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Chess } from '/vendor/chess.js/chess.js';

const $ = (id) => document.getElementById(id);
const board = new Chessboard($('board'), {
  position: FEN.start,
  assetsUrl: '/vendor/cm-chessboard/assets/',
  style: { animationDuration: 150 },
  extensions: [{ class: Markers }, { class: PromotionDialog }],
});

let socket = null;
let engines = [];
let state = null; // the last state from the server
let stateAt = 0; // when it came, for the running clock
let chess = new Chess();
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
    case 'state': keepGameInAddress(m.game); showState(m); if (m.thinking) showThinking(m.thinking); break;
    case 'thinking': showThinking(m); break;
    case 'error': case 'busy': say(m.message); break;
    case 'pgn': download(m.text); break;
  }
}

// The page's address names its game (?game=ID): a reload or a second tab on
// it joins the running game.
const addressGame = () => new URLSearchParams(location.search).get('game');

function joinAddressGame() {
  if (addressGame()) send({ type: 'join', game: addressGame() });
}

function keepGameInAddress(id) {
  if (id && addressGame() !== id) history.replaceState(null, '', `?game=${encodeURIComponent(id)}`);
}

function fillEngines() {
  $('engine').replaceChildren(...engines.map((e) => new Option(e.name, e.id)));
  engineChanged();
}

function selectedEngine() {
  return engines.find((e) => e.id === $('engine').value);
}

function engineChanged() {
  const e = selectedEngine();
  $('takeback-reason').textContent = e && !e.takeback ? `Take back: ${e.takebackReason}` : '';
  $('fen').disabled = !(e && e.positionFile);
  $('fen').title = $('fen').disabled ? `${e.name} starts from the initial position` : '';
}

function newGame() {
  const tcChoice = $('time-control').value;
  say('');
  send({
    type: 'new',
    engine: $('engine').value,
    colour: $('colour').value,
    tc: tcChoice === 'custom' ? $('custom-tc').value : tcChoice,
    fen: $('fen').disabled ? '' : $('fen').value,
  });
}

function showState(s) {
  const fresh = !state || state.startFen !== s.startFen || s.moves.length === 0 || state.human !== s.human;
  state = s;
  stateAt = Date.now();
  chess = new Chess(s.fen);
  const orientation = s.human === 'w' ? COLOR.white : COLOR.black;
  if (board.getOrientation() !== orientation) board.setOrientation(orientation);
  const [mine, theirs] = s.human === 'w' ? ['clock-white', 'clock-black'] : ['clock-black', 'clock-white'];
  $('board').before($(theirs));
  $('board').after($(mine));
  board.removeMarkers();
  setInput(null);
  // A new game's position stands at once; moves are animated.
  board.setPosition(s.fen, !fresh).then(() => { if (state === s) setInput(s.running === s.human ? orientation : null); });
  if (fresh) $('thinking').textContent = '';
  showMoves(s);
  showGraph(s.evals);
  $('result').textContent = s.result ? `${s.result}  ${s.reason}` : '';
  $('takeback').disabled = !s.takeback;
  $('resign').disabled = !s.running;
  $('pgn').disabled = false;
  showClocks();
}

// The move list in SAN, numbered from the start position's move number.
function showMoves(s) {
  const start = new Chess(s.startFen);
  let number = start.moveNumber();
  const items = [];
  let li = null;
  let white = start.turn() === 'w';
  for (const san of s.moves) {
    if (white || !li) {
      li = document.createElement('li');
      li.value = number;
      items.push(li);
      if (!white) li.append(Object.assign(document.createElement('span'), { textContent: '…' }));
    }
    li.append(Object.assign(document.createElement('span'), { textContent: san }));
    if (!white) number++;
    white = !white;
    if (white) li = null;
  }
  $('moves').replaceChildren(...items);
  $('moves').dataset.plies = String(s.moves.length);
}

function formatClock(ms) {
  const t = Math.max(0, ms);
  const minutes = Math.floor(t / 60000);
  const seconds = Math.floor(t / 1000) % 60;
  const tenths = t < 10000 ? `.${Math.floor(t / 100) % 10}` : '';
  return `${minutes}:${String(seconds).padStart(2, '0')}${tenths}`;
}

// The person's clock stands below the board, the engine's above it.
function showClocks() {
  if (!state) return;
  for (const c of ['w', 'b']) {
    const el = $(c === 'w' ? 'clock-white' : 'clock-black');
    const ms = state.clocks[c] - (state.running === c ? Date.now() - stateAt : 0);
    el.querySelector('.name').textContent = `${c === 'w' ? 'White' : 'Black'} (${c === state.human ? 'you' : state.engine})`;
    el.querySelector('.time').textContent = formatClock(ms);
    el.classList.toggle('running', state.running === c);
    el.classList.toggle('low', ms < 10000);
  }
}

const pawns = (centis) => `${centis >= 0 ? '+' : ''}${(centis / 100).toFixed(2)}`;

function showThinking(t) {
  const score = t.whiteScore === null ? '—' : pawns(t.whiteScore);
  const lines = [];
  if (t.count !== undefined) {
    lines.push(`depth ${t.depth}   root move ${t.index} of ${t.count}   best so far ${score}`);
  } else {
    const time = ((t.centis ? t.centis * 10 : t.elapsedMs) / 1000).toFixed(2);
    lines.push(`depth ${t.depth}   score ${score}   time ${time} s   nodes ${t.nodes}`);
    lines.push(`PV: ${t.pv.join(' ')}`);
  }
  $('thinking').textContent = lines.join('\n');
}

// One point per engine move: its score in pawns from White's side, held to
// +-10 so that a mate score does not flatten the rest; book and forced
// moves have none and leave a gap.
function showGraph(evals) {
  const el = $('eval-graph');
  el.dataset.points = String(evals.length);
  const xs = evals.map((e, i) => i + 1);
  const ys = evals.map((e) => (e.score === null ? null : Math.max(-10, Math.min(10, e.score / 100))));
  const data = [xs, ys];
  if (!graph) {
    graph = new uPlot({
      width: 540, height: 170,
      scales: { x: { time: false }, y: { range: (u, lo, hi) => [Math.min(-1, lo ?? -1), Math.max(1, hi ?? 1)] } },
      axes: [{ label: 'engine move', incrs: [1, 2, 5, 10, 20, 50, 100] }, {}],
      series: [{}, { label: 'score', stroke: '#2a6', width: 2, spanGaps: false, points: { show: true, size: 7, fill: '#2a6' } }],
      legend: { show: false },
    }, data, el);
  } else {
    graph.setData(data);
  }
}

// Move input for the person's colour, or none; the board's data-input
// tells scripts whose input it takes.
let inputColour = null;
function setInput(colour) {
  if (inputColour === colour) return;
  if (inputColour) board.disableMoveInput();
  if (colour) board.enableMoveInput(onInput, colour);
  inputColour = colour;
  $('board').dataset.input = colour || '';
}

function onInput(event) {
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

function download(text) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
  a.download = `${state ? state.engine : 'game'}.pgn`;
  document.body.append(a);
  a.click();
  a.remove();
}

$('engine').addEventListener('change', engineChanged);
$('time-control').addEventListener('change', () => { $('custom-tc').hidden = $('time-control').value !== 'custom'; });
$('new-game').addEventListener('click', newGame);
$('resign').addEventListener('click', () => send({ type: 'resign' }));
$('takeback').addEventListener('click', () => send({ type: 'takeback' }));
$('pgn').addEventListener('click', () => send({ type: 'pgn' }));
setInterval(showClocks, 100);
connect();
