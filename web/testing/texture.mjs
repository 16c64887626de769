// Helpers of the texture tab's browser tests: choosing from a drop-down, committing a field as the
// page's change event does, picking a 2D texture, and edits that must change the vessel.
import assert from 'node:assert/strict';
import { refreshed } from './window.mjs';

export async function choose(page, triggerId, label) {
  await page.click(`#${triggerId}`);
  await page.getByRole('option', { name: label, exact: true }).click();
}

export async function commit(page, selector, value) {
  await page.$eval(selector, (el, v) => {
    el.value = v;
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }, value);
}

/** Opens the texture tab and picks the two-dimensional texture of that number; resolves once it is drawn. */
export async function pick2DTexture(page, n) {
  await page.click('#side-tab-texture');
  await page.waitForSelector('#texture-tab');
  await choose(page, 'texture-dimension', 'Two-dimensional');
  await page.waitForSelector(`#tex2d-${n}`);
  await refreshed(page, () => page.click(`#tex2d-${n}`));
  await page.waitForSelector(`#tex2d-${n}.active`);
}

/** Runs the action and waits until its full mesh has reached the viewer; the view then differs. (A stepper and the scope field are debounced: `{ draft: true }`.) */
export async function viewChangesWith(page, action, options) {
  const shot = await page.locator('#viewport').screenshot();
  await refreshed(page, action, options);
  const after = await page.locator('#viewport').screenshot();
  assert.ok(!shot.equals(after), 'the 3D view changed');
}
