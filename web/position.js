// The engines' start positions live with the engine driver in the match
// room; the web server reads them from there.
'use strict';
module.exports = require('@korvelan/match/position');
