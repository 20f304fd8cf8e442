// Draws a match report as one self-contained HTML page, written piece by
// piece: tables of the numbers and of every game, and for each game drawn
// an evaluation graph and a time graph in inline SVG.  No scripts, no fonts
// or pictures from elsewhere: the page opens from disk without a network.
'use strict';
const path = require('path');
const { formatScore } = require('@korvelan/match/score');

// Scores beyond this many pawns are drawn at the edge of the graph.
const CLIP_PAWNS = 10;
// Graph size in pixels and the margins that hold the axes' labels.
const WIDTH = 760;
const MARGIN = { left: 52, right: 16, top: 12, bottom: 34 };
const PAD = 6;
// Top of the first plot, below the legend.
const PLOT_TOP = MARGIN.top + 16;
// Longest game text embedded in the page as a link of its own.
const PGN_LINK_LIMIT = 1 << 20;
const COLOUR = { white: '#c77800', black: '#2f5fb3' };

const esc = (s) => String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
const num = (x, digits) => (Number.isFinite(x) ? x.toFixed(digits) : '');
const signed = (x, digits) => (x === Infinity ? '+∞' : x === -Infinity ? '−∞'
  : x == null ? '–' : (x > 0 ? '+' : x < 0 ? '−' : '') + Math.abs(x).toFixed(digits));
const percent = (x) => (x == null ? '–' : (100 * x).toFixed(1) + '%');
// Largest and smallest of many values, without spreading them into
// arguments (a game of many plies would overflow the stack).
const maxOf = (values, floor) => values.reduce((m, v) => Math.max(m, v), floor);
const minOf = (values, ceiling) => values.reduce((m, v) => Math.min(m, v), ceiling);
const moveNumber = (i) => `${Math.floor(i / 2) + 1}${i % 2 ? '...' : '.'}`;

// Rounds a positive span up to 1, 2 or 5 times a power of ten.
function niceCeil(x) {
  const p = 10 ** Math.floor(Math.log10(x));
  return [1, 2, 5, 10].map((k) => k * p).find((v) => v >= x - 1e-9);
}

// Five or so tick values from lo to hi.
function ticks(lo, hi) {
  const step = niceCeil((hi - lo) / 5);
  const out = [];
  for (let v = Math.ceil(lo / step) * step; v <= hi + 1e-9; v += step) out.push(Math.round(v * 1e6) / 1e6);
  return out;
}

// A plot area of `height` pixels over plies 0..plies-1 (x) and lo..hi (y):
// its mapping functions and the SVG of its axes, grid and labels.
function frame(top, height, plies, lo, hi, yLabel) {
  const w = WIDTH - MARGIN.left - MARGIN.right;
  // The first and last ply stand PAD pixels inside the plot, so that bars fit.
  const x = (i) => MARGIN.left + PAD + (plies > 1 ? (i / (plies - 1)) * (w - 2 * PAD) : w / 2 - PAD);
  const y = (v) => top + height - ((Math.min(hi, Math.max(lo, v)) - lo) / (hi - lo)) * height;
  const parts = [`<rect x="${MARGIN.left}" y="${top}" width="${w}" height="${height}" class="plot"/>`];
  for (const v of ticks(lo, hi)) {
    parts.push(`<line x1="${MARGIN.left}" x2="${MARGIN.left + w}" y1="${num(y(v), 1)}" y2="${num(y(v), 1)}" class="${v === 0 ? 'zero' : 'grid'}"/>`,
      `<text x="${MARGIN.left - 6}" y="${num(y(v) + 4, 1)}" class="tick" text-anchor="end">${esc(v)}</text>`);
  }
  const moves = Math.ceil(plies / 2);
  for (const m of ticks(1, Math.max(moves, 2)).filter((v) => Number.isInteger(v))) {
    const i = 2 * (m - 1);
    if (i >= plies) continue;
    parts.push(`<text x="${num(x(i), 1)}" y="${top + height + 14}" class="tick" text-anchor="middle">${m}</text>`);
  }
  parts.push(`<text x="14" y="${top + height / 2}" class="axis" text-anchor="middle" transform="rotate(-90 14 ${top + height / 2})">${esc(yLabel)}</text>`);
  return { x, y, svg: parts.join('') };
}

