// The runner's command line: the tester's key=value form, today's
// positional form, and one clear error for each kind of bad input.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { parseCommandLine, UsageError } = require('../cli');

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'cli-'));
test.after(() => fs.rmSync(dir, { recursive: true, force: true }));
// A build directory with stand-ins for our engines.
// and for a Debian engine on PATH.
for (const name of ['korvelan', 'braskovel', 'phalanx']) fs.writeFileSync(path.join(dir, name), '', { mode: 0o755 });
const epd = path.join(dir, 'o.epd');
fs.writeFileSync(epd, 'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -\n4k3/8/8/8/8/8/4P3/4K3 w - -\n');
const env = { BUILD_DIR: dir, PATH: `${dir}:${process.env.PATH}` };
const parse = (words, e = env) => parseCommandLine(words, e, 8);

test('engines, each, and the run settings', () => {
  const s = parse([
    '--engine', 'cmd=node x.js', 'name=A', 'proto=uci', 'option.UCI_Elo=1400', 'option.Hash=16',
    '--engine', 'name=korvelan', 'tc=40/60',
    '--each', 'tc=10+0.1', '--tournament', 'match', '--games', '4', '--rounds=3', '--concurrency', '2',
    '--openings', `file=${epd}`, 'order=random', 'start=2',
    '--resign', 'count=3', 'score=600', '--draw', 'number=40', 'count=8', 'score=10',
    '--sprt', 'elo0=0', 'elo1=5', '--seed', '77', '--shard', '2/4', '--max-plies', '300', '--quiet', '--out', 'o',
  ]);
  const [a, k] = s.engines;
  assert.deepStrictEqual([a.name, a.cmd, a.proto, a.options, a.tc], ['A', 'node x.js', 'uci', { UCI_Elo: '1400', Hash: '16' }, { moves: 0, baseMs: 10000, incMs: 100 }]);
  assert.deepStrictEqual([k.name, k.cmd, k.builtin, k.tc.moves, path.basename(k.files[1])], ['korvelan', path.join(dir, 'korvelan'), true, 40, 'k2.txt']);
  assert.deepStrictEqual([s.tournament, s.games, s.rounds, s.concurrency, s.seed, s.maxPlies, s.quiet, s.out], ['match', 4, 3, 2, 77, 300, true, 'o']);
  assert.deepStrictEqual([s.openings.order, s.openings.start, s.openings.list.length], ['random', 2, 2]);
  assert.deepStrictEqual(s.resign, { count: 3, score: 600, twoSided: true });
  assert.deepStrictEqual(s.draw, { number: 40, count: 8, score: 10 });
  assert.deepStrictEqual(s.sprt, { elo0: 0, elo1: 5, alpha: 0.05, beta: 0.05, model: 'logistic' });
  assert.deepStrictEqual(s.shard, { index: 2, count: 4 });
});

test("today's positional form and the defaults", () => {
  const s = parse(['korvelan', 'braskovel', '6', '60+1']);
  assert.deepStrictEqual(s.engines.map((e) => [e.name, e.tc.baseMs, e.tc.incMs]), [['korvelan', 60000, 1000], ['braskovel', 60000, 1000]]);
  assert.deepStrictEqual([s.games, s.rounds, s.tournament, s.concurrency, s.ponder, s.maxPlies], [6, 1, 'round-robin', 7, false, 400]);
  const p = parse(['phalanx', 'korvelan']);
  assert.strictEqual(p.engines[0].cmd, 'phalanx -l-');
  assert.strictEqual(p.engines[0].tc.moves, 40);
  assert.strictEqual(parse(['korvelan', 'braskovel'], { ...env, CI_CORES: '2' }).concurrency, 2);
  assert.strictEqual(parse(['korvelan', 'braskovel'], { ...env, CI_CORES: '64' }).concurrency, 8, 'more than the cores');
  assert.deepStrictEqual(parse(['--help']), { help: true });
  assert.deepStrictEqual(parse(['--resume', 'd', '--concurrency', '3']), { resume: 'd', quiet: false, concurrency: 3 });
});

