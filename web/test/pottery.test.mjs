// Pottery mode in the real window: enter it, push the profile, press marks, and leave with the
// design kept. Real pointer events on the viewer's canvas. (Stamps and undo: pottery-stamp.test.mjs.)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPotteryWindow, count, countIs, settledCount, enterPottery, drawnMarksCleared, drawnMarksReplaced, stroke } from '../testing/pottery.mjs';

let win;
let page;
before(async () => {
  win = await openPotteryWindow();
  ({ page } = win);
});
after(async () => {
  if (win) await win.close();
});

test('pottery mode: push and press, then leave and come back to the same marks', async () => {
  await enterPottery(page);
  assert.equal(await count(page, '#pottery-mark-count'), 0);
  assert.equal(await count(page, '#pottery-undo-count'), 0);

  // Push: the default tool; one stroke is one undo step.
  assert.equal(await page.getAttribute('#pottery-tool-0', 'aria-pressed'), 'true');
  await stroke(page);
  await countIs(page, '#pottery-undo-count', 1);
  assert.equal(await count(page, '#pottery-mark-count'), 0);

  // Press: marks, drawn at once by the viewer.
  await page.click('#pottery-tool-6');
  const cleared = await drawnMarksCleared(page);
  await stroke(page, 30);
  await page.waitForFunction(() => Number(document.querySelector('#pottery-mark-count').textContent) > 0
    && Number(document.querySelector('#pottery-undo-count').textContent) === 2);
  const pressed = await settledCount(page, '#pottery-mark-count');
  // The stroke's end built them into the mesh, which took the place of their drawings.
  await drawnMarksReplaced(page, cleared);

  // Leave: the panel goes, the viewer lets go; coming back shows the same marks.
  await page.click('#pottery-close');
  await page.waitForSelector('#pottery-mark-count', { state: 'detached' });
  // The viewer lets go once its leaving calls arrive, which may be just after the panel went.
  await page.waitForFunction(() => document.querySelector('.kel-pottery') === null);
  await enterPottery(page);
  assert.equal(await count(page, '#pottery-mark-count'), pressed);
  assert.equal(await count(page, '#pottery-undo-count'), 2);
  assert.deepEqual(win.errors, []);
});
