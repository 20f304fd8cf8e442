#!/usr/bin/env node
// The match runner: plays the games of a run (a match, a gauntlet or a
// round robin) several at once, each with fresh engine processes, writes
// the games and the statistics as they come, stops early when an SPRT
// decides, and can be stopped with Ctrl-C and resumed.  `run.js merge
// DIR... --out DIR` joins the outputs of shards.  Run with --help.
'use strict';
const fs = require('fs');
const { monitorEventLoopDelay } = require('perf_hooks');
const path = require('path');
const { parseCommandLine, UsageError, USAGE } = require('./cli');
const { runSchedule, shard, pairings } = require('./schedule');
const { playGame, readOptions } = require('./game');
const { checkFen } = require('./position');
const { Progress } = require('./progress');
const out = require('./outputs');
const { TrafficLog } = require('./traffic-log');
const { endAllEngines } = require('./engine');
const { merge } = require('./merge');
const { OutputError, WriteGuard, lockOutput } = require('./out-dir');
const { minimalPgn, epdLine } = require('./copies');
const { modelLabel } = require('./stats');
const { Totals, Histogram, readGameLog, LATENCIES } = require('./totals');

// Milliseconds between the samples of the event loop's delay.
const LOOP_SAMPLE_MS = 5;
// Exit codes of a run stopped by SIGINT or SIGTERM.
const STOPPED_BY = new Map([['interrupted', 130], ['terminated', 143]]);

// The settings as summary.json keeps them (the openings by their file).
function savedSettings(s) {
  return {
    engines: s.engines.map(({ name, cmd, proto, dir, tc, depth, nodes, timeMarginMs, options, builtin }) =>
      ({ name, cmd, proto, dir, tc, depth, nodes, timeMarginMs, options, builtin: Boolean(builtin) })),
    tournament: s.tournament, games: s.games, rounds: s.rounds, seed: s.seed, maxPlies: s.maxPlies, event: s.event,
    repeat: s.repeat, swap: s.swap, paired: s.paired,
    openings: s.openings && {
      file: s.openings.file, order: s.openings.order, plies: s.openings.plies, start: s.openings.start, count: s.openings.list.length,
      leftOut: s.openings.bad.length,
    },
    resign: s.resign, draw: s.draw, sprt: s.sprt, shard: s.shard, ponder: s.ponder,
  };
}

// Why an engine cannot start from an opening, or null.  Our engines read
// their start position from a file that has White to move.
function openingProblem(spec, opening) {
  if (!spec.builtin || !opening) return null;
  return checkFen(opening.fen).error || null;
}

// The games this process is to play: the schedule, its shard, less the
// games whose opening an engine cannot take (listed with the reason).
function plan(settings) {
  const openings = settings.openings ? settings.openings.list : [];
  const all = runSchedule(settings);
  const mine = settings.shard ? shard(all, settings.shard.index, settings.shard.count) : all;
  const jobs = [];
  const skipped = [];
  for (const g of mine) {
    const opening = g.opening === null ? null : openings[g.opening];
    const white = settings.engines[g.white];
    const black = settings.engines[g.black];
    const problem = [white, black].map((e) => [e, openingProblem(e, opening)]).find(([, p]) => p);
    if (problem) {
      skipped.push({ id: g.id, opening: g.opening, line: opening.line, engine: problem[0].name, reason: problem[1] });
    } else {
      jobs.push({ ...g, white, black, openingIndex: g.opening, opening });
    }
  }
  return { jobs, skipped, total: mine.length };
}

// Reads a game record into the entry games.jsonl keeps.
function entry(job, record) {
  return {
    id: job.id, round: job.round, pairing: job.pairing, pair: job.pair,
    white: settingsIndex(job, 'white'), black: settingsIndex(job, 'black'),
    whiteName: job.white.name, blackName: job.black.name, opening: job.openingIndex,
    result: record.result, reason: record.reason, termination: record.termination, plies: record.plies,
    failure: record.failure ? { engine: record.failure.engine, kind: record.failure.kind } : null,
    peakKiB: record.peakKiB,
    ...(record.leftRunning.length ? { leftRunning: record.leftRunning } : {}),
  };
}
const settingsIndex = (job, colour) => job[`${colour}Index`];

