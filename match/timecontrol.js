// Time controls as testers write them: MOVES/SECONDS (40/60: 40 moves in 60
// seconds, repeating), SECONDS+INCREMENT (60+0.5), both (40/60+0.5), or
// SECONDS alone; seconds may be written M:SS.
'use strict';

// Seconds from "90", "1.5" or "1:30".
function parseSeconds(text) {
  const m = /^(?:(\d+):)?(\d+(?:\.\d+)?)$/.exec(text);
  if (!m) return NaN;
  return (m[1] ? Number(m[1]) * 60 : 0) + Number(m[2]);
}

// {moves (0: the whole game), baseMs, incMs}; throws on a bad text.
function parseTimeControl(spec) {
  const m = /^(?:(\d+)\/)?([\d.:]+)(?:\+([\d.]+))?$/.exec(String(spec));
  const tc = m && { moves: Number(m[1] || 0), baseMs: parseSeconds(m[2]) * 1000, incMs: Number(m[3] || 0) * 1000 };
  if (!tc || !(tc.baseMs > 0) || !Number.isFinite(tc.incMs) || (m[1] !== undefined && tc.moves < 1)) {
    throw new Error(`bad time control "${spec}" (examples: 40/60, 60+0.5, 40/1:00+0.5)`);
  }
  return tc;
}

// The PGN TimeControl tag: "40/60", "60+0.5", "60".
function pgnTimeControl(tc) {
  const base = tc.baseMs / 1000;
  const inc = tc.incMs ? `+${tc.incMs / 1000}` : '';
  return tc.moves ? `${tc.moves}/${base}${inc}` : `${base}${inc}`;
}

module.exports = { parseTimeControl, pgnTimeControl, parseSeconds };