// Polylines through the points [x, y] of consecutive plies, broken where a
// value is missing (null entries).
function brokenLine(points, cls) {
  const runs = [];
  let run = [];
  for (const p of points) {
    if (p) run.push(p);
    else { if (run.length) runs.push(run); run = []; }
  }
  if (run.length) runs.push(run);
  return runs.map((r) => (r.length === 1
    ? `<circle cx="${num(r[0][0], 1)}" cy="${num(r[0][1], 1)}" r="2" class="${cls}"/>`
    : `<polyline points="${r.map(([a, b]) => `${num(a, 1)},${num(b, 1)}`).join(' ')}" class="${cls}"/>`)).join('');
}

// A ply's score as the web page shows it: "+0.25", a mate as "#3" or "-#3".
const plyScore = (p) => formatScore({ centis: p.score == null ? null : Math.round(p.score * 100), mate: p.mate, moves: p.mateIn });

// Score text of a ply, as its tooltip shows it.
function scoreText(p) {
  if (p.score == null && !p.mate) return 'no score';
  return `${plyScore(p)}${p.depth != null ? ` depth ${p.depth}` : ''}`;
}

function plyTitle(game, i) {
  const p = game.plies[i];
  const who = p.white ? game.white : game.black;
  return `${moveNumber(i)} ${p.san} (${who}): ${scoreText(p)}, ${p.seconds != null ? `${p.seconds} s` : 'time not given'}`;
}

// Legend entries of the two players' colours, from x on at height y.
function legend(game, x, y, what) {
  return [['white', game.white], ['black', game.black]].map(([side, name], k) => {
    const lx = x + k * 260;
    return `<rect x="${lx}" y="${y - 9}" width="14" height="10" fill="${COLOUR[side]}"/>` +
      `<text x="${lx + 20}" y="${y}" class="legend">${esc(`${name} (${side}) ${what}`)}</text>`;
  }).join('');
}

// Evaluation graph: each engine's own score after each of its moves, from
// White's view, in pawns; mates and larger scores clipped at the edge.
function evalGraph(game) {
  const plies = game.plies;
  const scored = plies.filter((p) => p.score != null && !p.mate).map((p) => Math.abs(p.score));
  const anyMate = plies.some((p) => p.mate);
  const range = anyMate ? CLIP_PAWNS : Math.min(CLIP_PAWNS, niceCeil(maxOf(scored, 1)));
  const height = 170;
  const f = frame(PLOT_TOP, height, plies.length, -range, range, "pawns, White's view");
  const value = (p) => (p.mate ? p.mate * range : p.score);
  const parts = [f.svg, legend(game, MARGIN.left, MARGIN.top + 6, 'score')];
  for (const side of ['white', 'black']) {
    const mine = plies.map((p, i) => ((p.white === (side === 'white')) ? i : -1)).filter((i) => i >= 0);
    const points = mine.map((i) => (value(plies[i]) == null ? null : [f.x(i), f.y(value(plies[i]))]));
    parts.push(brokenLine(points, `line ${side}`));
    for (const i of mine) {
      const v = value(plies[i]);
      if (v == null) continue;
      const [cx, cy] = [f.x(i), f.y(v)];
      const title = `<title>${esc(plyTitle(game, i))}</title>`;
      // A mate is a triangle at the edge, pointing out of the plot.
      parts.push(plies[i].mate
        ? `<path d="M${num(cx, 1)} ${num(cy + (v > 0 ? 6 : -6), 1)} l-4 ${v > 0 ? -8 : 8} h8 z" class="mate ${side}">${title}</path>`
        : `<circle cx="${num(cx, 1)}" cy="${num(cy, 1)}" r="2.5" class="dot ${side}">${title}</circle>`);
    }
  }
  const total = PLOT_TOP + height + MARGIN.bottom;
  parts.push(`<text x="${WIDTH / 2}" y="${total - 6}" class="axis" text-anchor="middle">move</text>`);
  return svg(total, `Evaluation of game ${game.round}`, parts.join(''));
}

