// The runner's command line, read with util.parseArgs into the settings of
// a run.  Options that take several key=value words (--engine, --each,
// --openings, --resign, --draw, --sprt) gather the words that follow them.
// Every error is a UsageError with one message, raised before any game.
'use strict';
const fs = require('fs');
const path = require('path');
const { parseArgs } = require('util');
const { parseTimeControl, parseMoveTime } = require('./timecontrol');
const { readOpenings, OpeningError } = require('./openings');
const { SPRT_MODELS } = require('./stats');

class UsageError extends Error {}

const ROOT = path.resolve(__dirname, '..');
// Our engines by their bare names: the built program, started in a fresh
// directory holding the start-position file and the book.
const BUILT = new Set(['korvelan', 'braskovel']);
const BUILT_FILES = ['plansza1.txt', 'k2.txt'];
// Debian engines of today's positional form that need a word more.
const KNOWN_COMMANDS = { phalanx: 'phalanx -l-' };

const USAGE = `usage: match.sh [options]            (the runner)
       match.sh ENGINE1 ENGINE2 [GAMES [TC]] [options]
       match.sh merge DIR... --out DIR [--partial]  (joins the outputs of
                          every shard of a run; refused, naming what is
                          missing, unless each shard is there whole, or
                          --partial; --out is never a shard's directory)

  --engine KEY=VALUE...   one engine (give two or more); keys:
        cmd=COMMAND         command line, run by /bin/sh in the engine's
                            working directory
        name=NAME           name in the PGN and the tables; korvelan or
                            braskovel without cmd= mean the built engines
                            (BUILD_DIR, default build/) with their data files,
                            as does cmd= naming one of those programs
        proto=xboard|uci    protocol (default xboard)
        dir=DIR             working directory (default: a fresh one a game)
        tc=TC               time control: MOVES/SECONDS (40/60), SECONDS+INC
                            (60+0.6, 1:00+0.6; seconds of M:SS under 60),
                            SECONDS, or inf (no clock: UCI with depth= or
                            nodes=)
        st=SECONDS          a fixed time a move instead of tc= (UCI movetime,
                            xboard st)
        depth=N             search depth limit (UCI go depth, xboard sd)
        nodes=N             node limit (UCI go nodes only)
        timemargin=MS       a move up to MS over its clock is not a loss on
                            time (default 0)
                            (our engines take tc= only: they play by their
                            clock; their UCI and xboard adapters take all)
        option.NAME=VALUE   UCI option set before every game (xboard: sent as
                            "option NAME=VALUE"); each engine given options is
                            started once before the first game, and an option
                            it does not declare is refused
  --each KEY=VALUE...     keys for every engine that does not set them
  --tournament T          match, gauntlet (the first engine meets each other)
                          or round-robin (default round-robin)
  --games N               games per pairing and round (default 2)
  --repeat N              games a pairing plays from one opening (default
                          2: a pair, colours swapped; alone it means 2)
  --noswap                colours never swapped: the first engine of a
                          pairing is always White (no pairs: the statistics
                          then count games, not pairs)
  --rounds N              rounds (default 1)
  --concurrency N         games at once (default: cores less one)
  --openings KEY=VALUE... file=FILE format=epd|pgn order=random|sequential
                          plies=N (PGN: moves taken) start=K (first opening);
                          each opening is played twice, colours swapped;
                          an opening that is illegal (the side not to move
                          in check, kings side by side, a wrong piece count)
                          or over (mate, stalemate, insufficient material)
                          is refused with its line
  --skip-bad-openings     list such openings and leave them out instead
  --resign count=C score=S [twosided=false]  a side whose score is at or
                          below -S centipawns for C moves in a row, with the
                          opponent agreeing (twosided=false: its own score
                          alone), loses
  --draw number=N count=C score=S  from move N, both scores within S
                          centipawns of 0 for C moves in a row: a draw
  --max-plies N           a draw after N plies (default 400; --maxmoves N
                          counts moves: 2N plies)
  --sprt elo0=E0 elo1=E1 alpha=A beta=B model=M  stop when the sequential
                          test on the pairs decides (alpha and beta default
                          0.05); model=logistic (default: the bounds are
                          Elo) or normalized (the bounds are normalised Elo,
                          as fishtest and fastchess take them).  With
                          --shard no shard stops: the merge decides
  --ponder                let engines think on the opponent's time (default:
                          "easy" to xboard engines, no "go ponder" to UCI)
  --seed N                seed of every random choice (default: from the clock;
                          --srand N is the same)
  --margin S              a move later than the clock (and timemargin=) plus
                          S seconds is a hang (default 5; tc=inf: 10 minutes
                          plus S)
  --grace S               after a mate or stalemate, the time the side on
                          move has to print a result line; a move in it is a
                          fault (default 1)
  --log-limit MIB         engine traffic logged per game; the rest of a
                          game's traffic is dropped with a note (default 16)
  --event NAME            the PGN's Event tag (default "match")
  --out DIR               write games.pgn, games.jsonl, summary.json,
                          report.html and the traffic log there; the directory is
                          locked while the run plays (a second runner on it
                          is refused), and a write that fails (a full disk)
                          stops the run with exit status 3, the finished
                          games kept for --resume
  --pgnout FILE [min]     append each game's PGN to FILE too (min: the tags
                          of the seven-tag roster and the moves alone)
  --epdout FILE           append each game's final position to FILE as EPD
  --keep-failed           keep the engines' working directories of failed
                          games (default: removed, as every other game's)
  --recover               accepted for cutechess-cli's sake: every game
                          starts fresh engines, so a crash loses only its
                          game and the run goes on
  --resume DIR            continue the interrupted run whose output is DIR
  --shard K/N             play only the K-th of N shares of the run
  --quiet                 no progress line or game lines
  --help                  this text

cutechess-cli's and fastchess's spellings are taken as well: options with
one dash (-engine, -each, -games, -rounds, -repeat, -noswap, -pgnout ...),
movenumber= and movecount= in --draw and --resign, plies= for depth=,
file=FILE in --pgnout and --epdout, min=true, and roundrobin.
Exit status: 0 every game clean, 1 a game failed, 2 bad input (before any
game), 3 an output could not be written, 130/143 stopped by SIGINT/SIGTERM.`;

