// The engine-process driver shared by the referee and the web server: starts
// an xboard-protocol engine in a fresh working directory, turns its output
// into line events on a queue, answers its feature lines as xboard does,
// sends commands and ends the process.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

// Features xboard knows; the others are rejected.
const KNOWN_FEATURES = new Set(['ping', 'setboard', 'playother', 'san', 'usermove', 'time', 'draw',
  'sigint', 'sigterm', 'reuse', 'analyze', 'myname', 'variants', 'colors', 'ics', 'name', 'pause',
  'nps', 'debug', 'memory', 'smp', 'egt', 'option', 'exclude', 'setscore', 'highlight', 'done']);

// One engine process: its own working directory, a line reader that feeds
// the shared event queue, and what it announced with "feature".
// options.log(label, direction, text) receives all traffic; options.dirPrefix
// names the working directory under the system's temporary directory.
class Engine {
  constructor(cmd, files, label, events, options = {}) {
    this.cmd = cmd;
    this.files = files;
    this.label = label;
    this.events = events;
    this.log = options.log || (() => {});
    this.dirPrefix = options.dirPrefix || 'referee-';
    this.features = {};
    this.declared = [];
    this.peakKiB = 0;
    this.exited = null;
  }

  // Starts the process in a fresh working directory holding copies of the
  // files and, from `written` ({name: text}), files made for this game.
  start(written = {}) {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), this.dirPrefix));
    // A start that fails (a file missing, no descriptors left) takes its
    // directory with it.
    try {
      for (const f of this.files) fs.copyFileSync(f, path.join(this.dir, path.basename(f)));
      for (const [name, text] of Object.entries(written)) fs.writeFileSync(path.join(this.dir, name), text);
      // exec: the shell is replaced by the engine, so the pid is the
      // engine's.  detached: the engine leads a process group of its own,
      // so whatever it starts can be ended with it.  The family mark is
      // inherited by everything the engine starts, also by what leaves its
      // process group (setsid), so that it can be ended too.
      this.family = `${process.pid}.${++familyCount}`;
      this.proc = spawn('/bin/sh', ['-c', `exec ${this.cmd}`],
        { cwd: this.dir, stdio: ['pipe', 'pipe', 'pipe'], detached: true, env: { ...process.env, [FAMILY_VAR]: this.family } });
    } catch (err) {
      this.removeDir();
      throw err;
    }
    trackEngine(this);
    this.proc.stdin.on('error', () => {});
    this.cutLines = 0;
    const reader = new LineReader(LINE_LIMIT, (line, cut) => this.takeLine(line, cut));
    this.proc.stdout.on('data', (chunk) => reader.push(chunk.toString('latin1')));
    this.stderr = '';
    this.proc.stderr.on('data', (chunk) => {
      if (this.stderr.length < 4000) this.stderr += chunk.toString('latin1');
    });
    this.proc.on('exit', (code, signal) => {
      this.exited = { code, signal };
      // Forgotten once nothing of it is left, so that a stop never called
      // cannot later signal a group whose number was given again.
      if (!groupAlive(this.proc.pid)) liveEngines.delete(this);
      this.log(this.label, '!', `exit code=${code} signal=${signal}`);
      this.events.push({ engine: this, type: 'exit', code, signal });
    });
    this.proc.on('error', (err) => {
      this.exited = { code: -1, signal: null };
      this.events.push({ engine: this, type: 'exit', code: -1, signal: null, error: err.message });
    });
  }

  // One line of output as an event; a cut line is a protocol fault of the
  // engine, flagged on the event (cut: true) and counted in cutLines.
  takeLine(line, cut) {
    this.spoke = true;
    if (cut) {
      this.cutLines++;
      this.log(this.label, '<', `${line.slice(0, 80)}... [line cut: longer than ${LINE_LIMIT} bytes]`);
    } else {
      this.log(this.label, '<', line);
    }
    this.events.push({ engine: this, type: 'line', text: line, cut });
  }

  send(text) {
    this.log(this.label, '>', text);
    if (!this.exited) this.proc.stdin.write(text + '\n');
  }

  // SIGINT as xboard sends it before a move, but only to an engine that has
  // printed something: one still starting up may not yet ignore the signal.
  interrupt() {
    if (!this.exited && this.spoke && this.features.sigint !== '0') {
      this.log(this.label, '!', 'SIGINT');
      try { process.kill(this.proc.pid, 'SIGINT'); } catch (e) { /* already gone */ }
    }
  }

  // Peak resident memory so far (VmHWM), kept as the largest value seen:
  // of the engine's process, or the sum over the processes `pids` of its
  // family (an engine behind a wrapper script is the wrapper's child).
  sampleMemory(pids = null) {
    if (this.exited || !this.proc || !this.proc.pid) return;
    const kib = (pids || [this.proc.pid]).reduce((sum, pid) => sum + peakOf(pid), 0);
    this.peakKiB = Math.max(this.peakKiB, kib);
  }

  // The live processes of the engine's family: the engine, what carries its
  // mark, and what descends from either.
  familyPids() {
    if (!this.proc || !this.proc.pid) return [];
    return familyOf(this.proc.pid, this.family);
  }

  // Answers one "feature" line as xboard does; returns the value of done
  // when the line has it.
  takeFeatures(line) {
    const re = /(\w+)=("([^"]*)"|\S+)/g;
    let m;
    let done = null;
    while ((m = re.exec(line)) !== null) {
      const key = m[1];
      const value = m[3] !== undefined ? m[3] : m[2];
      this.features[key] = value;
      // Each option feature declares one option ("NAME -TYPE ...").
      if (key === 'option') this.declared.push(value.replace(/\s+-\w+(\s.*)?$/, '').trim());
      this.send(`${KNOWN_FEATURES.has(key) ? 'accepted' : 'rejected'} ${key}`);
      if (key === 'done') done = value;
    }
    return done;
  }

  moveCommand(text) {
    this.lastMove = text;
    return this.features.usermove === '1' ? `usermove ${text}` : text;
  }

  // Ends the process: "quit", then SIGTERM and SIGKILL to its whole process
  // group and its family if the engine or anything it started lingers.
  // What even SIGKILL does not end is named in leftRunning.  The family's
  // peak memory is taken first, while it still runs.
  async stop(events) {
    const before = this.familyPids();
    this.sampleMemory(before);
    if (!this.exited) {
      this.send('quit');
      await events.until(() => this.exited, 1000);
    }
    const family = [...new Set([...before, ...this.familyPids()])].filter((p) => p !== this.proc.pid);
    const gone = () => this.exited && !groupAlive(this.proc.pid) && family.every((p) => !alive(p));
    for (const signal of ['SIGTERM', 'SIGKILL']) {
      if (gone()) break;
      signalGroup(this.proc.pid, signal);
      for (const p of family) signalPid(p, signal);
      await waitUntil(gone, 1000);
    }
    this.leftRunning = family.filter(alive).map((pid) => ({ pid, command: commandOf(pid) }));
    liveEngines.delete(this);
  }

  removeDir() {
    fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

// Engines started and not yet stopped, whose process groups are killed when
// this process exits (a signal handler must call process.exit for that).
const liveEngines = new Set();

let exitHooked = false;

function trackEngine(engine) {
  if (!exitHooked) {
    process.on('exit', () => endAllEngines('SIGKILL'));
    exitHooked = true;
  }
  liveEngines.add(engine);
}

// Sends signal to the process group of every engine not yet stopped, and
// to every process that carries the mark of an engine of this runner.
function endAllEngines(signal) {
  for (const e of liveEngines) signalGroup(e.proc.pid, signal);
  const mark = `${FAMILY_VAR}=${process.pid}.`;
  for (const pid of allPids()) if (environOf(pid).includes(mark)) signalPid(pid, signal);
}

// The environment variable that marks an engine's family.
const FAMILY_VAR = 'MATCH_ENGINE_FAMILY';
let familyCount = 0;

const read = (file) => { try { return fs.readFileSync(file, 'latin1'); } catch (e) { return ''; } };
const environOf = (pid) => read(`/proc/${pid}/environ`);
const allPids = () => { try { return fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d)).map(Number); } catch (e) { return []; } };

