// The page's side of calls whose large arrays follow as binary frames: frames are taken only when
// they are the next one a waiting call lists, and a call whose frames do not match is failed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FrameAssembler, HEADER_BYTES, MAX_FRAMES, MAX_TOTAL_BYTES } from '../src/attachments.js';

function frame(seq, k, bytes) {
  const buf = new ArrayBuffer(HEADER_BYTES + bytes.length);
  const view = new DataView(buf);
  view.setUint32(0, seq, true);
  view.setUint32(4, k, true);
  new Uint8Array(buf, HEADER_BYTES).set(bytes);
  return buf;
}

function assembler() {
  const log = { complete: [], broken: [], dropped: [] };
  const a = new FrameAssembler(
    (msg, parts) => log.complete.push({ msg, parts }),
    (msg, reason) => log.broken.push({ msg, reason }),
    (reason) => log.dropped.push(reason),
  );
  return { a, log };
}

const call = (bin, id = 4) => ({ t: 'call', id, f: 'viewer.setMesh', a: [{ __kelBin: 0 }, { __kelBin: 1 }], bin });

test('a call runs once all its frames have come, with the bytes in place', () => {
  const { a, log } = assembler();
  assert.equal(a.text({ t: 'call', id: 1, f: 'page.f', a: [] }), false, 'a call without frames runs at once');
  const msg = call({ s: 9, n: [4, 0] });
  assert.equal(a.text(msg), true);
  a.binary(frame(9, 0, [1, 2, 3, 4]));
  assert.equal(log.complete.length, 0, 'it waits for its second frame');
  a.binary(frame(9, 1, []));
  assert.equal(log.complete.length, 1);
  const { parts } = log.complete[0];
  assert.deepEqual([...parts[0]], [1, 2, 3, 4]);
  assert.equal(parts[0].byteOffset % 4, 0, 'the bytes can be read as 32-bit values in place');
  assert.equal(parts[1].length, 0);
  assert.deepEqual(log.broken, []);
  a.binary(frame(9, 2, [5]));
  assert.equal(log.dropped.length, 1, 'a frame after its call completed belongs to no call');
});

test('frames that do not match the waiting call fail it; its later frames are dropped', () => {
  const cases = [
    ['another call', frame(8, 0, [1, 2, 3, 4]), /belongs to another call/],
    ['out of order', frame(9, 1, [1, 2]), /belongs to another call/],
    ['the wrong size', frame(9, 0, [1, 2, 3]), /not the size listed/],
    ['too short', new ArrayBuffer(3), /too short/],
  ];
  for (const [name, bad, reason] of cases) {
    const { a, log } = assembler();
    a.text(call({ s: 9, n: [4, 2] }));
    a.binary(bad);
    assert.equal(log.broken.length, 1, name);
    assert.match(log.broken[0].reason, reason, name);
    assert.equal(log.broken[0].msg.id, 4, `${name}: the failure answers the call`);
    a.binary(frame(9, 1, [1, 2]));
    assert.equal(log.complete.length, 0, name);
    assert.equal(log.dropped.length, 1, name);
  }
});

test('a listing out of bounds fails the call before any frame is taken', () => {
  const cases = [
    ['no listing object', 5],
    ['no sequence', { n: [4] }],
    ['a sequence past 32 bits', { s: 2 ** 32, n: [4] }],
    ['no frames', { s: 1, n: [] }],
    ['too many frames', { s: 1, n: new Array(MAX_FRAMES + 1).fill(4) }],
    ['a negative size', { s: 1, n: [-4] }],
    ['a fractional size', { s: 1, n: [1.5] }],
    ['too many bytes', { s: 1, n: [MAX_TOTAL_BYTES, 1] }],
  ];
  for (const [name, bin] of cases) {
    const { a, log } = assembler();
    assert.equal(a.text(call(bin)), true, `${name}: the call does not run`);
    assert.equal(log.broken.length, 1, name);
    a.binary(frame(1, 0, [1, 2, 3, 4]));
    assert.equal(log.dropped.length, 1, `${name}: nothing waits for frames`);
  }
});

test('a message before the frames, or the connection ending, gives up the waiting call', () => {
  const { a, log } = assembler();
  a.text(call({ s: 3, n: [4] }));
  assert.equal(a.text({ t: 'render', c: [] }), false);
  assert.equal(log.broken.length, 1);
  assert.match(log.broken[0].reason, /did not arrive/);

  a.text(call({ s: 4, n: [4] }, 5));
  a.reset();
  a.binary(frame(4, 0, [1, 2, 3, 4]));
  assert.equal(log.complete.length, 0);
  assert.equal(log.broken.length, 1, 'a call of a closed connection is not answered on the next');
  assert.equal(log.dropped.length, 1);
});
