// The referee's progress line: plain lines off a terminal, one line redrawn
// in place on it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { Progress, progressText, formatDuration } = require('../progress.js');

test('progress: plain lines off a terminal, one redrawn line on it', () => {
  assert.strictEqual(formatDuration(65000), '1:05');
  assert.strictEqual(formatDuration(3725000), '1:02:05');
  assert.strictEqual(progressText(0, 4, '', 5000), 'progress: 0/4 games, 0:05 elapsed, about ? left');
  assert.strictEqual(progressText(1, 4, 'a 1 - b 0', 60000), 'progress: 1/4 games, a 1 - b 0, 1:00 elapsed, about 3:00 left');
  // 20 s into the second game, 40 s left of the 60 s it should take.
  assert.strictEqual(progressText(1, 4, 'a 1 - b 0', 80000, 60000), 'progress: 1/4 games, a 1 - b 0, 1:20 elapsed, about 2:40 left');

  let t = 0;
  const plain = { isTTY: false, out: '', write(s) { this.out += s; } };
  const p = new Progress(plain, 2, () => t);
  t = 30000;
  p.update(1, 'a 1 - b 0');
  p.finish();
  assert.strictEqual(plain.out, 'progress: 1/2 games, a 1 - b 0, 0:30 elapsed, about 0:30 left\n');

  const tty = { isTTY: true, out: '', write(s) { this.out += s; } };
  const log = console.log;
  const printed = [];
  console.log = (text) => { printed.push(text); tty.write(`${text}\n`); };
  try {
    t = 0;
    const q = new Progress(tty, 2, () => t);
    console.log('game 1: a - b 1-0');
    t = 10000;
    q.update(1, 'a 1 - b 0');
    q.finish();
  } finally {
    console.log = log;
  }
  assert.deepStrictEqual(printed, ['game 1: a - b 1-0']);
  // Other output clears the line, prints, and the line comes back under it.
  assert.strictEqual(tty.out, [
    '\r\x1b[Kprogress: 0/2 games, 0:00 elapsed, about ? left',
    '\r\x1b[Kgame 1: a - b 1-0\n\r\x1b[Kprogress: 0/2 games, 0:00 elapsed, about ? left',
    '\r\x1b[Kprogress: 1/2 games, a 1 - b 0, 0:10 elapsed, about 0:10 left',
    '\r\x1b[Kprogress: 1/2 games, a 1 - b 0, 0:10 elapsed, about 0:10 left\n',
  ].join(''));
});