const GROUPS = ['engine', 'each', 'openings', 'resign', 'draw', 'sprt', 'pgnout', 'epdout'];
const OPTIONS = {
  engine: { type: 'string', multiple: true },
  each: { type: 'string' },
  tournament: { type: 'string' },
  games: { type: 'string' },
  rounds: { type: 'string' },
  repeat: { type: 'string' },
  noswap: { type: 'boolean' },
  concurrency: { type: 'string' },
  openings: { type: 'string' },
  'skip-bad-openings': { type: 'boolean' },
  resign: { type: 'string' },
  draw: { type: 'string' },
  'max-plies': { type: 'string' },
  maxmoves: { type: 'string' },
  sprt: { type: 'string' },
  ponder: { type: 'boolean' },
  seed: { type: 'string' },
  srand: { type: 'string' },
  margin: { type: 'string' },
  grace: { type: 'string' },
  'log-limit': { type: 'string' },
  event: { type: 'string' },
  out: { type: 'string' },
  pgnout: { type: 'string' },
  epdout: { type: 'string' },
  'keep-failed': { type: 'boolean' },
  recover: { type: 'boolean' },
  resume: { type: 'string' },
  shard: { type: 'string' },
  quiet: { type: 'boolean' },
  help: { type: 'boolean', short: 'h' },
};

