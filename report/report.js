#!/usr/bin/env node
// Makes the HTML report of a match: reads the PGN and the logs beside it,
// sums the games up and draws the page.  Used by the referee after a match
// and by tools/report.sh for any PGN.
//
//   report.js PGN [LOGDIR] [--out FILE]   (default: report.html beside PGN)
//
// Prints the report's path.  Bad games are listed in the report, never fatal.
'use strict';
const fs = require('fs');
const path = require('path');
const { readMatch } = require('./read.js');
const { summarize } = require('./stats.js');
const { drawReport } = require('./draw.js');

// Writes the report of the match in pgnPath; returns the report's path.
function writeReport(pgnPath, { logDir, out } = {}) {
  const reportPath = path.resolve(out || path.join(path.dirname(pgnPath), 'report.html'));
  const match = readMatch(path.resolve(pgnPath), logDir && path.resolve(logDir));
  fs.writeFileSync(reportPath, drawReport(match, summarize(match.games), reportPath));
  return reportPath;
}

function main(argv) {
  const files = [];
  let out;
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--out') out = argv[++i];
    else files.push(argv[i]);
  }
  const [pgnPath, logDir] = files;
  if (!pgnPath || files.length > 2 || (argv.includes('--out') && !out)) {
    console.error('usage: report.js PGN [LOGDIR] [--out FILE]');
    process.exit(2);
  }
  console.log(writeReport(pgnPath, { logDir, out }));
}

if (require.main === module) main(process.argv.slice(2));

module.exports = { writeReport };
