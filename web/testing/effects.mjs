// Helpers of the surface-effect browser tests: the real window with the effect tab open and choosing
// an effect type. The effect types are spread over several test files so that each file stays well
// within the runner's time limit.
import assert from 'node:assert/strict';
import { openWindow, lastMesh, refreshed, settledView } from './window.mjs';

export { lastMesh, refreshed, settledView as settle };

export async function openEffectTab() {
  const session = await openWindow();
  await session.page.click('#side-tab-effect');
  await session.page.waitForSelector('#effect-tab');
  return session;
}

export async function chooseEffect(page, label) {
  await page.click('#effect-type');
  await page.getByRole('option', { name: label, exact: true }).click();
  await page.waitForFunction((l) => document.querySelector('#effect-type').textContent.includes(l), label);
}

// Chooses each effect in turn; each must bring its full mesh (after a draft: the picker is debounced)
// and a view unlike the one before.
export async function eachEffectChangesTheSurface(page, labels) {
  let settled = await settledView(page);
  for (const label of labels) {
    await refreshed(page, () => chooseEffect(page, label), { draft: true });
    const now = await page.locator('#viewport').screenshot();
    assert.ok(!now.equals(settled), `the 3D view changed for ${label}`);
    settled = now;
  }
  return settled;
}
