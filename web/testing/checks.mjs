// Independent checks of exported files: the STL through Debian's admesh, the G-code and OBJ
// through small parsers of their own (not the program's).
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

/** admesh's findings on an STL file, checked exactly as written (no nearby matching, no repair). */
export function admeshReport(path) {
  const out = execFileSync('admesh', ['--exact', '--normal-directions', '--normal-values', path], { encoding: 'utf8' });
  // "Label : original final" or "Label : value".
  const pick = (label) => {
    const m = out.match(new RegExp(`${label}\\s*:\\s*(-?[\\d.]+)`));
    if (!m) throw new Error(`admesh printed no "${label}":\n${out}`);
    return Number(m[1]);
  };
  return {
    facets: pick('Number of facets'),
    disconnected: pick('Total disconnected facets'),
    parts: pick('Number of parts'),
    volume: pick('Volume'),
    reversed: pick('Facets reversed'),
    backwards: pick('Backwards edges'),
    text: out,
  };
}

const number = /^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/;

/**
 * Reads G-code: every word of every G0/G1 move, with the comments stripped. Throws on a word whose
 * number is not a plain finite number (NaN, Infinity, a decimal comma, ...).
 */
export function parseGCode(text) {
  const moves = [];
  const codes = new Set();
  let line = 0;
  for (const raw of text.split(/\r?\n/)) {
    line++;
    const code = raw.replace(/;.*$/, '').trim();
    if (!code) continue;
    const words = code.split(/\s+/);
    codes.add(words[0]);
    if (words[0] !== 'G0' && words[0] !== 'G1') continue;
    const move = { g: Number(words[0].slice(1)), line };
    for (const w of words.slice(1)) {
      const letter = w[0], value = w.slice(1);
      if (!number.test(value) || !Number.isFinite(Number(value)))
        throw new Error(`line ${line}: "${w}" is not a finite number: ${raw}`);
      move[letter] = Number(value);
    }
    moves.push(move);
  }
  return { moves, codes };
}

/**
 * What the extruding moves of a G-code file do: the positions tracked through every move, the turns
 * around the centre of the extruded path, the lowest and highest extruding Z, and whether Z and E
 * ever go back.
 */
export function spiralOf(moves) {
  let x = 0, y = 0, z = 0, e = 0;
  const path = [];
  let eBack = 0, zBack = 0;
  for (const m of moves) {
    if ('X' in m) x = m.X;
    if ('Y' in m) y = m.Y;
    if ('Z' in m) z = m.Z;
    if ('E' in m) {
      if (m.E < e - 1e-9) eBack++;
      if (m.E > e) {
        if (path.length && z < path[path.length - 1].z - 1e-9) zBack++;
        path.push({ x, y, z });
      }
      e = m.E;
    }
  }
  if (path.length < 3) return { points: path.length, turns: 0, eBack, zBack, lastE: e };
  const cx = path.reduce((a, p) => a + p.x, 0) / path.length;
  const cy = path.reduce((a, p) => a + p.y, 0) / path.length;
  // Turns: the unwrapped angle around the centre; `against` counts steps that turn the other way.
  const steps = [];
  let prev = Math.atan2(path[0].y - cy, path[0].x - cx);
  for (const p of path.slice(1)) {
    const a = Math.atan2(p.y - cy, p.x - cx);
    let d = a - prev;
    if (d > Math.PI) d -= 2 * Math.PI;
    if (d < -Math.PI) d += 2 * Math.PI;
    steps.push(d);
    prev = a;
  }
  const turned = steps.reduce((a, d) => a + d, 0);
  const against = steps.filter((d) => d * Math.sign(turned) < -1e-6).length;
  return {
    points: path.length,
    turns: Math.abs(turned) / (2 * Math.PI),
    against,
    minZ: Math.min(...path.map((p) => p.z)),
    maxZ: Math.max(...path.map((p) => p.z)),
    eBack,
    zBack,
    lastE: e,
  };
}

/** An OBJ file's vertex and face counts; throws on a non-finite coordinate or an index out of range. */
export function parseObj(text) {
  let vertices = 0, faces = 0;
  const min = [Infinity, Infinity, Infinity], max = [-Infinity, -Infinity, -Infinity];
  const indices = [];
  for (const raw of text.split(/\r?\n/)) {
    const words = raw.trim().split(/\s+/);
    if (words[0] === 'v') {
      const p = words.slice(1, 4).map(Number);
      if (p.length !== 3 || !p.every(Number.isFinite)) throw new Error(`bad vertex: ${raw}`);
      p.forEach((c, i) => { min[i] = Math.min(min[i], c); max[i] = Math.max(max[i], c); });
      vertices++;
    } else if (words[0] === 'f') {
      if (words.length < 4) throw new Error(`bad face: ${raw}`);
      for (const w of words.slice(1)) indices.push(Number(w.split('/')[0]));
      faces++;
    }
  }
  for (const i of indices)
    if (!Number.isInteger(i) || i === 0 || Math.abs(i) > vertices) throw new Error(`face index ${i} of ${vertices} vertices`);
  return { vertices, faces, min, max };
}

export const readText = (path) => readFileSync(path, 'utf8');
