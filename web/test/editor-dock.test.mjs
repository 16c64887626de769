// The profile editor docked beside the viewport of the real window: dragging one of its points
// with real pointer events reshapes the vessel in the 3D view.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openWindow, lastMesh, meshAfter, settledView } from '../testing/window.mjs';

// The element's box once two reads a frame apart agree (a box read during layout is off).
async function settledBox(page, selector) {
  let last = await page.locator(selector).boundingBox();
  for (let i = 0; i < 50; i++) {
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const box = await page.locator(selector).boundingBox();
    if (box && last && box.x === last.x && box.y === last.y && box.width === last.width && box.height === last.height) return box;
    last = box;
  }
  return last;
}

test('dragging a point of the docked profile editor changes the vessel', async () => {
  const { page, errors, close } = await openWindow();
  try {
    await page.click('#profile-dock-toggle');
    await page.waitForSelector('#dock-panel [data-testid=profile-canvas]');
    const handle = '#dock-panel [data-testid=profile-handle-2]';
    await page.waitForSelector(handle);
    const before = await settledView(page);
    const since = await lastMesh(page);
    const points = () => page.$$eval('#dock-panel [data-testid^=profile-handle-]',
      (hs) => hs.map((h) => `${h.getAttribute('cx')},${h.getAttribute('cy')}`).join(' '));
    const outline = await points();

    const box = await settledBox(page, handle);
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 40, y - 20, { steps: 8 });
    await page.mouse.up();

    await meshAfter(page, since);
    await page.waitForFunction((o) => [...document.querySelectorAll('#dock-panel [data-testid^=profile-handle-]')]
      .map((h) => `${h.getAttribute('cx')},${h.getAttribute('cy')}`).join(' ') !== o, outline);
    const after = await settledView(page);
    assert.ok(!after.equals(before), 'the vessel in the 3D view changed');
    assert.notEqual(await points(), outline, 'the profile point moved');
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