// The progress text: per pairing W/D/L of every game, then Elo and its
// interval, normalised Elo and LOS with the model and units they count,
// the draw ratio, and the SPRT's ratio against its bounds with its model.
function scoreText(summary) {
  const f = (x, d = 1) => (x === null ? '?' : Number.isFinite(x) ? x.toFixed(d) : x > 0 ? 'inf' : '-inf');
  const parts = summary.pairings.filter((p) => p.games).map((p) =>
    `${p.first}-${p.second} +${p.wins}=${p.draws}-${p.losses} (${p.games} games) Elo ${f(p.elo)} [${f(p.eloLow)}, ${f(p.eloHigh)}] nElo ${f(p.nElo)} LOS ${f(p.los === null ? null : p.los * 100)}% (${modelLabel(p)}) DR ${f(p.drawRatio === null ? null : p.drawRatio * 100)}%`);
  const t = summary.sprt;
  if (t) parts.push(`SPRT ${t.model} [${t.elo0}, ${t.elo1}]: LLR ${f(t.llr, 2)} (${f(t.lower, 2)}, ${f(t.upper, 2)})${t.decision ? ` ${t.decision} accepted` : ''}${t.note ? ` (${t.note})` : ''}`);
  return parts.join('; ');
}

// Plays the jobs, `concurrency` at once; each finished game goes to
// onGame(job, record).  Stops taking new jobs once stop() holds.
async function playAll(jobs, concurrency, settings, traffic, abort, onGame) {
  let next = 0;
  const worker = async () => {
    while (next < jobs.length && !abort.aborted) {
      const job = jobs[next++];
      const record = await playGame(job, settings, traffic.forGame(job.id), abort);
      // A game cut short by the stop is played again on a resume.
      if (abort.aborted && (record.result === '*' || record.failure)) return;
      await onGame(job, record);
    }
  };
  await Promise.all(Array.from({ length: Math.min(concurrency, jobs.length) }, worker));
}

// Starts each engine that is given options once, before the first game,
// and refuses an option it does not declare (a typo would otherwise
// forfeit every game).
async function checkOptions(engines) {
  for (const spec of engines) {
    const asked = Object.keys(spec.options);
    if (!asked.length) continue;
    let declared;
    try {
      declared = await readOptions(spec);
    } catch (e) {
      throw new UsageError(`${spec.name} did not tell its options: ${e.message}`);
    }
    const known = new Set(declared.map((n) => n.toLowerCase()));
    const missing = asked.filter((k) => !known.has(k.toLowerCase()));
    if (missing.length) {
      throw new UsageError(`${spec.name} has no option ${missing.map((k) => `"${k}"`).join(', ')}` +
        ` (it declares ${declared.length ? declared.map((n) => `"${n}"`).join(', ') : 'none'})`);
    }
  }
}

// The game log and the totals of a resumed run: the entries of its
// games.jsonl (the log rewritten without a line cut short), its games.pgn
// cut to the games the log holds (one written before the runner was
// killed and not yet logged is played again), and the latency histograms
// its summary kept.  Returns the ids of the games logged.
function resumeFrom(dir, totals, guard) {
  const logFile = path.join(dir, 'games.jsonl');
  const pgnFile = path.join(dir, 'games.pgn');
  const entries = readGameLog(logFile);
  const texts = out.pgnById(pgnFile);
  guard.run('games.jsonl', () => out.writeWhole(logFile, entries.map((g) => `${JSON.stringify(g)}\n`).join('')));
  guard.run('games.pgn', () => out.writeWhole(pgnFile, entries.map((g) => texts.get(g.id)).filter(Boolean).join('\n')));
  for (const g of entries) totals.add(g);
  const old = out.readSummary(dir);
  for (const k of LATENCIES) if (old.latencyHistograms?.[k]) totals.latency[k].addAll(new Histogram(old.latencyHistograms[k]));
  return new Set(entries.map((g) => g.id));
}

// How late the runner's event loop runs its callbacks, the part of an
// engine's clock charge that is the runner's own (the rest is the pipes
// and the operating system's scheduling): {median, p99, max} in ms.
function loopMonitor() {
  const loop = monitorEventLoopDelay({ resolution: LOOP_SAMPLE_MS });
  loop.enable();
  // The monitor's figures are the times between its samples, in ns.
  const late = (ns) => Math.max(0, Math.round((ns / 1e6 - LOOP_SAMPLE_MS) * 10) / 10);
  return () => (loop.count ? { median: late(loop.percentile(50)), p99: late(loop.percentile(99)), max: late(loop.max) }
    : { median: null, p99: null, max: null });
}

