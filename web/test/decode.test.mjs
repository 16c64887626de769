// The page's reading of mesh indices in their short forms: 16-bit values, and runs of each
// index's difference from the one six before (zigzagged LEB128 value, then the run's length).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { indicesFrom, indicesFromRuns, MAX_INDICES } from '../src/viewer/decode.js';

const WHAT = 'viewer.setMesh indices';

test('runs and 16-bit values give the indices the program wrote', () => {
  // Two quads of a strip: the first six indices stand alone, the next six are each one more.
  const strip = [0, 1, 2, 1, 6, 1, 2, 1, 8, 1, 6, 1, 2, 6];
  const cases = [
    ['a strip', { count: 12, runs: new Uint8Array(strip) }, [0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4]],
    ['the largest index', { count: 1, runs: new Uint8Array([254, 255, 255, 255, 31, 1]) }, [0xffffffff]],
    ['no indices', { count: 0, runs: new Uint8Array(0) }, []],
    ['runs as Base64 text', { count: 3, runs: Buffer.from([0, 1, 2, 1, 4, 1]).toString('base64') }, [0, 1, 2]],
    ['16-bit values', { u16: new Uint8Array([1, 0, 0xff, 0xff, 2, 0]) }, [1, 65535, 2]],
    ['32-bit values', new Uint8Array([7, 0, 0, 0]), [7]],
  ];
  for (const [name, value, expected] of cases) assert.deepEqual([...indicesFrom(value, WHAT)], expected, name);
});

test('runs that do not give the count, or an index outside 32 bits, are refused', () => {
  const cases = [
    ['a number cut off', 3, [0, 1, 0x80], /inside a number/],
    ['more indices than the count', 2, [0, 3], /more indices than the count/],
    ['fewer indices than the count', 4, [0, 3], /hold 3 indices, not 4/],
    ['a run of none', 1, [0, 0], /more indices than the count/],
    ['an index below zero', 1, [1, 1], /outside 0 to 4294967295/],
    ['an index past 32 bits', 1, [0x80, 0x80, 0x80, 0x80, 0x20, 1], /outside 0 to 4294967295/],
    ['a count that is no count', -1, [], /not a count/],
    ['a count past the bound', MAX_INDICES + 1, [], /not a count/],
  ];
  for (const [name, count, bytes, message] of cases) {
    assert.throws(() => indicesFromRuns(new Uint8Array(bytes), count, WHAT), message, name);
  }
  assert.throws(() => indicesFrom({ u16: new Uint8Array(3) }, WHAT), /16-bit values/);
  assert.throws(() => indicesFrom({ bits: 8 }, WHAT), /must be 32-bit values/);
});
