// Helpers of the texture graph editor's browser tests: the real window with the editor open beside
// the vessel on a preset graph, and edits that must change the vessel.
import assert from 'node:assert/strict';
import { openWindow, refreshed } from './window.mjs';
import { pick2DTexture } from './texture.mjs';

/** The window (1600 by 1000) with the editor docked beside the vessel on the preset graph of the 2D texture #30. */
export async function openGraphEditor() {
  const win = await openWindow({ size: { width: 1600, height: 1000 } });
  const { page } = win;
  await pick2DTexture(page, 30);
  await page.waitForSelector('#texture-graph-open:not([disabled])');
  await page.click('#texture-graph-open');
  await page.waitForSelector('#graph-editor.graph-split');
  await page.waitForSelector('#window-root.graph-docked');
  return win;
}

/** Runs the action and waits for its full mesh; the view then differs. */
export async function surfaceChanges(page, action, what) {
  const shot = await page.locator('#viewport').screenshot();
  await refreshed(page, action);
  const after = await page.locator('#viewport').screenshot();
  assert.ok(!shot.equals(after), `the 3D view changed: ${what}`);
}