async function run(settings, argv) {
  const dir = settings.out;
  const { jobs: planned, skipped, total } = plan(settings);
  settings.engines.forEach((e, i) => { e.index = i; });
  for (const j of planned) { j.whiteIndex = j.white.index; j.blackIndex = j.black.index; }
  await checkOptions(settings.engines);
  if (dir) lockOutput(dir);
  for (const file of [settings.pgnout && settings.pgnout.file, settings.epdout].filter(Boolean)) {
    try {
      fs.appendFileSync(file, '');
    } catch (e) {
      throw new OutputError(`cannot write ${file}: ${e.code || e.message}`);
    }
  }
  const bad = settings.openings ? settings.openings.bad : [];
  for (const b of bad) console.log(`opening at line ${b.line} of ${settings.openings.file} is left out: ${b.reason}`);
  for (const s of skipped) console.log(`opening ${s.opening + 1} (line ${s.line}) is not played in game ${s.id}: ${s.engine} cannot take it: ${s.reason}`);
  const base = {
    argv, settings: savedSettings(settings), pairList: pairings(settings.engines.length, settings.tournament), skipped,
    badOpenings: bad, scheduled: total, gameLog: 'games.jsonl',
  };
  const totals = new Totals(settings.engines.map((e) => e.name), base.pairList, settings.sprt, { shard: Boolean(settings.shard), paired: settings.paired });
  const abort = { aborted: false, reason: null };
  const stop = (reason) => { if (!abort.aborted) { abort.aborted = true; abort.reason = reason; } };
  // A write that fails (a full disk) stops the run: the games in progress
  // end at once, the ones written stay for --resume.
  const guard = new WriteGuard((message) => {
    stop(message);
    endAllEngines('SIGTERM');
  });
  const pgnFile = dir && path.join(dir, 'games.pgn');
  const logFile = dir && path.join(dir, 'games.jsonl');
  let done = new Set();
  if (dir && settings.resumed) {
    done = resumeFrom(dir, totals, guard);
  } else if (dir) {
    guard.run('games.pgn', () => fs.writeFileSync(pgnFile, ''));
    guard.run('games.jsonl', () => fs.writeFileSync(logFile, ''));
  }
  const jobs = guard.error ? [] : planned.filter((j) => !done.has(j.id));
  const traffic = new TrafficLog(null, Math.round(settings.logLimitMiB * 1024 * 1024));
  const stream = dir && !guard.error ? fs.createWriteStream(path.join(dir, 'traffic.log'), { flags: 'a' }) : null;
  if (stream) {
    traffic.stream = stream;
    stream.on('error', (e) => { traffic.stream = null; guard.fail('traffic.log', e); });
  }
  const loopDelayMs = loopMonitor();
  const current = () => ({ ...base, ...totals.summary(), loopDelayMs: loopDelayMs() });
  let summary = current();
  const save = () => { if (dir) guard.run('summary.json', () => out.writeWhole(path.join(dir, 'summary.json'), out.toJson(summary))); };
  save();
  process.on('SIGINT', () => {
    if (abort.aborted) process.exit(130);
    stop('interrupted');
    console.log('match: stopping: the games in progress are dropped, the finished ones are saved (Ctrl-C again to quit at once)');
  });
  // Killed: every finished game is saved already; the engines' process
  // groups get SIGTERM, so that the games in progress end at once (and are
  // not recorded).
  process.on('SIGTERM', () => {
    stop('terminated');
    endAllEngines('SIGTERM');
  });
  const progress = settings.quiet ? null : new Progress(process.stdout, totals.played + jobs.length);
  if (progress && totals.played) progress.update(totals.played, scoreText(summary));
  await playAll(jobs, settings.concurrency, settings, traffic, abort, async (job, record) => {
    const g = entry(job, record);
    if (dir) guard.run('games.pgn', () => fs.appendFileSync(pgnFile, `${totals.played ? '\n' : ''}${out.gamePgn(job, record, settings)}`));
    // Logged only once its PGN is whole: the log is what a resume keeps.
    if (dir && !guard.error) guard.run('games.jsonl', () => fs.appendFileSync(logFile, `${JSON.stringify(g)}\n`));
    if (guard.error) return;
    if (settings.pgnout) guard.run(settings.pgnout.file, () => fs.appendFileSync(settings.pgnout.file, copyPgn(settings.pgnout, job, record, settings)));
    if (settings.epdout) guard.run(settings.epdout, () => fs.appendFileSync(settings.epdout, epdLine(job, record)));
    totals.add(g, record.latencies);
    summary = current();
    save();
    if (guard.error) return;
    if (!settings.quiet) {
      console.log(`game ${job.id}: ${job.white.name} - ${job.black.name} ${record.result} (${record.reason}), ${record.plies} plies${record.failure ? ': FAILED' : ''}`);
      if (record.failure && record.failure.stderr) console.log(`  stderr of ${record.failure.engine}: ${record.failure.stderr.trim().slice(0, 500)}`);
      progress.update(totals.played, scoreText(summary));
    }
    if (summary.sprt && summary.sprt.decision) stop(`SPRT: ${summary.sprt.decision} accepted after ${summary.sprt.decidedAfter} pairs`);
  });
  if (progress) progress.finish();
  if (stream) await endStream(stream);
  summary.stopped = abort.reason;
  save();
  if (guard.error) {
    const n = summary.played;
    console.error(`match: ${guard.error}; the run stops with ${n} finished game${n === 1 ? '' : 's'} saved in ${dir}: ` +
      `make room and continue with --resume ${dir}`);
    return 3;
  }
  finish(summary, dir, settings.quiet);
  // A run stopped by a signal ends as shells and schedulers read one: 128 + its number.
  if (STOPPED_BY.has(abort.reason)) return STOPPED_BY.get(abort.reason);
  return summary.failures ? 1 : 0;
}

