// The output directory of a run or a merge: made and locked before any
// game, so that an unwritable one is one line and two runners never write
// into one directory; and the guard that turns a failed write (a full
// disk) into a clean stop instead of a crash.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

// A fault of the output directory or of a write in it: one line, exit 2
// before the first game.
class OutputError extends Error {}

const LOCK = '.match.lock';

const reason = (e) => (e.code ? `${e.code}${e.syscall ? ` (${e.syscall})` : ''}` : e.message);

// Whether the process of a lock file is alive on this host: a lock from
// another host (a shared file system) counts as alive.
function lockAlive(text) {
  const [pid, host] = text.trim().split(/\s+/);
  if (!/^\d+$/.test(pid || '')) return false;
  if (host && host !== os.hostname()) return true;
  try {
    process.kill(Number(pid), 0);
  } catch (e) {
    if (e.code !== 'EPERM') return false;
  }
  // The number may since have been given to another program.
  try {
    return fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').includes('run.js');
  } catch (e) {
    return true;
  }
}

// Makes dir (with its parents) and takes its lock for this process; the
// lock goes when the process exits.  A lock whose runner is gone is taken
// over.  Throws OutputError.
function lockOutput(dir, what = '--out') {
  try {
    fs.mkdirSync(dir, { recursive: true });
  } catch (e) {
    throw new OutputError(`cannot make the ${what} directory ${dir}: ${reason(e)}`);
  }
  const file = path.join(dir, LOCK);
  const mine = `${process.pid} ${os.hostname()}\n`;
  for (let attempt = 0; attempt < 2; attempt++) {
    try {
      fs.writeFileSync(file, mine, { flag: 'wx' });
      process.on('exit', () => unlock(file, mine));
      return file;
    } catch (e) {
      if (e.code !== 'EEXIST') throw new OutputError(`cannot write in the ${what} directory ${dir}: ${reason(e)}`);
    }
    let text = '';
    try { text = fs.readFileSync(file, 'utf8'); } catch (e) { /* gone meanwhile */ }
    if (lockAlive(text)) {
      throw new OutputError(`${dir} is in use by another runner (process ${text.trim()}; its lock is ${file}: remove it if no runner works there)`);
    }
    // A stale lock: moved aside under a name of our own, so that of two
    // runners taking it over only one succeeds.
    try { fs.renameSync(file, `${file}.stale.${process.pid}`); fs.rmSync(`${file}.stale.${process.pid}`, { force: true }); } catch (e) { /* taken by another */ }
  }
  throw new OutputError(`${dir} is in use by another runner (its lock is ${file})`);
}

function unlock(file, mine) {
  try {
    if (fs.readFileSync(file, 'utf8') === mine) fs.unlinkSync(file);
  } catch (e) { /* gone */ }
}

// Whether a live runner holds dir's lock.
function lockedByOther(dir) {
  try {
    const text = fs.readFileSync(path.join(dir, LOCK), 'utf8');
    return text.split(/\s+/)[0] !== String(process.pid) && lockAlive(text);
  } catch (e) {
    return false;
  }
}

// Write errors of a run: the first one stops the run (onError(message)),
// and every later write is skipped, so that what is on disk stays whole.
class WriteGuard {
  constructor(onError) {
    this.onError = onError;
    this.error = null;
  }

  // Runs write() unless a write has failed; a failure is the stop.
  run(what, write) {
    if (this.error) return undefined;
    try {
      return write();
    } catch (e) {
      this.fail(what, e);
      return undefined;
    }
  }

  fail(what, e) {
    if (this.error) return;
    this.error = `cannot write ${what}: ${e.code === 'ENOSPC' ? 'no space left on the device (ENOSPC)' : reason(e)}`;
    this.onError(this.error);
  }
}

module.exports = { OutputError, WriteGuard, lockOutput, lockedByOther };
