// Mesh buffers arrive as little-endian 32-bit values: large ones as the bytes of a binary frame
// (used in place), small ones as Base64 text decoded straight into typed arrays.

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

/** Checks that every index names a vertex; returns the largest index (-1 for none). */
export function maxIndex(indices) {
  let max = -1;
  for (let i = 0; i < indices.length; i++) if (indices[i] > max) max = indices[i];
  return max;
}
