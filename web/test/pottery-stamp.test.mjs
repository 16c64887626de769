// Pottery mode in the real window: a stamp beside pressed marks, undo, and leaving with the design
// kept. Real pointer events on the viewer's canvas.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPotteryWindow, count, countIs, settledCount, enterPottery, stroke } from '../testing/pottery.mjs';

let win;
let page;
before(async () => {
  win = await openPotteryWindow();
  ({ page } = win);
});
after(async () => {
  if (win) await win.close();
});

test('pottery mode: a stamp beside pressed marks, undo, and leave with the design kept', async () => {
  await enterPottery(page);
  // Pressed marks first, so that the stamp has one to stay apart from.
  await page.click('#pottery-tool-6');
  await stroke(page, 30);
  await page.waitForFunction(() => Number(document.querySelector('#pottery-mark-count').textContent) > 0
    && Number(document.querySelector('#pottery-undo-count').textContent) === 1);
  const pressed = await settledCount(page, '#pottery-mark-count');

  // Stamp one pattern with a click.
  await page.click('#pottery-tool-9');
  await page.click('#pottery-choice-stamp-1');
  const box = await page.locator('#viewport canvas.kel-viewer-canvas').boundingBox();
  await page.mouse.click(box.x + box.width / 2 - 20, box.y + box.height * 0.4);
  await page.waitForFunction((n) => Number(document.querySelector('#pottery-mark-count').textContent) > n, pressed);
  await page.waitForFunction(() => /Stamp Star/.test(document.querySelector('#status-bar').textContent));
  await countIs(page, '#pottery-undo-count', 2);
  // A click is one touch: one stamp mark, which never merges into a pressed one.
  const stamped = await settledCount(page, '#pottery-mark-count');
  assert.equal(stamped, pressed + 1);

  // Undo takes the stamp back.
  await page.click('#pottery-undo');
  await countIs(page, '#pottery-mark-count', stamped - 1);
  assert.equal(await count(page, '#pottery-undo-count'), 1);

  // Leave: the panel goes, the viewer lets go; coming back shows the same marks.
  await page.click('#pottery-close');
  await page.waitForSelector('#pottery-mark-count', { state: 'detached' });
  await page.waitForFunction(() => document.querySelector('.kel-pottery') === null);
  await enterPottery(page);
  assert.equal(await count(page, '#pottery-mark-count'), stamped - 1);
  assert.equal(await count(page, '#pottery-undo-count'), 1);
  assert.deepEqual(win.errors, []);
});
