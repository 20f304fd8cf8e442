#!/usr/bin/env node
// Walks the require and import lines of every JavaScript file under ROOT
// and names each one that reaches into another room: a relative path into
// the folder of another workspace package (rooms use each other by package
// name), a path through node_modules, or a require of a computed path,
// which hides where it leads.  The rooms are the workspaces of ROOT's
// package.json.
//
//   node check_layout.js ROOT
// Prints each fault as FILE:LINE: reason; exits 1 when there is one.
'use strict';
const fs = require('fs');
const path = require('path');

const SKIP = new Set(['node_modules', '.git']);
const SOURCE = /\.(c|m)?js$/;
// require('x'), require.resolve('x'), import ... from 'x', import 'x', import('x').
const SPECIFIER = /\brequire(?:\.resolve)?\(\s*(['"`])([^'"`]*)\1|\bimport\b\s*(?:[^'"`;]*?\bfrom\s*)?\(?\s*(['"`])([^'"`]*)\3/g;
const COMPUTED = /\brequire(?:\.resolve)?\(\s*(?!['"`])[^)]/;

function sourceFiles(dir, out = []) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    if (SKIP.has(entry.name) || /^build/.test(entry.name)) continue;
    const file = path.join(dir, entry.name);
    if (entry.isDirectory()) sourceFiles(file, out);
    else if (SOURCE.test(entry.name)) out.push(file);
  }
  return out;
}

// The room (workspace folder) a path lies in, or null.
function roomOf(rooms, file) {
  return rooms.find((room) => file === room || file.startsWith(room + path.sep)) || null;
}

// The faults of one line of FILE.
function lineFaults(rooms, file, text) {
  const faults = [];
  if (COMPUTED.test(text)) faults.push('require of a computed path');
  for (const m of text.matchAll(SPECIFIER)) {
    const spec = m[2] ?? m[4];
    if (spec.split(/[\\/]/).includes('node_modules')) faults.push(`${spec} goes through node_modules`);
    if (!spec.startsWith('.')) continue;
    const target = path.resolve(path.dirname(file), spec);
    const room = roomOf(rooms, target);
    if (room && room !== roomOf(rooms, file)) faults.push(`${spec} reaches into ${path.basename(room)}/`);
  }
  return faults;
}

function main(root) {
  root = path.resolve(root);
  const { workspaces = [] } = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));
  const rooms = workspaces.map((w) => path.join(root, w));
  let count = 0;
  for (const file of sourceFiles(root)) {
    fs.readFileSync(file, 'utf8').split('\n').forEach((text, i) => {
      for (const fault of lineFaults(rooms, file, text)) {
        console.log(`${path.relative(root, file)}:${i + 1}: ${fault}`);
        count++;
      }
    });
  }
  process.exit(count ? 1 : 0);
}

main(process.argv[2] || path.join(__dirname, '..'));
