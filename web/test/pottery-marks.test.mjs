// Pressed, raised and punched marks on the vessel in the real window: each shows on the wheel and,
// the same, after leaving it. Real pointer events. (Stamps and rollers: pottery-patterns.test.mjs.)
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

test('pressed, raised and punched marks show on the vessel, on the wheel and after leaving it', async () => {
  await eachMarkShows(win.page, [
    { tool: 6, name: 'press', at: 0.32, make: markMakers.drag },
    { tool: 8, name: 'raise', at: 0.48, make: markMakers.drag },
    { tool: 7, name: 'punch', at: 0.64, make: markMakers.click },
  ]);
  assert.deepEqual(win.errors, []);
});
