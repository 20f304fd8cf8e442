#!/usr/bin/env node
// Follows every relative link of the Markdown files under ROOT (README.md,
// docs/ and any other, outside node_modules and build folders): the file
// or folder it names must exist, and its #anchor must be a heading of the
// Markdown file it names (the same file for a bare #anchor), spelled as
// GitHub makes anchors from headings.  Links to a scheme (https:, mailto:)
// and text in code are not followed.
//
//   node check_links.js ROOT
// Prints each fault as FILE:LINE: reason; exits 1 when there is one.
'use strict';
const fs = require('fs');
const path = require('path');

const SKIP = new Set(['node_modules', '.git']);
// The end of [text](target "title") or ![alt](target), whose text may
// begin on an earlier line; [label]: target.
const INLINE = /\]\(\s*<?([^)\s>]*)>?(?:\s+"[^"]*")?\s*\)/g;
const REFERENCE = /^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$/;
const HEADING = /^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$/;
const FENCE = /^ {0,3}(```|~~~)/;

function markdownFiles(dir, out = []) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    if (SKIP.has(entry.name) || /^build/.test(entry.name)) continue;
    const file = path.join(dir, entry.name);
    if (entry.isDirectory()) markdownFiles(file, out);
    else if (entry.name.endsWith('.md')) out.push(file);
  }
  return out;
}

// The lines of a Markdown file outside fenced code, each with its number.
function proseLines(text) {
  const out = [];
  let fence = null;
  text.split('\n').forEach((line, i) => {
    const m = FENCE.exec(line);
    if (m && (!fence || m[1] === fence)) fence = fence ? null : m[1];
    else if (!fence) out.push({ line, number: i + 1 });
  });
  return out;
}

// GitHub's anchor of a heading: its text without the Markdown marks (link
// targets, code ticks, emphasis), in lower case, without punctuation but
// for - and _, each space a -.
function slug(heading) {
  return heading
    .replace(/!?\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/<[^>]+>/g, '')
    .toLowerCase()
    .replace(/[^\p{L}\p{N}\p{M} _-]/gu, '')
    .replace(/ /g, '-');
}

// The anchors of a Markdown file, repeated headings numbered -1, -2...
const anchorCache = new Map();
function anchors(file) {
  if (!anchorCache.has(file)) {
    const seen = new Map();
    const set = new Set();
    for (const { line } of proseLines(fs.readFileSync(file, 'utf8'))) {
      const m = HEADING.exec(line);
      if (!m) continue;
      const base = slug(m[2]);
      const n = seen.get(base) || 0;
      seen.set(base, n + 1);
      set.add(n ? `${base}-${n}` : base);
    }
    anchorCache.set(file, set);
  }
  return anchorCache.get(file);
}

// The targets of one line, code spans left out.
function targets(line) {
  const prose = line.replace(/(`+)[^`]*?\1/g, '');
  const ref = REFERENCE.exec(prose);
  if (ref) return [ref[1]];
  return [...prose.matchAll(INLINE)].map((m) => m[1]);
}

// What is wrong with a link of FILE to TARGET, or null.
function linkFault(file, target) {
  if (!target || /^[a-z][a-z0-9+.-]*:/i.test(target)) return null;
  const hash = target.indexOf('#');
  const filePart = decodeURIComponent(hash < 0 ? target : target.slice(0, hash));
  const anchor = hash < 0 ? null : decodeURIComponent(target.slice(hash + 1));
  const dest = filePart ? path.resolve(path.dirname(file), filePart) : file;
  if (!fs.existsSync(dest)) return `${target}: no file ${filePart}`;
  if (anchor === null || !dest.endsWith('.md')) return null;
  if (!anchors(dest).has(anchor)) return `${target}: no heading #${anchor} in ${path.basename(dest)}`;
  return null;
}

function main(root) {
  root = path.resolve(root);
  let count = 0;
  for (const file of markdownFiles(root).sort()) {
    for (const { line, number } of proseLines(fs.readFileSync(file, 'utf8'))) {
      for (const target of targets(line)) {
        const fault = linkFault(file, target);
        if (!fault) continue;
        console.log(`${path.relative(root, file)}:${number}: ${fault}`);
        count++;
      }
    }
  }
  process.exit(count ? 1 : 0);
}

main(process.argv[2] || path.join(__dirname, '..'));
