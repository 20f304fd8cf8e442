// The committed book data/k2.txt against the book maker's rules: every line
// replays legally from the initial position without an en-passant capture or
// a promotion, and the lines are sorted, unique and none begins another.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { checkLine } = require('../make-book.js');

const lines = fs.readFileSync(path.join(__dirname, '..', '..', 'data', 'k2.txt'), 'utf8').trimEnd().split('\n');

test('every book line is a legal game without en passant or promotion', () => {
  for (const line of lines) {
    assert.match(line, /^([a-h][1-8][a-h][1-8])+$/, line);
    assert.doesNotThrow(() => checkLine(line), line);
  }
});

test('the lines are sorted and none is the beginning of the next', () => {
  for (let i = 1; i < lines.length; i++) {
    assert.ok(lines[i - 1] < lines[i], `${lines[i - 1]} before ${lines[i]}`);
    assert.ok(!lines[i].startsWith(lines[i - 1]), `${lines[i - 1]} begins ${lines[i]}`);
  }
});
