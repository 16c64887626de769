// The texture tab in the real window: textures and a preset graph, and the thumbnails the page
// paints. (Amplitude, scope, a band and the reset: texture-edits.test.mjs.)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openWindow } from '../testing/window.mjs';
import { choose, viewChangesWith } from '../testing/texture.mjs';

let win;
let page;

before(async () => {
  win = await openWindow({ size: { width: 1280, height: 900 } });
  ({ page } = win);
});

after(async () => {
  if (win) await win.close();
});

const surfaceChanges = (action, options) => viewChangesWith(page, action, options);
const chooseFrom = (triggerId, label) => choose(page, triggerId, label);

test('a 1D texture, a 2D texture and a preset graph change the surface; the thumbnails draw', async () => {
  await page.click('#side-tab-texture');
  await page.waitForSelector('#texture-tab');
  await page.waitForFunction(() => document.querySelectorAll('#texture-picker-1d canvas[data-drawn="waveform"]').length >= 20);
  await surfaceChanges(() => page.click('#tex1d-3'));
  await page.waitForSelector('#tex1d-3.active');
  await page.waitForSelector('#texture-card-1d');

  await chooseFrom('texture-dimension', 'Two-dimensional');
  await page.waitForSelector('#texture-picker-2d');
  await page.waitForFunction(() => document.querySelectorAll('#texture-picker-2d canvas[data-drawn="heightmap"]').length >= 30);
  // A painted thumbnail is not one flat grey.
  const varied = await page.$eval('#tex2d-1 canvas', (c) => {
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let lo = 255, hi = 0;
    for (let i = 0; i < d.length; i += 4) { lo = Math.min(lo, d[i]); hi = Math.max(hi, d[i]); }
    return hi - lo;
  });
  assert.ok(varied > 20, `thumbnail contrast ${varied}`);
  await surfaceChanges(() => page.click('#tex2d-1'));
  await surfaceChanges(() => page.click('#tex2d-30'));
  await page.waitForSelector('#texture-graph-card');
  await page.click('#texture-graph-toggle');
  await page.waitForSelector('#texture-graph-tree');
});
