// Reads PGN text as the referee and xboard write it: splits a file into
// games, reads each game's tags, its SAN moves with the comments that follow
// them, and its result.  It never throws: what it cannot read is listed in
// the game's `problems`.  Move legality is left to the caller's rules library.
// Also writes a game's PGN text, as the runner and the referee do.
'use strict';

const RESULTS = new Set(['1-0', '0-1', '1/2-1/2', '*']);
const TAG_START = /^\s*\[\s*([A-Za-z0-9_]+)\s+"/;

// The name and value of a tag line ([Name "value"], with \" and \\ in the
// value), or null.  The value is scanned by hand: a regular expression over
// a value of megabytes overflows the stack.
function readTagLine(line) {
  const start = TAG_START.exec(line);
  if (!start) return null;
  const pieces = [];
  let from = start[0].length;
  let i = from;
  for (; i < line.length && line[i] !== '"'; i++) {
    if (line[i] === '\\') {
      pieces.push(line.slice(from, i));
      from = ++i;
    }
  }
  if (i >= line.length || !/^\s*\]\s*$/.test(line.slice(i + 1))) return null;
  pieces.push(line.slice(from, i));
  return { name: start[1], value: pieces.join('') };
}

// Splits PGN text, given as its lines (any iterable), into games: a game
// starts at its first tag line, or at the first move text when a file or
// game has no tags.  Yields {text, line} with the 1-based line number where
// each game starts.
function* gameTexts(lines) {
  let cur = null;
  let inMoves = false;
  let i = 0;
  for (const line of lines) {
    i++;
    const isTag = /^\s*\[/.test(line);
    if (!cur || (isTag && inMoves)) {
      if (!isTag && !line.trim()) continue;
      if (cur) yield { text: cur.lines.join('\n'), line: cur.line };
      cur = { lines: [], line: i };
      inMoves = false;
    }
    if (!isTag && line.trim()) inMoves = true;
    cur.lines.push(line);
  }
  if (cur) yield { text: cur.lines.join('\n'), line: cur.line };
}

function splitGames(text) {
  return [...gameTexts(text.split(/\r?\n/))];
}

// Reads one game's text into {tags, moves: [{san, comments}], comments
// (those before the first move), result (the closing token, or null),
// problems}.
function parseGame(text) {
  const game = { tags: {}, moves: [], comments: [], result: null, problems: [] };
  const body = [];
  for (const line of text.split(/\r?\n/)) {
    if (/^\s*\[/.test(line)) {
      const tag = readTagLine(line);
      if (tag) game.tags[tag.name] = tag.value;
      else game.problems.push(`unreadable tag line: ${line.trim().slice(0, 60)}`);
    } else if (!line.startsWith('%')) {
      body.push(line);
    }
  }
  readMoveText(body.join('\n'), game);
  if (!game.result) game.problems.push('no result at the end of the game (truncated?)');
  return game;
}

// Walks the move text token by token into the game record.
function readMoveText(text, game) {
  const note = (comment) => {
    const last = game.moves[game.moves.length - 1];
    (last ? last.comments : game.comments).push(comment);
  };
  let i = 0;
  let depth = 0; // nesting of variations, which are skipped
  while (i < text.length) {
    const c = text[i];
    if (/\s/.test(c)) { i++; continue; }
    if (c === '{') {
      const end = text.indexOf('}', i + 1);
      if (end < 0) {
        game.problems.push('a comment is not closed (truncated?)');
        if (!depth) note(text.slice(i + 1).trim());
        break;
      }
      if (!depth) note(text.slice(i + 1, end).replace(/\s+/g, ' ').trim());
      i = end + 1;
      continue;
    }
    if (c === ';') {
      const end = text.indexOf('\n', i);
      if (!depth) note(text.slice(i + 1, end < 0 ? text.length : end).trim());
      i = end < 0 ? text.length : end + 1;
      continue;
    }
    if (c === '(') { depth++; i++; continue; }
    if (c === ')') { depth = Math.max(0, depth - 1); i++; continue; }
    const m = /^[^\s{}();]+/.exec(text.slice(i));
    const token = m[0];
    i += token.length;
    if (depth) continue;
    if (game.result) {
      game.problems.push(`text after the result: ${token.slice(0, 40)}`);
      continue;
    }
    if (RESULTS.has(token)) { game.result = token; continue; }
    if (/^\$\d+$/.test(token)) continue; // numeric annotation glyph
    const move = token.replace(/^\d+\.*/, '').replace(/[!?]+$/, '');
    if (move) game.moves.push({ san: move, comments: [] });
  }
  if (depth) game.problems.push('a variation is not closed');
}

// Reads one game's text as gameTexts gives it: {...parseGame, text, line}.
function readGameText({ text, line }) {
  return { ...parseGame(text), text, line };
}

// Reads every game of a PGN file's text.
function readPgn(text) {
  return splitGames(text).map(readGameText);
}

// Reads the comment the runner and xboard write after an engine's move:
// "+0.25/8 1.30s" (score in pawns from the mover's view, depth, seconds),
// "+0.25/8" without the time, or "0.7" with the time alone.  A mate may be
// written as "+M5", "#-3" or "-#3".  After the last move the runner adds
// how the game ended: "+0.25/8 1.30s, White mates".  Returns {score, mate,
// depth, seconds} with null for what the comment lacks, and `reason` when
// one follows, or null when the comment is something else (a reason alone).
function parseMoveComment(text) {
  const m = /^(?:([+-]?(?:\d+(?:\.\d+)?|#-?\d+|M\d+))\/(\d+))?\s*(?:(\d+(?:\.\d+)?)s?)?(?:,\s*(\S.*))?$/s.exec(text.trim());
  if (!m || (m[1] === undefined && m[3] === undefined)) return null;
  const out = { score: null, mate: null, depth: null, seconds: m[3] === undefined ? null : Number(m[3]) };
  if (m[1] !== undefined) {
    out.depth = Number(m[2]);
    const mate = /^([+-]?)(?:#(-?)|M)(\d+)$/.exec(m[1]);
    if (mate) out.mate = (mate[1] === '-' || mate[2] === '-' ? -1 : 1) * Number(mate[3]);
    else out.score = Number(m[1]);
  }
  if (m[4] !== undefined) out.reason = m[4];
  return out;
}

// The reason the game ended: what follows the last move's score and time
// in its comment, or the last comment when that is not a move's comment.
function endingReason(game) {
  const last = game.moves.length ? game.moves[game.moves.length - 1].comments : game.comments;
  const text = last.length ? last[last.length - 1] : '';
  const move = text ? parseMoveComment(text) : null;
  return move ? move.reason || '' : text;
}

// The ply number (0 for White's first move) of a FEN's side to move and
// fullmove number; 0 without a FEN.
function firstPly(fen) {
  const fields = (fen || '').split(' ');
  return 2 * (Math.max(1, Number(fields[5]) || 1) - 1) + (fields[1] === 'b' ? 1 : 0);
}

// Text that can stand in a comment: no braces, on one line.
const commentText = (text) => String(text).replace(/\{/g, '(').replace(/\}/g, ')').replace(/\s+/g, ' ').trim();

// PGN text of one game: tags, moves with their comments and the result,
// lines wrapped at 79 characters.  The move numbers start from the FEN's
// side to move and fullmove number.  The reason the game ended is merged
// into the last move's comment, so that each move has at most one comment
// (readers such as chess.js take no second one); a game without moves
// has the reason alone.
function formatPgn(headers, sans, comments, ending, startFen = null) {
  const first = firstPly(startFen);
  const tokens = [];
  sans.forEach((san, i) => {
    const ply = first + i;
    if (ply % 2 === 0) tokens.push(`${ply / 2 + 1}.`);
    else if (i === 0) tokens.push(`${(ply + 1) / 2}...`);
    tokens.push(san);
    const last = i === sans.length - 1;
    const text = [comments[i], last ? ending.reason : null].filter(Boolean).map(commentText).join(', ');
    if (text) tokens.push(`{${text}}`);
  });
  if (!sans.length && ending.reason) tokens.push(`{${commentText(ending.reason)}}`);
  tokens.push(ending.result);
  const lines = [];
  let line = '';
  for (const t of tokens) {
    if (line && line.length + 1 + t.length > 79) { lines.push(line); line = t; }
    else line = line ? `${line} ${t}` : t;
  }
  lines.push(line);
  return headers.map(([k, v]) => `[${k} "${v.replace(/["\\]/g, '\\$&')}"]`).join('\n') + '\n\n' + lines.join('\n') + '\n';
}

module.exports = {
  gameTexts, splitGames, parseGame, readGameText, readPgn, parseMoveComment, endingReason, firstPly, formatPgn,
};
