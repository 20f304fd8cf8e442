#!/usr/bin/env node
// Walks the require and import lines of every JavaScript file under ROOT
// and names each one that reaches into another room: a relative path into
// the folder of another workspace package (rooms use each other by package
// name), a path through node_modules, or a require of a computed path,
// which hides where it leads.  The JavaScript rooms are the workspaces of
// ROOT's package.json.
//
// Then names every circle between rooms, which must use each other in one
// direction only: a JavaScript room uses another when its package.json
// depends on that package or one of its files requires or imports it by
// name; a C++ room (CPP_ROOMS) uses another when one of its files
// #includes a file there.
//
//   node check_layout.js ROOT
// Prints each fault as FILE:LINE: reason (a circle as "circle: A -> B -> A"
// with where each step is used); exits 1 when there is one.
'use strict';
const fs = require('fs');
const path = require('path');

const SKIP = new Set(['node_modules', '.git']);
const SOURCE = /\.(c|m)?js$/;
const CPP_ROOMS = ['core', 'korvelan', 'braskovel', 'adapter', 'tools', 'tests'];
const CPP_SOURCE = /\.(h|hpp|cpp|cc)(\.in)?$/;
const INCLUDE = /^\s*#\s*include\s*"([^"]+)"/;
const DEPENDENCIES = ['dependencies', 'devDependencies', 'optionalDependencies', 'peerDependencies'];
// require('x'), require.resolve('x'), import ... from 'x', import 'x', import('x').
const SPECIFIER = /\brequire(?:\.resolve)?\(\s*(['"`])([^'"`]*)\1|\bimport\b\s*(?:[^'"`;]*?\bfrom\s*)?\(?\s*(['"`])([^'"`]*)\3/g;
const COMPUTED = /\brequire(?:\.resolve)?\(\s*(?!['"`])[^)]/;

function sourceFiles(dir, pattern = SOURCE, out = []) {
  if (!fs.existsSync(dir)) return out;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    if (SKIP.has(entry.name) || /^build/.test(entry.name)) continue;
    const file = path.join(dir, entry.name);
    if (entry.isDirectory()) sourceFiles(file, pattern, out);
    else if (pattern.test(entry.name)) out.push(file);
  }
  return out;
}

function eachLine(file, visit) {
  fs.readFileSync(file, 'utf8').split('\n').forEach((text, i) => visit(text, i + 1));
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

const readJson = (file) => JSON.parse(fs.readFileSync(file, 'utf8'));

// The uses between rooms: Map room -> Map used room -> where (the first
// place seen).
class Uses {
  constructor() { this.edges = new Map(); }

  add(from, to, where) {
    if (from === to) return;
    if (!this.edges.has(from)) this.edges.set(from, new Map());
    const out = this.edges.get(from);
    if (!out.has(to)) out.set(to, where);
  }

  // One circle through each group of rooms that use each other, as its
  // rooms in order with the first one again at the end.
  circles() {
    const next = (room) => [...(this.edges.get(room) || new Map()).keys()].sort();
    const reaches = (from, to, seen = new Set()) => {
      for (const n of next(from)) {
        if (n === to) return [n];
        if (seen.has(n)) continue;
        seen.add(n);
        const rest = reaches(n, to, seen);
        if (rest) return [n, ...rest];
      }
      return null;
    };
    const circles = [];
    const placed = new Set();
    for (const room of [...this.edges.keys()].sort()) {
      if (placed.has(room)) continue;
      const loop = reaches(room, room);
      if (!loop) continue;
      loop.forEach((r) => placed.add(r));
      circles.push([room, ...loop]);
    }
    return circles;
  }

  where(from, to) { return this.edges.get(from).get(to); }
}

// The JavaScript rooms' uses: package.json dependencies and requires or
// imports by package name.  rooms: the workspace folders.
function packageUses(root, rooms, uses) {
  const byName = new Map();
  for (const room of rooms) {
    const file = path.join(room, 'package.json');
    if (fs.existsSync(file)) byName.set(readJson(file).name, path.basename(room));
  }
  const named = (spec) => byName.get(spec.split('/').slice(0, spec.startsWith('@') ? 2 : 1).join('/'));
  for (const room of rooms) {
    const from = path.basename(room);
    const file = path.join(room, 'package.json');
    if (fs.existsSync(file)) {
      const json = readJson(file);
      for (const field of DEPENDENCIES) {
        for (const dep of Object.keys(json[field] || {})) {
          if (byName.has(dep)) uses.add(from, byName.get(dep), `${path.relative(root, file)} ${field} ${dep}`);
        }
      }
    }
    for (const src of sourceFiles(room)) {
      eachLine(src, (text, line) => {
        for (const m of text.matchAll(SPECIFIER)) {
          const spec = m[2] ?? m[4];
          const to = !spec.startsWith('.') && named(spec);
          if (to) uses.add(from, to, `${path.relative(root, src)}:${line} ${spec}`);
        }
      });
    }
  }
}

// The C++ rooms' uses: #include "X", X from the including file's folder or
// from ROOT.
function includeUses(root, uses) {
  const roomOfFile = (file) => path.relative(root, file).split(path.sep)[0];
  for (const room of CPP_ROOMS) {
    for (const src of sourceFiles(path.join(root, room), CPP_SOURCE)) {
      eachLine(src, (text, line) => {
        const m = INCLUDE.exec(text);
        if (!m) return;
        const beside = path.resolve(path.dirname(src), m[1]);
        const target = fs.existsSync(beside) ? beside : path.resolve(root, m[1]);
        const to = roomOfFile(target);
        if (CPP_ROOMS.includes(to)) uses.add(room, to, `${path.relative(root, src)}:${line} ${m[1]}`);
      });
    }
  }
}

function circleFaults(root, rooms) {
  const faults = [];
  const js = new Uses();
  packageUses(root, rooms, js);
  const cpp = new Uses();
  includeUses(root, cpp);
  for (const uses of [js, cpp]) {
    for (const loop of uses.circles()) {
      const steps = loop.slice(1).map((to, k) => `${loop[k]} -> ${to} at ${uses.where(loop[k], to)}`);
      faults.push(`circle: ${loop.join(' -> ')} (${steps.join('; ')})`);
    }
  }
  return faults;
}

function main(root) {
  root = path.resolve(root);
  const { workspaces = [] } = readJson(path.join(root, 'package.json'));
  const rooms = workspaces.map((w) => path.join(root, w));
  let count = 0;
  for (const file of sourceFiles(root)) {
    eachLine(file, (text, line) => {
      for (const fault of lineFaults(rooms, file, text)) {
        console.log(`${path.relative(root, file)}:${line}: ${fault}`);
        count++;
      }
    });
  }
  for (const fault of circleFaults(root, rooms)) {
    console.log(fault);
    count++;
  }
  process.exit(count ? 1 : 0);
}

main(process.argv[2] || path.join(__dirname, '..'));