function peakOf(pid) {
  const m = /VmHWM:\s+(\d+)\s+kB/.exec(read(`/proc/${pid}/status`));
  return m ? Number(m[1]) : 0;
}

// The parent of a process, and whether it is a zombie (dead, not reaped).
function statOf(pid) {
  const s = read(`/proc/${pid}/stat`);
  const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
  return { exists: s !== '', ppid: Number(f[1]), zombie: f[0] === 'Z' };
}

// Whether a process exists and is not a zombie.
function alive(pid) {
  const s = statOf(pid);
  return s.exists && !s.zombie;
}

function commandOf(pid) {
  return read(`/proc/${pid}/cmdline`).split('\0').filter(Boolean).join(' ').slice(0, 200) || `process ${pid}`;
}

// The processes made after `pid`: those whose numbers come after it, up
// to the last number given out (process numbers go round).  Only they can
// belong to a family that `pid` leads.
function pidsAfter(pid) {
  const last = Number(read('/proc/loadavg').trim().split(/\s+/)[4]);
  if (!Number.isInteger(last)) return [];
  const after = pid <= last ? (p) => p > pid && p <= last : (p) => p > pid || p <= last;
  return allPids().filter(after);
}

// The family of the engine process `pid` with the mark `family`.
function familyOf(pid, family) {
  const mark = `${FAMILY_VAR}=${family}\0`;
  const members = new Set([pid]);
  const others = pidsAfter(pid).map((p) => ({ p, ...statOf(p), marked: environOf(p).includes(mark) })).filter((x) => x.exists && !x.zombie);
  let grew = true;
  while (grew) {
    grew = false;
    for (const x of others) {
      if (!members.has(x.p) && (x.marked || members.has(x.ppid))) { members.add(x.p); grew = true; }
    }
  }
  return [...members];
}