// Time graph: seconds each move used (bars) and each side's clock after
// its moves (lines), in two panels over the same moves.
function timeGraph(game) {
  const plies = game.plies;
  const usedMax = maxOf(plies.map((p) => p.seconds || 0), 0.1);
  const clocks = plies.map((p) => p.clock).filter((c) => c != null);
  const clockMax = maxOf(clocks, 1);
  const clockMin = minOf(clocks, 0);
  const h1 = 100;
  const h2 = 110;
  const top2 = PLOT_TOP + h1 + 28;
  const used = frame(PLOT_TOP, h1, plies.length, 0, niceCeil(usedMax), 'used, s');
  const left = frame(top2, h2, plies.length, clockMin, niceCeil(clockMax), 'clock left, s');
  const parts = [used.svg, left.svg, legend(game, MARGIN.left, MARGIN.top + 6, 'time')];
  const barWidth = Math.max(1, Math.min(8, (WIDTH - MARGIN.left - MARGIN.right) / Math.max(1, plies.length) - 1));
  plies.forEach((p, i) => {
    if (p.seconds == null) return;
    const side = p.white ? 'white' : 'black';
    const y0 = used.y(0);
    const y1 = used.y(p.seconds);
    parts.push(`<rect x="${num(used.x(i) - barWidth / 2, 1)}" y="${num(y1, 1)}" width="${num(barWidth, 1)}" height="${num(Math.max(0.5, y0 - y1), 1)}" class="bar ${side}">` +
      `<title>${esc(`${plyTitle(game, i)}; clock left ${p.clock != null ? `${num(p.clock, 1)} s` : 'unknown'}`)}</title></rect>`);
  });
  for (const side of ['white', 'black']) {
    const points = plies.map((p, i) => ((p.white === (side === 'white')) && p.clock != null ? [left.x(i), left.y(p.clock)] : undefined))
      .filter((pt) => pt !== undefined);
    parts.push(brokenLine(points, `line ${side}`));
  }
  const total = top2 + h2 + MARGIN.bottom;
  parts.push(`<text x="${WIDTH / 2}" y="${total - 6}" class="axis" text-anchor="middle">move</text>`);
  return svg(total, `Time use of game ${game.round}`, parts.join(''));
}

function svg(height, title, body) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${height}" viewBox="0 0 ${WIDTH} ${height}" role="img" aria-label="${esc(title)}">${body}</svg>`;
}

// Row of Elo numbers: difference, interval, likelihood of superiority,
// and the model and units they count.
function eloCells(s) {
  return `<td class="elo">${signed(s.elo, 0)}</td><td class="interval">${s.low == null ? '–' : `${signed(s.low, 0)} … ${signed(s.high, 0)}`}</td>` +
    `<td class="los">${percent(s.los)}</td><td class="model">${esc(s.model || '–')}</td>`;
}

const ELO_HEADS = '<th>Elo diff.</th><th>95% interval</th><th title="likelihood of superiority">LOS</th><th>Counted as</th>';

function summaryTable(summary) {
  const rows = summary.engines.map((e) => `<tr class="engine-row"><td class="name">${esc(e.name)}</td>` +
    `<td class="games">${e.games}</td><td class="wins">${e.wins}</td><td class="draws">${e.draws}</td>` +
    `<td class="losses">${e.losses}</td><td class="score">${e.score}</td><td class="fraction">${percent(e.fraction)}</td>${eloCells(e)}</tr>`);
  return `<table id="summary"><thead><tr><th>Engine</th><th>Games</th><th>Wins</th><th>Draws</th><th>Losses</th>` +
    `<th>Score</th><th>Score %</th>${ELO_HEADS}</tr></thead><tbody>${rows.join('')}</tbody></table>`;
}

function pairingTable(summary) {
  const rows = summary.pairings.map((p) => `<tr class="pairing-row"><td class="name">${esc(p.first)} – ${esc(p.second)}</td>` +
    `<td class="games">${p.games}</td><td class="wins">${p.wins}</td><td class="draws">${p.draws}</td>` +
    `<td class="losses">${p.losses}</td><td class="score">${p.score} – ${p.games - p.score}</td>${eloCells(p)}</tr>`);
  return `<table class="pairings"><thead><tr><th>Pairing</th><th>Games</th><th>Wins</th><th>Draws</th><th>Losses</th>` +
    `<th>Score</th>${ELO_HEADS}</tr></thead><tbody>${rows.join('')}</tbody></table>` +
    '<p class="note">Wins, losses, Elo and LOS from the side of the first engine named.</p>';
}

// The run's SPRT: its model and bounds, the log-likelihood ratio of the
// pairs against its stopping bounds, and the decision the run took.
function sprtText(t) {
  if (!t) return '';
  const decided = t.decision ? `: ${t.decision} accepted after ${t.decidedAfter} pairs` : ': no decision';
  return `<p class="sprt">SPRT (${esc(t.model)}, elo0 ${num(t.elo0, 1)}, elo1 ${num(t.elo1, 1)}): LLR ${num(t.llr, 2)} ` +
    `(${num(t.lower, 2)}, ${num(t.upper, 2)}) over ${t.pairs} pairs${decided}.</p>`;
}