// cutechess-cli and fastchess spell their options with one dash
// (-engine, -each, -pgnout ...): those are read as ours.  Their -repeat
// may stand alone, meaning 2.
function normalWords(argv) {
  const out = [];
  argv.forEach((w, i) => {
    const m = /^-([a-z][a-z-]+)(=.*)?$/.exec(w);
    const word = m && OPTIONS[m[1]] ? `--${m[1]}${m[2] || ''}` : w;
    out.push(word);
    if (word === '--repeat' && !/^\d+$/.test(argv[i + 1] || '')) out.push('2');
  });
  return out;
}

// Splits the words after a group option into {key: value}.
function keyValues(words, option, allowed) {
  const out = {};
  for (const w of words) {
    const eq = w.indexOf('=');
    if (eq <= 0) throw new UsageError(`--${option}: expected KEY=VALUE, got "${w}"`);
    const key = w.slice(0, eq);
    if (!allowed(key)) throw new UsageError(`--${option}: unknown key "${key}"`);
    out[key] = w.slice(eq + 1);
  }
  return out;
}

// A number from an option's text within [min, max]; integers unless `real`.
function number(text, what, { min = 0, max = Infinity, real = false } = {}) {
  const n = Number(text);
  const ok = text !== undefined && text !== '' && Number.isFinite(n) && (real || Number.isInteger(n)) && n >= min && n <= max;
  if (!ok) throw new UsageError(`${what}: "${text}" is not ${real ? 'a number' : 'a whole number'} from ${min}${max < Infinity ? ` to ${max}` : ' up'}`);
  return n;
}

// Reads the words into options and groups of key=value words; positional
// words (today's ENGINE1 ENGINE2 GAMES TC form) are returned apart.
function readWords(argv) {
  let parsed;
  try {
    parsed = parseArgs({ args: normalWords(argv), options: OPTIONS, allowPositionals: true, tokens: true, strict: true });
  } catch (e) {
    throw new UsageError(e.message.replace(/\. To specify.*$/s, ''));
  }
  const opts = { groups: Object.fromEntries(GROUPS.map((g) => [g, []])), positionals: [] };
  let group = null;
  for (const t of parsed.tokens) {
    if (t.kind === 'option') {
      group = GROUPS.includes(t.name) ? [t.value] : null;
      if (group) opts.groups[t.name].push(group);
      else opts[t.name] = t.value === undefined ? true : t.value;
    } else if (t.kind === 'positional') {
      if (group && (t.value.includes('=') || (group === opts.groups.pgnout.at(-1) && t.value === 'min'))) group.push(t.value);
      else { group = null; opts.positionals.push(t.value); }
    }
  }
  return opts;
}

// Where a command's program is: a path, or a name on PATH (and /usr/games).
function findProgram(cmd, dir, envPath) {
  const prog = cmd.trim().split(/\s+/)[0];
  const usable = (f) => { try { fs.accessSync(f, fs.constants.X_OK); return fs.statSync(f).isFile(); } catch (e) { return false; } };
  if (prog.includes('/')) return usable(path.resolve(dir || '.', prog)) ? prog : null;
  const dirs = `${envPath || ''}:/usr/games`.split(':').filter(Boolean);
  return dirs.some((d) => usable(path.join(d, prog))) ? prog : null;
}

const ENGINE_KEYS = new Set(['cmd', 'name', 'proto', 'dir', 'tc', 'st', 'depth', 'nodes', 'timemargin', 'plies']);
// Other testers' spellings of an engine's keys: fastchess limits the depth
// with plies=.
const ENGINE_ALIASES = { plies: 'depth' };
const engineKey = (k) => ENGINE_KEYS.has(k) || /^option\..+/.test(k);

// One side's key=value words with the aliases read as our keys; tc= and st=
// exclude each other.
function sideWords(words, option) {
  const kv = {};
  for (const [k, v] of Object.entries(keyValues(words, option, engineKey))) kv[ENGINE_ALIASES[k] || k] = v;
  if (kv.tc !== undefined && kv.st !== undefined) throw new UsageError(`--${option}: tc= and st= exclude each other`);
  return kv;
}