function signalPid(pid, signal) {
  try { process.kill(pid, signal); } catch (e) { /* gone */ }
}

function signalGroup(pid, signal) {
  try { process.kill(-pid, signal); } catch (e) { /* the group is gone */ }
}

function groupAlive(pid) {
  try {
    process.kill(-pid, 0);
    return true;
  } catch (e) {
    return e.code === 'EPERM';
  }
}

async function waitUntil(cond, ms) {
  const end = Date.now() + ms;
  while (!cond() && Date.now() < end) await new Promise((resolve) => setTimeout(resolve, 20));
}

// The longest output line taken whole, in bytes before its \n; a longer one
// is cut.
const LINE_LIMIT = 65536;

// Splits text that arrives in pieces into lines without rescanning what came
// before: onLine(line, cut) gets each line without its end (\n or \r\n).  A
// line longer than limit is handed on as soon as it passes the limit, cut to
// limit characters with cut = true, and the rest of it is dropped.
class LineReader {
  constructor(limit, onLine) {
    this.limit = limit;
    this.onLine = onLine;
    this.pieces = [];
    this.length = 0;
    this.dropping = false;
  }

  push(text) {
    let from = 0;
    while (from <= text.length) {
      const nl = text.indexOf('\n', from);
      const end = nl < 0 ? text.length : nl;
      if (!this.dropping) this.add(text.slice(from, end));
      if (nl < 0) return;
      if (!this.dropping) this.onLine(this.pieces.join('').replace(/\r$/, ''), false);
      this.pieces = [];
      this.length = 0;
      this.dropping = false;
      from = nl + 1;
    }
  }

  add(piece) {
    this.pieces.push(piece);
    this.length += piece.length;
    if (this.length > this.limit) {
      this.onLine(this.pieces.join('').slice(0, this.limit), true);
      this.pieces = [];
      this.dropping = true;
    }
  }
}

// Waits for the feature lines of the engines, answering each: an engine is
// ready at done=1, when enough(engine) holds after one of its lines, or
// timeoutMs after the start; done=0 gives it a minute more.  Other events
// are dropped.  Returns null, or the exit event of an engine that ended.
async function waitFeatures(engines, events, timeoutMs, enough = () => false) {
  const featureEnd = new Map();
  const startAt = Date.now();
  for (const e of engines) featureEnd.set(e, startAt + timeoutMs);
  const pending = new Set(engines);
  while (pending.size) {
    const wait = Math.min(...[...pending].map((e) => featureEnd.get(e))) - Date.now();
    const ev = await events.next(wait);
    if (!ev) {
      for (const e of [...pending]) if (featureEnd.get(e) <= Date.now()) pending.delete(e);
      continue;
    }
    if (ev.type === 'exit') return ev;
    if (ev.type === 'line' && ev.text.startsWith('feature ')) {
      const done = ev.engine.takeFeatures(ev.text);
      if (done === '1' || enough(ev.engine)) pending.delete(ev.engine);
      if (done === '0') featureEnd.set(ev.engine, Date.now() + 60000);
    }
  }
  return null;
}

// The "level" command for a time control {moves, baseMs, incMs}, as
// xboard writes it.
function levelCommand(tc) {
  const s = Math.round(tc.baseMs / 1000);
  const base = s % 60 === 0 ? String(s / 60) : `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
  return `level ${tc.moves} ${base} ${tc.incMs / 1000}`;
}

// Queue of what the engines say, with a wait that can time out.
class Events {
  constructor() { this.queue = []; this.wake = null; }
  push(ev) {
    this.queue.push(ev);
    if (this.wake) { const w = this.wake; this.wake = null; w(); }
  }
  // Next event, or null after ms milliseconds.
  next(ms) {
    if (this.queue.length) return Promise.resolve(this.queue.shift());
    return new Promise((resolve) => {
      const timer = setTimeout(() => { this.wake = null; resolve(null); }, Math.max(0, ms));
      this.wake = () => { clearTimeout(timer); resolve(this.queue.shift()); };
    });
  }
  // Waits up to ms for an event that pred() accepts and returns it (null on
  // time-out); the other events stay queued in their order.
  async waitFor(pred, ms) {
    const end = Date.now() + ms;
    const skipped = [];
    let found = null;
    while (!found) {
      const left = end - Date.now();
      if (left <= 0) break;
      const ev = await this.next(left);
      if (!ev) break;
      if (pred(ev)) found = ev; else skipped.push(ev);
    }
    this.queue.unshift(...skipped);
    return found;
  }
  // Waits until cond() holds (checked after every event) or ms pass; the
  // events are consumed.
  async until(cond, ms) {
    const end = Date.now() + ms;
    while (!cond()) {
      const left = end - Date.now();
      if (left <= 0) return false;
      await this.next(left);
    }
    return true;
  }
}

module.exports = {
  Engine, Events, KNOWN_FEATURES, LINE_LIMIT, LineReader, endAllEngines, levelCommand, waitFeatures,
};
