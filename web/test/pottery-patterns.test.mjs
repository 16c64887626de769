// A stamped mark on the vessel in the real window: it shows on the standing wheel and, the same,
// after leaving it. Real pointer events. (Pressed, raised and punched marks: pottery-marks.test.mjs;
// the roller works on the turning wheel only, which software WebGL draws too slowly here: its
// marks reaching the mesh are checked through the headless renderer.)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPotteryWindow, eachMarkShows, markMakers } from '../testing/pottery.mjs';

let win;
before(async () => {
  win = await openPotteryWindow();
});
after(async () => {
  if (win) await win.close();
});

test('a stamped mark shows on the vessel, on the wheel and after leaving it', async () => {
  await eachMarkShows(win.page, [{ tool: 9, name: 'stamp', at: 0.5, make: markMakers.click }]);
  assert.deepEqual(win.errors, []);
});