// The clock and search limits of an engine: tc (a clock, st= as a clock
// of one move, or none), depth, nodes and the time margin (ms), checked
// against what its protocol and our engines can honour.
function limits(spec, kv) {
  const what = (k) => `${spec.name}: ${k}=`;
  let tc;
  try {
    tc = kv.st !== undefined ? parseMoveTime(kv.st) : parseTimeControl(kv.tc || '40/60');
  } catch (e) {
    throw new UsageError(`${spec.name}: ${e.message}`);
  }
  const depth = kv.depth === undefined ? null : number(kv.depth, what('depth'), { min: 1, max: 1000 });
  const nodes = kv.nodes === undefined ? null : number(kv.nodes, what('nodes'), { min: 1 });
  const marginMs = kv.timemargin === undefined ? 0 : number(kv.timemargin, what('timemargin'), { min: 0, max: 3600000 });
  // Our engines read only their own clock ("time").
  const extra = [kv.st !== undefined && 'st=', depth && 'depth=', nodes && 'nodes=', tc.infinite && 'tc=inf'].filter(Boolean);
  if (spec.builtin && extra.length) throw new UsageError(`${spec.name} plays by its clock only: it cannot honour ${extra.join(', ')} (its UCI or xboard adapter can)`);
  if (spec.proto === 'xboard' && nodes) throw new UsageError(`${what('nodes')} xboard has no node limit (use depth= for sd, or a UCI engine)`);
  if (spec.proto === 'xboard' && tc.infinite) throw new UsageError(`${spec.name}: tc=inf: an xboard engine needs a clock (tc= or st=)`);
  if (tc.infinite && !depth && !nodes) throw new UsageError(`${spec.name}: tc=inf needs depth= or nodes=, or the engine would think for ever`);
  return { tc, depth, nodes, marginMs };
}

// One engine's settings from its key=value words and those of --each
// (its own win: its st= replaces the shared tc=, and its tc= the shared st=).
function engineSpec(words, each, build, envPath) {
  const own = sideWords(words, 'engine');
  const shared = { ...each };
  if (own.st !== undefined) delete shared.tc;
  if (own.tc !== undefined) delete shared.st;
  const kv = { ...shared, ...own };
  const spec = { name: kv.name, proto: kv.proto || 'xboard', dir: kv.dir, options: {}, files: [], loose: true };
  for (const [k, v] of Object.entries(kv)) if (k.startsWith('option.')) spec.options[k.slice(7)] = v;
  if (!['xboard', 'uci'].includes(spec.proto)) throw new UsageError(`--engine: proto must be xboard or uci, not "${spec.proto}"`);
  // The built engine by its name alone, or by its program's path under
  // another name (an engine playing itself).
  const built = !kv.cmd ? BUILT.has(kv.name) && kv.name
    : [...BUILT].find((b) => path.resolve(kv.cmd.trim()) === path.join(build, b));
  if (built) {
    spec.cmd = path.join(build, built);
    spec.files = BUILT_FILES.map((f) => path.join(ROOT, 'data', f));
    spec.builtin = true;
    spec.loose = false;
    if (!fs.existsSync(spec.cmd)) throw new UsageError(`no engine ${spec.cmd} (build it: bash tools/build-engines.sh)`);
  } else {
    if (!kv.cmd) throw new UsageError(`--engine: cmd= is needed${kv.name ? ` for ${kv.name}` : ''}`);
    spec.cmd = kv.cmd;
    if (spec.dir && !fs.existsSync(spec.dir)) throw new UsageError(`--engine: no directory ${spec.dir}`);
    if (!findProgram(spec.cmd, spec.dir, envPath)) throw new UsageError(`no such engine program: ${spec.cmd.trim().split(/\s+/)[0]}`);
  }
  const program = path.basename(spec.cmd.trim().split(/\s+/)[0]);
  spec.name = spec.name || program;
  // Debian's fairymax sometimes crashes on "computer", which it does not know.
  if (program === 'fairymax') spec.computer = false;
  const l = limits(spec, kv);
  spec.tc = l.tc;
  spec.depth = l.depth;
  spec.nodes = l.nodes;
  spec.timeMarginMs = l.marginMs;
  return spec;
}

