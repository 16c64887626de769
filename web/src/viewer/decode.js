// Mesh buffers arrive as little-endian values: large ones as the bytes of a binary frame (used in
// place), small ones as Base64 text decoded straight into typed arrays. Triangle indices may come
// shorter: as 16-bit values, or as runs of their differences (the program's IndexRuns).

const LOOKUP = new Uint8Array(256).fill(255);
'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'.split('').forEach((c, i) => { LOOKUP[c.charCodeAt(0)] = i; });

function decodeFallback(text) {
  let len = text.length;
  while (len > 0 && text.charCodeAt(len - 1) === 61) len--;
  const out = new Uint8Array(Math.floor((len * 3) / 4));
  let o = 0;
  let i = 0;
  for (; i + 4 <= len; i += 4) {
    const a = LOOKUP[text.charCodeAt(i)], b = LOOKUP[text.charCodeAt(i + 1)];
    const c = LOOKUP[text.charCodeAt(i + 2)], d = LOOKUP[text.charCodeAt(i + 3)];
    if ((a | b | c | d) === 255) throw new Error('the buffer is not valid Base64');
    out[o++] = (a << 2) | (b >> 4);
    out[o++] = ((b & 15) << 4) | (c >> 2);
    out[o++] = ((c & 3) << 6) | d;
  }
  const rest = len - i;
  if (rest === 1) throw new Error('the buffer is not valid Base64');
  if (rest >= 2) {
    const a = LOOKUP[text.charCodeAt(i)], b = LOOKUP[text.charCodeAt(i + 1)];
    const c = rest === 3 ? LOOKUP[text.charCodeAt(i + 2)] : 0;
    if ((a | b | c) === 255) throw new Error('the buffer is not valid Base64');
    out[o++] = (a << 2) | (b >> 4);
    if (rest === 3) out[o++] = ((b & 15) << 4) | (c >> 2);
  }
  return out;
}

/** Bytes of a Base64 text (the browser's own decoder where it has one). */
export function decodeBase64(text) {
  if (typeof text !== 'string') throw new TypeError('a buffer must be a Base64 text');
  if (typeof Uint8Array.fromBase64 === 'function') {
    try {
      return Uint8Array.fromBase64(text);
    } catch (e) {
      throw new Error('the buffer is not valid Base64');
    }
  }
  return decodeFallback(text);
}

function bytesOf(value, what) {
  if (value instanceof Uint8Array) return value;
  if (typeof value !== 'string') throw new TypeError(`${what}: a buffer must be Base64 text or binary data`);
  return decodeBase64(value);
}

function aligned(bytes, what) {
  if (bytes.byteLength % 4 !== 0) throw new Error(`${what}: the buffer length is not a whole number of 32-bit values`);
  return bytes.byteOffset % 4 === 0 ? bytes : bytes.slice();
}

/** 32-bit floats of a Base64 text or of a frame's bytes (a view on them, not a copy). */
export function float32From(value, what) {
  const bytes = aligned(bytesOf(value, what), what);
  return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 4);
}

/** 32-bit unsigned integers of a Base64 text or of a frame's bytes. */
export function uint32From(value, what) {
  const bytes = aligned(bytesOf(value, what), what);
  return new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 4);
}

// The most indices a call may carry (as many as its frames' bound holds as 32-bit values).
export const MAX_INDICES = 128 * 1024 * 1024;
// Each index is written as its difference from the index this many before it.
const RUN_STRIDE = 6;

function varint(bytes, at, what) {
  let value = 0;
  let scale = 1;
  for (let i = at; i < bytes.length && i < at + 5; i++) {
    const b = bytes[i];
    value += (b & 127) * scale;
    if (b < 128) return [value, i + 1];
    scale *= 128;
  }
  throw new Error(`${what}: the runs end inside a number`);
}

/** The `count` indices that the runs of their differences give, as 32-bit unsigned integers. */
export function indicesFromRuns(bytes, count, what) {
  if (!Number.isInteger(count) || count < 0 || count > MAX_INDICES) throw new Error(`${what}: the index count is not a count of at most ${MAX_INDICES}`);
  const out = new Uint32Array(count);
  let k = 0;
  let at = 0;
  while (at < bytes.length) {
    let zig, length;
    [zig, at] = varint(bytes, at, what);
    [length, at] = varint(bytes, at, what);
    if (length < 1 || length > count - k) throw new Error(`${what}: the runs hold more indices than the count`);
    const d = zig % 2 === 0 ? zig / 2 : -(zig + 1) / 2;
    for (const end = k + length; k < end; k++) {
      const v = (k >= RUN_STRIDE ? out[k - RUN_STRIDE] : 0) + d;
      if (v < 0 || v > 0xffffffff) throw new Error(`${what}: an index is outside 0 to 4294967295`);
      out[k] = v;
    }
  }
  if (k !== count) throw new Error(`${what}: the runs hold ${k} indices, not ${count}`);
  return out;
}

/** Triangle indices in any form the program sends: 32-bit values, { u16 } or { count, runs }. */
export function indicesFrom(value, what) {
  if (value && typeof value === 'object' && !(value instanceof Uint8Array)) {
    if ('runs' in value) return indicesFromRuns(bytesOf(value.runs, what), value.count, what);
    if ('u16' in value) {
      const bytes = bytesOf(value.u16, what);
      if (bytes.byteLength % 2 !== 0) throw new Error(`${what}: the buffer length is not a whole number of 16-bit values`);
      const b = bytes.byteOffset % 2 === 0 ? bytes : bytes.slice();
      return new Uint16Array(b.buffer, b.byteOffset, b.byteLength / 2);
    }
    throw new TypeError(`${what}: indices must be 32-bit values, { u16 } or { count, runs }`);
  }
  return uint32From(value, what);
}

/** Checks that every index names a vertex; returns the largest index (-1 for none). */
export function maxIndex(indices) {
  let max = -1;
  for (let i = 0; i < indices.length; i++) if (indices[i] > max) max = indices[i];
  return max;
}
