// A test file's time limit: past it the file fails with one line that
// says so, instead of hanging.  Kept in the files themselves because the
// test runner's --test-timeout flag is newer than the Node.js 18 that
// Debian 12 ships.
'use strict';
const path = require('path');

module.exports = function timeLimit(file, seconds) {
  setTimeout(() => {
    console.error(`${path.basename(file)}: still running after its time limit of ${seconds} s`);
    process.exit(1);
  }, seconds * 1000).unref();
};