test('bad input: one message each', () => {
  const two = ['--engine', 'name=korvelan', '--engine', 'name=braskovel'];
  const cases = [
    [['--engine', 'cmd=no-such-engine-here', ...two], /no such engine program: no-such-engine-here/],
    [['--engine', 'name=X', ...two], /cmd= is needed for X/],
    [[...two, '--bogus'], /Unknown option '--bogus'/],
    [[...two, '--games'], /argument missing/],
    [[...two, '--each', 'tc=40/x'], /korvelan: bad time control "40\/x"/],
    [[...two, '--each', 'tc=0/60'], /bad time control/],
    [[...two, '--each', 'colour=red'], /--each: unknown key "colour"/],
    [['--engine', 'name=korvelan', 'proto=uci2', '--engine', 'name=braskovel'], /proto must be xboard or uci/],
    [['--engine', 'name=korvelan'], /at least two engines/],
    [[...two, '--engine', 'name=korvelan'], /two engines are named korvelan/],
    [[...two, '--games', '0'], /--games: "0" is not a whole number from 1 up/],
    [[...two, '--concurrency', 'x'], /--concurrency/],
    [[...two, '--shard', '5/4'], /--shard: expected K\/N with 1 <= K <= N, got "5\/4"/],
    [[...two, '--shard', '0/4'], /--shard/],
    [[...two, '--sprt', 'elo0=5', 'elo1=0'], /elo1 must be above elo0/],
    [[...two, '--sprt', 'elo1=5'], /--sprt elo0/],
    [[...two, '--openings', 'file=/no/such.epd'], /cannot read the openings file \/no\/such\.epd/],
    [[...two, '--openings', `file=${epd}`, 'order=shuffle'], /order must be random or sequential/],
    [[...two, '--openings', `file=${epd}`, 'start=3'], /start: "3" is not a whole number from 1 to 2/],
    [[...two, '--resign', 'count=3'], /--resign score/],
    [[...two, '--tournament', 'swiss'], /--tournament/],
    [['--tournament', 'match', ...two, '--engine', 'cmd=node', 'name=c'], /exactly two engines/],
    [['korvelan'], /ENGINE1 ENGINE2/],
    [['--resume', 'd', '--games', '4'], /--resume takes only --quiet and --concurrency/],
  ];
  for (const [words, re] of cases) {
    assert.throws(() => parse(words), (e) => e instanceof UsageError && re.test(e.message), words.join(' '));
  }
  assert.throws(() => parse(['korvelan', 'braskovel'], { ...env, BUILD_DIR: path.join(dir, 'none') }), /no engine .*none\/korvelan \(build it/);
});

test("testers' options: limits, groups of games, outputs and other testers' spellings", () => {
  const uci = (...kv) => ['--engine', 'cmd=node u.js', 'name=U', 'proto=uci', ...kv];
  const xb = (...kv) => ['--engine', 'cmd=node x.js', 'name=X', ...kv];
  const [u, x] = parse([...uci('st=0.5', 'depth=9', 'nodes=5000', 'timemargin=30'), ...xb('tc=1:30+1', 'plies=4')]).engines;
  assert.deepStrictEqual([u.tc.moveMs, u.depth, u.nodes, u.timeMarginMs], [500, 9, 5000, 30]);
  assert.deepStrictEqual([x.tc.baseMs, x.tc.incMs, x.depth, x.timeMarginMs], [90000, 1000, 4, 0]);
  assert.strictEqual(parse([...uci('tc=inf', 'depth=3'), ...xb()]).engines[0].tc.infinite, true);
  // An engine's own st= replaces the shared tc=.
  assert.strictEqual(parse([...uci('st=2'), ...xb(), '--each', 'tc=10+0.1']).engines[0].tc.moveMs, 2000);
  const s = parse(['-engine', 'name=korvelan', '-engine', 'name=braskovel', '-repeat', '-noswap', '-recover', '-srand', '9',
    '-maxmoves', '50', '-pgnout', 'p.pgn', 'min', '-epdout', 'file=e.epd', '-event', 'Test 1', '-tournament', 'roundrobin',
    '-resign', 'movecount=3', 'score=500', 'twosided=false', '-draw', 'movenumber=30', 'movecount=6', 'score=5']);
  assert.deepStrictEqual([s.repeat, s.swap, s.paired, s.recover, s.seed, s.maxPlies, s.event, s.tournament],
    [2, false, false, true, 9, 100, 'Test 1', 'round-robin']);
  assert.deepStrictEqual([s.pgnout, s.epdout], [{ file: path.resolve('p.pgn'), min: true }, path.resolve('e.epd')]);
  assert.deepStrictEqual([s.resign, s.draw], [{ count: 3, score: 500, twoSided: false }, { number: 30, count: 6, score: 5 }]);
  const r = parse(['korvelan', 'braskovel', '--repeat', '1', '--pgnout', 'file=q.pgn', 'min=true']);
  assert.deepStrictEqual([r.repeat, r.swap, r.paired, r.pgnout.min], [1, true, false, true]);
  assert.strictEqual(parse(['korvelan', 'braskovel']).paired, true);

  const two = ['--engine', 'name=korvelan', '--engine', 'name=braskovel'];
  const bad = [
    [[...two, '--each', 'tc=1:75'], /bad time control "1:75"/],
    [[...two, '--each', 'tc=1:60+1'], /bad time control "1:60\+1"/],
    [[...uci('tc=10', 'st=1'), ...xb()], /tc= and st= exclude each other/],
    [[...uci('tc=inf'), ...xb()], /tc=inf needs depth= or nodes=/],
    [[...uci(), ...xb('nodes=100')], /X: nodes= xboard has no node limit/],
    [[...uci(), ...xb('tc=inf', 'depth=3')], /an xboard engine needs a clock/],
    [['--engine', 'name=korvelan', 'depth=5', '--engine', 'name=braskovel'], /korvelan plays by its clock only: it cannot honour depth=/],
    [[...two, '--each', 'st=1'], /korvelan plays by its clock only: it cannot honour st=/],
    [[...uci('st=0'), ...xb()], /bad st= "0"/],
    [[...uci('timemargin=-1'), ...xb()], /timemargin/],
    [[...two, '--repeat', '0'], /--repeat/],
    [[...two, '--pgnout', 'a.pgn', 'min=maybe'], /--pgnout: unknown word "min=maybe"/],
    [[...two, '--draw', 'number=3', 'movenumber=3', 'count=2', 'score=1'], /movenumber= and number= are one key/],
    [[...two, '--resign', 'count=3', 'score=5', 'twosided=maybe'], /twosided: true or false/],
    [[...two, '--maxmoves', '5', '--max-plies', '9'], /give one/],
  ];
  for (const [words, re] of bad) {
    assert.throws(() => parse(words), (e) => e instanceof UsageError && re.test(e.message), words.join(' '));
  }
});
