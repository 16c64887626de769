// The texture graph editor in the real window: the divider between window and editor changes
// their shares, and Apply gives the window its whole width again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openGraphEditor } from '../testing/graph.mjs';

let win;
let page;

before(async () => {
  win = await openGraphEditor();
  ({ page } = win);
});

after(async () => {
  if (win) await win.close();
});

test('the divider changes the share of the editor and of the window', async () => {
  const editor = page.locator('#graph-editor');
  const before = await editor.boundingBox();
  const viewportBefore = await page.locator('#viewport').boundingBox();
  const handle = await page.locator('#graph-divider').boundingBox();
  const y = handle.y + handle.height / 2;
  await page.mouse.move(handle.x + handle.width / 2, y);
  await page.mouse.down();
  await page.waitForSelector('body[data-interaction="drag"]');
  // Few moves: each new share lays out the window again, and the software-drawn vessel with it.
  await page.mouse.move(handle.x - 100, y, { steps: 2 });
  await page.mouse.move(handle.x - 240, y, { steps: 2 });
  await page.mouse.up();
  // The editor reaches 70 % of the 1600 pixels: the divider sits at 480.
  await page.waitForFunction(() => {
    const s = document.getElementById('graph-editor')?.getAttribute('style') || '';
    return /width:\s*6[89](\.\d)?%|width:\s*70(\.\d)?%/.test(s);
  });
  await page.waitForFunction(() => /--graph-width:\s*(6[89]|70)/.test(document.getElementById('window-root').getAttribute('style')));
  const after = await editor.boundingBox();
  assert.ok(after.width > before.width + 200, `editor ${before.width} -> ${after.width}`);
  const viewportAfter = await page.locator('#viewport').boundingBox();
  assert.ok(viewportAfter.width < viewportBefore.width - 200, `viewport ${viewportBefore.width} -> ${viewportAfter.width}`);

  // Apply keeps the graph and closes the editor; the window takes its whole width again.
  await page.click('#graph-apply');
  await page.waitForSelector('#graph-editor', { state: 'detached' });
  await page.waitForFunction(() => !document.getElementById('window-root').classList.contains('graph-docked'));
});
