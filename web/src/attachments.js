// Calls whose large arrays follow their text as binary WebSocket frames (the program's
// CallAttachments). The call's text lists them, "bin": { s: sequence, n: [byte counts] }, and holds
// a marker { __kelBin: k } where the k-th array goes. Every frame starts with 8 bytes, the sequence
// and k as little-endian 32-bit integers, and must be the next one the listing expects: a frame
// that belongs to no waiting call is dropped, and a call whose frames do not match is failed.

export const MAX_FRAMES = 16;
export const MAX_TOTAL_BYTES = 512 * 1024 * 1024;
export const HEADER_BYTES = 8;

function listingError(bin) {
  if (!bin || typeof bin !== 'object') return 'the listing is not an object';
  if (!Number.isInteger(bin.s) || bin.s < 1 || bin.s > 0xffffffff) return 'the sequence is not a 32-bit count';
  if (!Array.isArray(bin.n) || bin.n.length < 1 || bin.n.length > MAX_FRAMES) return `there must be 1 to ${MAX_FRAMES} frames`;
  let total = 0;
  for (const n of bin.n) {
    if (!Number.isInteger(n) || n < 0) return 'a frame size is not a byte count';
    total += n;
  }
  if (total > MAX_TOTAL_BYTES) return 'the frames are over the size limit';
  return '';
}

export class FrameAssembler {
  /**
   * @param {(msg: object, parts: Uint8Array[]) => void} complete  a call with all its frames
   * @param {(msg: object, reason: string) => void} broken  a call that cannot run
   * @param {(reason: string) => void} dropped  a frame that belongs to no waiting call
   */
  constructor(complete, broken, dropped) {
    this.complete = complete;
    this.broken = broken;
    this.dropped = dropped;
    this.waiting = null;
  }

  /** A call's text; true when it waits for its frames (the caller runs it otherwise). */
  text(msg) {
    if (this.waiting) this.fail('its data did not arrive before the next message');
    if (msg.bin === undefined) return false;
    const error = listingError(msg.bin);
    if (error) {
      this.broken(msg, `The call's binary data cannot be read: ${error}.`);
      return true;
    }
    this.waiting = { msg, parts: [] };
    return true;
  }

  /** One binary frame (an ArrayBuffer). */
  binary(buffer) {
    const w = this.waiting;
    if (!w) {
      this.dropped('a binary frame arrived for no waiting call');
      return;
    }
    const k = w.parts.length;
    if (!(buffer instanceof ArrayBuffer) || buffer.byteLength < HEADER_BYTES) {
      this.fail('a frame is too short');
      return;
    }
    const head = new DataView(buffer, 0, HEADER_BYTES);
    if (head.getUint32(0, true) !== w.msg.bin.s || head.getUint32(4, true) !== k) {
      this.fail('a frame belongs to another call');
      return;
    }
    if (buffer.byteLength - HEADER_BYTES !== w.msg.bin.n[k]) {
      this.fail('a frame is not the size listed');
      return;
    }
    w.parts.push(new Uint8Array(buffer, HEADER_BYTES));
    if (w.parts.length === w.msg.bin.n.length) {
      this.waiting = null;
      this.complete(w.msg, w.parts);
    }
  }

  /** The connection ended: what waits is gone with it. */
  reset() {
    this.waiting = null;
  }

  fail(reason) {
    const w = this.waiting;
    this.waiting = null;
    this.broken(w.msg, `The call's binary data cannot be read: ${reason}.`);
  }
}