// Today's positional form: ENGINE1 ENGINE2 [GAMES [TC]], an engine being
// korvelan, braskovel or a command line.
function positionalEngines(words) {
  if (words.length < 2 || words.length > 4) throw new UsageError(`expected ENGINE1 ENGINE2 [GAMES [TC]], got "${words.join(' ')}"`);
  const engine = (w) => (BUILT.has(w) ? [`name=${w}`] : [`cmd=${KNOWN_COMMANDS[w] || w}`]);
  const tc = words[3] ? [`tc=${words[3]}`] : [];
  return { engines: [[...engine(words[0]), ...tc], [...engine(words[1]), ...tc]], games: words[2] };
}

function onlyGroup(groups, name) {
  if (groups[name].length > 1) throw new UsageError(`--${name} given twice`);
  return groups[name][0];
}

// cutechess-cli's and fastchess's keys of --resign and --draw.
function aliased(kv) {
  const out = { ...kv };
  for (const [theirs, ours] of [['movenumber', 'number'], ['movecount', 'count']]) {
    if (out[theirs] !== undefined) {
      if (out[ours] !== undefined) throw new UsageError(`${theirs}= and ${ours}= are one key: give one`);
      out[ours] = out[theirs];
      delete out[theirs];
    }
  }
  return out;
}

// --max-plies N, or cutechess's --maxmoves N (moves of each side).
function maxPlies(o) {
  if (o.maxmoves !== undefined && o['max-plies'] !== undefined) throw new UsageError('--maxmoves and --max-plies: give one');
  if (o.maxmoves !== undefined) return 2 * number(o.maxmoves, '--maxmoves', { min: 1 });
  return o['max-plies'] === undefined ? 400 : number(o['max-plies'], '--max-plies', { min: 1 });
}

// --seed N, or cutechess's --srand N.
function seed(o) {
  if (o.seed !== undefined && o.srand !== undefined) throw new UsageError('--srand and --seed: give one');
  const text = o.seed !== undefined ? o.seed : o.srand;
  return text === undefined ? Date.now() % 1000000007 : number(text, o.seed !== undefined ? '--seed' : '--srand', { min: 0, max: 2 ** 32 - 1 });
}

// --pgnout FILE [min] (cutechess) or --pgnout file=FILE min=true (fastchess).
function pgnOut(words) {
  const [first, ...rest] = words;
  const file = first.startsWith('file=') ? first.slice(5) : first;
  if (!file) throw new UsageError('--pgnout: a file is needed');
  let min = false;
  for (const w of rest) {
    if (w === 'min' || w === 'min=true') min = true;
    else if (w !== 'min=false') throw new UsageError(`--pgnout: unknown word "${w}" (FILE [min])`);
  }
  return { file: path.resolve(file), min };
}

// --epdout FILE or --epdout file=FILE.
function epdOut(words) {
  if (words.length > 1) throw new UsageError(`--epdout: unknown word "${words[1]}"`);
  const file = words[0].startsWith('file=') ? words[0].slice(5) : words[0];
  if (!file) throw new UsageError('--epdout: a file is needed');
  return path.resolve(file);
}