// Endings counted by kind, in one row; kinds that did not occur are grey.
function endingsTable(summary) {
  const cell = (tag, kind, n, text) => `<${tag} class="${n ? '' : 'none'}">${esc(text)}</${tag}>`;
  const t = summary.terminations;
  return `<table class="endings"><thead><tr>${t.map(([k, n]) => cell('th', k, n, k)).join('')}</tr></thead>` +
    `<tbody><tr>${t.map(([k, n]) => cell('td', k, n, n)).join('')}</tr></tbody></table>`;
}

// One game's row in the games table; the round links to the game's
// section when it is drawn.
function gameRow(g, drawn) {
  const round = drawn ? `<a href="#game-${g.index + 1}">${esc(g.round)}</a>` : esc(g.round);
  return `<tr><td>${round}</td><td>${esc(g.white)}</td>` +
    `<td>${esc(g.black)}</td><td class="result">${esc(g.result)}</td><td>${esc(g.termination)}</td><td>${esc(openingText(g))}</td>` +
    `<td>${Math.ceil(g.plyCount / 2)}</td></tr>\n`;
}

// A problem in the list of what could not be read.
const problemItem = (text) => `<li>${esc(text)}</li>\n`;

// The problems of one game, in that list.
const gameProblems = (g) => g.problems.map((p) => problemItem(`game ${g.index + 1} (round ${g.round}): ${p}`)).join('');

function openingText(g) {
  const named = g.opening.eco ? `${g.opening.eco} ${g.opening.name}` : '';
  return [named, g.opening.moves].filter(Boolean).join(': ') || 'no moves';
}

// Comment cell of a ply in the move table.
function plyCells(game, i) {
  const p = game.plies[i];
  if (!p) return '<td></td><td></td>';
  const score = p.score != null || p.mate ? `${plyScore(p)}${p.depth != null ? `/${p.depth}` : ''}` : '';
  const secs = p.seconds != null ? `${p.seconds} s` : '';
  return `<td class="san" title="${esc(plyTitle(game, i))}">${esc(p.san)}</td><td class="info">${esc([score, secs].filter(Boolean).join(' '))}</td>`;
}

// Rows of full moves numbered from the game's first ply (0 for White's
// first move; odd when the game starts with Black to move).
function movesTable(game) {
  const rows = [];
  const first = game.firstPly || 0;
  for (let ply = first - (first % 2); ply < first + game.plies.length; ply += 2) {
    const i = ply - first;
    const white = i < 0 ? '<td></td><td></td>' : plyCells(game, i);
    rows.push(`<tr><td class="no">${ply / 2 + 1}.</td>${white}${plyCells(game, i + 1)}</tr>`);
  }
  return `<details><summary>Moves with scores (White's view) and times</summary><table class="moves"><thead><tr><th></th>` +
    `<th>White</th><th></th><th>Black</th><th></th></tr></thead><tbody>${rows.join('')}</tbody></table></details>`;
}

// Link text and target of a file, relative to the report's folder.
function fileLink(file, reportDir, text) {
  const rel = path.relative(reportDir, file).split(path.sep).map(encodeURIComponent).join('/');
  return `<a href="${esc(rel)}">${esc(text || path.basename(file))}</a>`;
}

function gameSection(game, match, reportDir) {
  const links = [
    game.pgn.length > PGN_LINK_LIMIT ? "this game's PGN is too long to embed"
      : `<a download="game-${game.index + 1}.pgn" href="data:application/x-chess-pgn;charset=utf-8,${encodeURIComponent(game.pgn + '\n')}">this game's PGN</a>`,
    fileLink(match.pgnPath, reportDir, 'the whole PGN'),
    ...match.logs.map((log) => fileLink(log.file, reportDir) + (log.rounds[game.round] ? ` (from line ${log.rounds[game.round]})` : '')),
  ];
  const problems = game.problems.length
    ? `<ul class="problems">${game.problems.map((p) => `<li>${esc(p)}</li>`).join('')}</ul>` : '';
  return `<section class="game" id="game-${game.index + 1}">` +
    `<h3>Game ${esc(game.round)}: ${esc(game.white)} (White) – ${esc(game.black)} (Black), ${esc(game.result)}</h3>` +
    `<p>${esc(game.reason || 'no reason given')} (${esc(game.termination)}), ${Math.ceil(game.plyCount / 2)} moves` +
    `${game.timeControl ? `, time control ${esc(game.timeControl)}` : ''}.<br>Opening: ${esc(openingText(game))}.<br>` +
    `${links.join(' · ')}</p>${problems}` +
    `<div class="eval-graph">${evalGraph(game)}</div><div class="time-graph">${timeGraph(game)}</div>${movesTable(game)}</section>\n`;
}

