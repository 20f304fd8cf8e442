// Time controls as testers write them: MOVES/SECONDS (40/60: 40 moves in 60
// seconds, repeating), SECONDS+INCREMENT (60+0.5), both (40/60+0.5),
// SECONDS alone, or "inf" (no clock: the engine's depth= or nodes= limits
// it); seconds may be written M:SS, with SS under 60.
'use strict';

// Seconds from "90", "1.5" or "1:30"; NaN for "1:75".
function parseSeconds(text) {
  const m = /^(?:(\d+):)?(\d+(?:\.\d+)?)$/.exec(text);
  if (!m || (m[1] !== undefined && !(Number(m[2]) < 60))) return NaN;
  return (m[1] ? Number(m[1]) * 60 : 0) + Number(m[2]);
}

// {moves (0: the whole game), baseMs, incMs}, or {infinite: true} for
// "inf"; throws on a bad text.
function parseTimeControl(spec) {
  if (String(spec) === 'inf') return { infinite: true, moves: 0, baseMs: Infinity, incMs: 0 };
  const m = /^(?:(\d+)\/)?([\d.:]+)(?:\+([\d.]+))?$/.exec(String(spec));
  const tc = m && { moves: Number(m[1] || 0), baseMs: parseSeconds(m[2]) * 1000, incMs: Number(m[3] || 0) * 1000 };
  if (!tc || !(tc.baseMs > 0) || !Number.isFinite(tc.incMs) || (m[1] !== undefined && tc.moves < 1)) {
    throw new Error(`bad time control "${spec}" (examples: 40/60, 60+0.5, 40/1:00+0.5, inf; seconds of M:SS under 60)`);
  }
  return tc;
}

// A fixed time a move, st=SECONDS: {moveMs}.
function parseMoveTime(text) {
  const s = Number(text);
  if (text === '' || !(s > 0) || !Number.isFinite(s)) throw new Error(`bad st= "${text}" (seconds a move, above 0)`);
  return { moves: 0, baseMs: s * 1000, incMs: 0, moveMs: s * 1000 };
}

// The PGN TimeControl tag: "40/60", "60+0.5", "60"; "1/5" for 5 s a move
// and "-" for no clock, as the PGN standard writes them.
function pgnTimeControl(tc) {
  if (tc.infinite) return '-';
  if (tc.moveMs) return `1/${tc.moveMs / 1000}`;
  const base = tc.baseMs / 1000;
  const inc = tc.incMs ? `+${tc.incMs / 1000}` : '';
  return tc.moves ? `${tc.moves}/${base}${inc}` : `${base}${inc}`;
}

module.exports = { parseTimeControl, parseMoveTime, pgnTimeControl, parseSeconds };
