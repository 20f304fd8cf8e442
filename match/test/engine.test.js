// The engine driver's line reader: lines split across pieces of output in
// any way come out whole, and an overlong line is cut once, at the limit.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { LineReader } = require('../engine.js');

function read(pieces, limit = 8) {
  const lines = [];
  const reader = new LineReader(limit, (line, cut) => lines.push(cut ? `CUT:${line}` : line));
  for (const p of pieces) reader.push(p);
  return lines;
}

test('line reader: pieces, line ends and the length limit', () => {
  const cases = [
    [['a\nb\n'], ['a', 'b']],
    [['a', 'b', '\n', 'c'], ['ab']], // no line before its \n
    [['ab\r\n\r\n'], ['ab', '']],
    [['abc\r', '\ndef\n'], ['abc', 'def']],
    [['12345678\n'], ['12345678']], // just at the limit
    [['123456789\n'], ['CUT:12345678']],
    // Cut as soon as the limit is passed, the rest dropped up to its \n,
    // and the next line read as usual.
    [['1234', '56789', 'xxxx', 'xx\nok\n'], ['CUT:12345678', 'ok']],
    [['123456789'], ['CUT:12345678']],
  ];
  for (const [pieces, want] of cases) assert.deepStrictEqual(read(pieces), want, JSON.stringify(pieces));
});