// The settings of a run from its command-line words; throws UsageError.
// env: BUILD_DIR (our engines' build directory) and CI_CORES; cores: those
// this process may run on (they follow taskset; CI_CORES may only lower them).
function parseCommandLine(argv, env = process.env, cores = require('os').availableParallelism()) {
  const o = readWords(argv);
  if (o.help) return { help: true };
  const g = o.groups;
  const build = path.resolve(env.BUILD_DIR || path.join(ROOT, 'build'));
  if (o.resume) {
    // The run's own settings come back from its summary; only these two
    // may change.
    const other = Object.keys(o).filter((k) => !['groups', 'positionals', 'resume', 'quiet', 'concurrency'].includes(k));
    if (other.length || o.positionals.length || GROUPS.some((n) => g[n].length)) {
      throw new UsageError('--resume takes only --quiet and --concurrency: the other settings are those of the run it continues');
    }
    return {
      resume: o.resume, quiet: Boolean(o.quiet),
      concurrency: o.concurrency === undefined ? undefined : number(o.concurrency, '--concurrency', { min: 1 }),
    };
  }
  let engineWords = g.engine;
  let games = o.games;
  if (o.positionals.length) {
    if (engineWords.length) throw new UsageError(`unexpected words: ${o.positionals.join(' ')}`);
    const p = positionalEngines(o.positionals);
    engineWords = p.engines;
    games = games || p.games;
  }
  const each = g.each.length ? sideWords(onlyGroup(g, 'each'), 'each') : {};
  const engines = engineWords.map((w) => engineSpec(w, each, build, env.PATH));
  if (engines.length < 2) throw new UsageError('give at least two engines (--engine cmd=... or ENGINE1 ENGINE2)');
  const names = engines.map((e) => e.name);
  const dup = names.find((n, i) => names.indexOf(n) !== i);
  if (dup) throw new UsageError(`two engines are named ${dup}: give them distinct name=`);

  // fastchess writes roundrobin.
  const tournament = o.tournament === 'roundrobin' ? 'round-robin' : o.tournament || 'round-robin';
  if (!['match', 'gauntlet', 'round-robin'].includes(tournament)) throw new UsageError(`--tournament: match, gauntlet or round-robin, not "${tournament}"`);
  if (tournament === 'match' && engines.length !== 2) throw new UsageError('--tournament match takes exactly two engines');

  const defaultConcurrency = Math.max(1, Math.min(Number(env.CI_CORES) || cores - 1, cores));
  const settings = {
    engines, tournament,
    games: games === undefined ? 2 : number(games, '--games', { min: 1 }),
    rounds: o.rounds === undefined ? 1 : number(o.rounds, '--rounds', { min: 1 }),
    concurrency: o.concurrency === undefined ? defaultConcurrency : number(o.concurrency, '--concurrency', { min: 1 }),
    maxPlies: maxPlies(o),
    repeat: o.repeat === undefined ? 2 : number(o.repeat, '--repeat', { min: 1, max: 1000 }),
    swap: !o.noswap,
    margin: o.margin === undefined ? 5 : number(o.margin, '--margin', { min: 0, real: true }),
    grace: o.grace === undefined ? 1 : number(o.grace, '--grace', { min: 0, max: 60, real: true }),
    logLimitMiB: o['log-limit'] === undefined ? 16 : number(o['log-limit'], '--log-limit', { min: 0, real: true }),
    ponder: Boolean(o.ponder),
    quiet: Boolean(o.quiet),
    seed: seed(o),
    event: o.event === undefined ? 'match' : o.event,
    out: o.out,
    skipBadOpenings: Boolean(o['skip-bad-openings']),
    keepFailed: Boolean(o['keep-failed']),
    recover: Boolean(o.recover),
    pgnout: g.pgnout.length ? pgnOut(onlyGroup(g, 'pgnout')) : null,
    epdout: g.epdout.length ? epdOut(onlyGroup(g, 'epdout')) : null,
    openings: null, resign: null, draw: null, sprt: null, shard: null,
  };
  // Games in colour-swapped pairs of one opening, which the pentanomial
  // statistics need; --repeat N and --noswap make other groups.
  settings.paired = settings.repeat === 2 && settings.swap;

  if (g.openings.length) {
    const kv = keyValues(onlyGroup(g, 'openings'), 'openings', (k) => ['file', 'format', 'order', 'plies', 'start'].includes(k));
    if (!kv.file) throw new UsageError('--openings: file= is needed');
    if (kv.format && !['epd', 'pgn'].includes(kv.format)) throw new UsageError(`--openings: format must be epd or pgn, not "${kv.format}"`);
    const order = kv.order || 'sequential';
    if (!['random', 'sequential'].includes(order)) throw new UsageError(`--openings: order must be random or sequential, not "${order}"`);
    const plies = kv.plies === undefined ? undefined : number(kv.plies, '--openings plies', { min: 0 });
    let list;
    try {
      list = readOpenings({ file: kv.file, format: kv.format, plies, skipBad: settings.skipBadOpenings });
    } catch (e) {
      if (e instanceof OpeningError) throw new UsageError(e.message);
      throw e;
    }
    const start = kv.start === undefined ? 1 : number(kv.start, '--openings start', { min: 1, max: list.length });
    settings.openings = { file: path.resolve(kv.file), format: kv.format, order, plies, start, list, bad: list.bad };
  }
  if (g.resign.length) {
    const kv = aliased(keyValues(onlyGroup(g, 'resign'), 'resign', (k) => ['count', 'movecount', 'score', 'twosided'].includes(k)));
    if (kv.twosided !== undefined && !['true', 'false'].includes(kv.twosided)) throw new UsageError(`--resign twosided: true or false, not "${kv.twosided}"`);
    settings.resign = {
      count: number(kv.count, '--resign count', { min: 1 }), score: number(kv.score, '--resign score', { min: 1 }),
      twoSided: kv.twosided !== 'false',
    };
  }
  if (g.draw.length) {
    const kv = aliased(keyValues(onlyGroup(g, 'draw'), 'draw', (k) => ['number', 'movenumber', 'count', 'movecount', 'score'].includes(k)));
    settings.draw = {
      number: number(kv.number, '--draw number', { min: 0 }),
      count: number(kv.count, '--draw count', { min: 1 }),
      score: number(kv.score, '--draw score', { min: 0 }),
    };
  }
  if (g.sprt.length) {
    const kv = keyValues(onlyGroup(g, 'sprt'), 'sprt', (k) => ['elo0', 'elo1', 'alpha', 'beta', 'model'].includes(k));
    const real = (k, d, range) => (kv[k] === undefined && d !== undefined ? d : number(kv[k], `--sprt ${k}`, { real: true, ...range }));
    const sprt = {
      elo0: real('elo0', undefined, { min: -1000, max: 1000 }),
      elo1: real('elo1', undefined, { min: -1000, max: 1000 }),
      alpha: real('alpha', 0.05, { min: 1e-6, max: 0.5 }),
      beta: real('beta', 0.05, { min: 1e-6, max: 0.5 }),
      model: kv.model || 'logistic',
    };
    if (!SPRT_MODELS.includes(sprt.model)) throw new UsageError(`--sprt: model must be ${SPRT_MODELS.join(' or ')}, not "${sprt.model}"`);
    if (sprt.elo1 <= sprt.elo0) throw new UsageError('--sprt: elo1 must be above elo0');
    if (engines.length !== 2) throw new UsageError('--sprt takes exactly two engines');
    if (!settings.paired) throw new UsageError('--sprt tests game pairs: it takes neither --noswap nor a --repeat other than 2');
    settings.sprt = sprt;
  }
  if (o.shard !== undefined) {
    const m = /^(\d+)\/(\d+)$/.exec(o.shard);
    if (!m || Number(m[2]) < 1 || Number(m[1]) < 1 || Number(m[1]) > Number(m[2])) {
      throw new UsageError(`--shard: expected K/N with 1 <= K <= N, got "${o.shard}"`);
    }
    settings.shard = { index: Number(m[1]), count: Number(m[2]) };
  }
  return settings;
}

module.exports = { parseCommandLine, UsageError, USAGE };
