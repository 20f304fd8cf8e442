#!/usr/bin/env node
// The report of a short real match in Chromium: plays two games with
// tools/match.sh, opens the report.html it printed last from disk, and
// checks that no console error or network request comes, that each game
// has one evaluation graph and one time graph with points in them, and
// that the summary table holds the numbers chess.js counts from the PGN.
// Saves a screenshot as BUILD_DIR/report-screenshot.png.
//
//   node browser.js BUILD_DIR SOURCE_DIR
// Prints "N passed, N failed"; exits 1 on a failure.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const [buildDir, sourceDir] = process.argv.slice(2).map((p) => path.resolve(p));
const { Chess } = require('chess.js');
const { launch } = require('@korvelan/chromium');

const results = [];
const check = (ok, what) => {
  results.push(ok);
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
};

// Each game's White, Black and Result, read by chess.js.
function countFromPgn(text) {
  const tally = new Map();
  const add = (name, points) => {
    const t = tally.get(name) || { games: 0, wins: 0, draws: 0, losses: 0, score: 0 };
    t.games++;
    t.score += points;
    if (points === 1) t.wins++; else if (points === 0) t.losses++; else t.draws++;
    tally.set(name, t);
  };
  const games = text.split(/\n(?=\[Event )/).filter((g) => g.trim());
  for (const g of games) {
    const board = new Chess();
    // chess.js does not read two comments in a row; the numbers need none.
    board.loadPgn(g.replace(/\{[^}]*\}/g, ' '));
    const h = board.getHeaders();
    const white = { '1-0': 1, '0-1': 0, '1/2-1/2': 0.5 }[h.Result];
    add(h.White, white);
    add(h.Black, 1 - white);
  }
  return { games: games.length, tally };
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'report-browser-'));
  const matchDir = path.join(work, 'match');
  const run = spawnSync('bash', [path.join(sourceDir, 'tools/match.sh'), 'braskovel', 'korvelan', '2', '40/20', '--max-plies', '30'], {
    env: { ...process.env, BUILD_DIR: buildDir, MATCH_DIR: matchDir, TMPDIR: work },
    encoding: 'utf8',
    timeout: 240000,
  });
  const lines = run.stdout.trim().split('\n');
  const reportPath = path.join(matchDir, 'report.html');
  check(run.status === 0, `the match ran clean (status ${run.status})${run.status ? `: ${run.stdout.slice(-800)}${run.stderr}` : ''}`);
  check(lines[lines.length - 1] === reportPath, `the last line names the report: ${lines[lines.length - 1]}`);
  check(lines.some((l) => /^progress: 2\/2 games, .*braskovel.*korvelan.*, \d+:\d\d elapsed, about 0:00 left$/.test(l)),
    'a plain progress line after the last game');
  if (!fs.existsSync(reportPath)) return finish(work);

  // The match's one PGN file, whatever the match script names it.
  const pgn = fs.readdirSync(matchDir).find((f) => f.endsWith('.pgn'));
  const expected = countFromPgn(fs.readFileSync(path.join(matchDir, pgn), 'latin1'));
  const browser = await launch({ defaultViewport: { width: 820, height: 1500 } });
  try {
    const page = await browser.newPage();
    const errors = [];
    const requests = [];
    page.on('console', (msg) => { if (msg.type() === 'error') errors.push(msg.text()); });
    page.on('pageerror', (err) => errors.push(err.message));
    page.on('request', (req) => { if (!/^(file|data):/.test(req.url())) requests.push(req.url()); });
    await page.goto(`file://${reportPath}`, { waitUntil: 'load' });
    check(errors.length === 0, `no console error${errors.length ? `: ${errors.join('; ')}` : ''}`);
    check(requests.length === 0, `no network request${requests.length ? `: ${requests.join(' ')}` : ''}`);

    const sections = await page.$$eval('section.game', (ss) => ss.map((s) => ({
      evals: s.querySelectorAll('.eval-graph').length,
      times: s.querySelectorAll('.time-graph').length,
      evalPoints: s.querySelectorAll('.eval-graph svg circle, .eval-graph svg path.mate').length,
      timeBars: s.querySelectorAll('.time-graph svg rect.bar').length,
      evalShown: s.querySelector('.eval-graph svg')?.getBoundingClientRect().height > 100,
    })));
    check(sections.length === expected.games, `${sections.length} game sections for ${expected.games} games in the PGN`);
    check(sections.every((s) => s.evals === 1 && s.times === 1), 'one evaluation graph and one time graph per game');
    check(sections.every((s) => s.evalPoints > 5 && s.timeBars > 5 && s.evalShown), 'every graph is drawn with its points');

    const rows = await page.$$eval('#summary tr.engine-row', (trs) => trs.map((tr) => Object.fromEntries(
      ['name', 'games', 'wins', 'draws', 'losses', 'score'].map((k) => [k, tr.querySelector(`.${k}`).textContent.trim()]))));
    const want = [...expected.tally].map(([name, t]) => ({
      name, games: String(t.games), wins: String(t.wins), draws: String(t.draws), losses: String(t.losses), score: String(t.score),
    }));
    const sort = (a) => [...a].sort((x, y) => x.name.localeCompare(y.name));
    check(JSON.stringify(sort(rows)) === JSON.stringify(sort(want)),
      `summary table ${JSON.stringify(rows)} equals the PGN's counts ${JSON.stringify(want)}`);

    const shot = path.join(buildDir, 'report-screenshot.png');
    await page.screenshot({ path: shot });
    console.log(`screenshot: ${shot}`);
  } finally {
    await browser.close();
  }
  finish(work);
}

function finish(work) {
  fs.rmSync(work, { recursive: true, force: true });
  const failed = results.filter((ok) => !ok).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((err) => {
  console.error(err.stack || String(err));
  process.exit(1);
});