// The PGN of a game for --pgnout: as games.pgn has it, or with "min" the
// tags and moves alone.
function copyPgn(pgnout, job, record, settings) {
  const text = out.gamePgn(job, record, settings);
  return `${pgnout.min ? minimalPgn(text) : text}\n`;
}

// Ends a write stream, also one that a write error has ended already.
function endStream(stream) {
  return new Promise((resolve) => {
    if (stream.destroyed) return resolve();
    stream.on('close', resolve);
    stream.on('error', resolve);
    stream.end();
    return undefined;
  });
}

// The closing lines: the statistics, the latency, where the files are.
function finish(summary, dir, quiet) {
  if (!quiet) {
    const ms = (l) => (!l ? '?' : `median ${l.median ?? '?'} ms, 99th percentile ${l.p99 ?? '?'} ms, max ${l.max ?? '?'} ms`);
    const lat = summary.latencyMs;
    console.log(`${summary.played} of ${summary.scheduled} games played${summary.stopped ? ` (${summary.stopped})` : ''}; ` +
      `${summary.failures} failed, ${summary.timeLosses} lost on time, ${summary.hangs} hung`);
    console.log(`clock charge per move beyond the engine's own time: ${ms(lat.overhead)} (${lat.overhead.count} moves with a reported time); ` +
      `of it the runner's event-loop delay: ${ms(summary.loopDelayMs)}; from a move to the next command: ${ms(lat.reply)}`);
    console.log(scoreText(summary));
    if (summary.engines.length > 2) for (const e of summary.engines) console.log(`${e.name}: ${e.points}/${e.games}, Elo ${e.elo === null ? '?' : e.elo.toFixed(1)}`);
    for (const e of summary.engines) console.log(`peak RSS of ${e.name}: ${e.peakKiB} KiB`);
    for (const x of summary.leftRunning || []) console.log(`left running after game ${x.game}: process ${x.pid} of ${x.engine} (${x.command})`);
  }
  if (dir && summary.played) {
    const report = out.writeReport(dir);
    if (report && !quiet) console.log(report);
  }
}

async function main(argv) {
  // Debian installs its chess engines in /usr/games.
  if (!`:${process.env.PATH}:`.includes(':/usr/games:')) process.env.PATH = `${process.env.PATH}:/usr/games`;
  if (argv[0] === 'merge') return merge(argv.slice(1), finish);
  let settings = parseCommandLine(argv);
  if (settings.help) { console.log(USAGE); return 0; }
  let words = argv;
  if (settings.resume) {
    const old = out.readSummary(settings.resume);
    words = old.argv;
    const again = parseCommandLine([...words, '--out', settings.resume]);
    if (settings.concurrency) again.concurrency = settings.concurrency;
    again.quiet = settings.quiet;
    again.resumed = true;
    settings = again;
  } else if (!argv.some((w) => /^--?(seed|srand)(=|$)/.test(w))) {
    // The seed drawn from the clock is kept, so a resume plays the same run.
    words = [...argv, '--seed', String(settings.seed)];
  }
  return run(settings, words.filter((w, k) => !(w === '--out' || words[k - 1] === '--out')));
}

process.stdout.on('error', () => process.exit(1));
main(process.argv.slice(2)).then((code) => process.exit(code), (err) => {
  if (err instanceof OutputError) {
    console.error(`match: ${err.message}`);
    process.exit(2);
  }
  if (err instanceof UsageError || /^no summary\.json/.test(err.message)) {
    console.error(`match: ${err.message}\n(run with --help for the options)`);
    process.exit(2);
  }
  console.error(err.stack || String(err));
  process.exit(2);
});