const STYLE = `
body { font: 14px/1.4 sans-serif; margin: 1.5em auto; max-width: 800px; color: #222; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; } h2 { margin-top: 1.4em; border-bottom: 1px solid #ccc; }
table { border-collapse: collapse; margin: 0.5em 0; } th, td { padding: 2px 8px; border-bottom: 1px solid #e4e4e4; text-align: right; }
th:first-child, td:first-child, table.games td, table.games th { text-align: left; }
.none { color: #aaa; } td.result { white-space: nowrap; } table.endings th, table.endings td { text-align: center; font-weight: normal; } .note { color: #666; font-size: 0.9em; }
section.game { border-top: 2px solid #bbb; margin-top: 1.5em; } h3 { margin: 0.6em 0 0.2em; }
.problems { color: #a00; } svg { display: block; margin: 0.4em 0; }
svg .plot { fill: #fafafa; stroke: #999; } svg .grid { stroke: #e2e2e2; } svg .zero { stroke: #888; }
svg .tick { font-size: 10px; fill: #555; } svg .axis, svg .legend { font-size: 11px; fill: #333; }
svg .line { fill: none; stroke-width: 1.5; } svg .line.white { stroke: ${COLOUR.white}; } svg .line.black { stroke: ${COLOUR.black}; }
svg .white:not(.line) { fill: ${COLOUR.white}; } svg .black:not(.line) { fill: ${COLOUR.black}; }
svg circle.line.white { fill: ${COLOUR.white}; } svg circle.line.black { fill: ${COLOUR.black}; }
table.moves td.info { color: #666; font-size: 0.9em; text-align: left; } table.moves td.san { text-align: left; }
`;

// Writes the whole page through write(text) for a match read by read.js
// and counted by stats.js.  match: {pgnPath, logs, games (how many), drawn
// (how many have a section), problems (of the file)}; the per-game parts
// come from parts.problems, parts.rows and parts.sections, each written
// out with its copyTo(write) and empty when its size is 0.
function writePage(write, match, summary, reportPath, parts) {
  const dir = path.dirname(reportPath);
  const names = summary.engines.map((e) => e.name).join(' – ') || 'no games';
  const logs = match.logs.map((l) => fileLink(l.file, dir)).join(', ') || 'none found';
  write(`<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>${esc(`Match report: ${names}`)}</title>
<style>${STYLE}</style></head><body>
<h1>Match report: ${esc(names)}</h1>
<p>${match.games} game(s) from ${fileLink(match.pgnPath, dir)}; traffic logs: ${logs}.${summary.unfinished ? ` ${summary.unfinished} unfinished game(s) are left out of the score.` : ''}</p>
<h2>Engines</h2>${summaryTable(summary)}
<p class="note">Elo difference against the opponents met, with its 95% interval, and LOS, the likelihood that the engine is the stronger: the match runner's figures, counted as pentanomial (game pairs of one opening with colours swapped) where the runner's game log gives the pairs, else as trinomial (single games), with a prior of one pair or game spread over the outcomes so that a few games claim no certainty.</p>
<h2>Pairings</h2>${pairingTable(summary)}${sprtText(summary.sprt)}
<h2>Endings</h2>${endingsTable(summary)}
`);
  if (match.problems.length || parts.problems.size) {
    write(`<h2>Could not be read</h2><ul class="problems">${match.problems.map(problemItem).join('')}`);
    parts.problems.copyTo(write);
    write('</ul>\n');
  }
  write('<h2>Games</h2>');
  if (match.drawn < match.games) {
    write(`<p class="note">Graphs and moves are drawn for ${match.drawn} of the ${match.games} games, spread evenly ` +
      'over the match; their rounds are linked. The tables count every game. Only the drawn games are replayed with ' +
      'chess.js; the others are read from their tags and comments, and a move of theirs that does not replay is not listed.</p>');
  }
  write('<table class="games"><thead><tr><th>Round</th><th>White</th><th>Black</th><th>Result</th><th>Ending</th>' +
    '<th>Opening</th><th>Moves</th></tr></thead><tbody>\n');
  parts.rows.copyTo(write);
  write('</tbody></table>\n');
  parts.sections.copyTo(write);
  write('</body></html>\n');
}

module.exports = { gameProblems, gameRow, gameSection, writePage };
