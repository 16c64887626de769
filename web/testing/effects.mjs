// Helpers of the surface-effect browser tests: the real window with the effect tab open, waiting
// until the refreshes of an edit are all in, and choosing an effect type. The effect types are
// spread over several test files so that each file stays well within the runner's time limit.
import assert from 'node:assert/strict';
import { startKelmora, launchBrowser } from './harness.mjs';

export async function openEffectTab() {
  const browser = await launchBrowser();
  const app = await startKelmora();
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  await page.goto(app.url);
  await page.waitForSelector('#splash', { state: 'detached', timeout: 30000 });
  await page.check('#agreement-check');
  await page.click('#agreement-accept');
  await page.waitForSelector('#agreement-dialog', { state: 'detached' });
  await page.waitForFunction(() => window.kelmoraMeshStats && window.kelmoraMeshStats.vertices > 0);
  await page.click('#side-tab-effect');
  await page.waitForSelector('#effect-tab');
  const close = async () => {
    await context.close();
    assert.equal(await app.stop(), 0);
    await browser.close();
  };
  return { page, close };
}

export const lastMesh = (page) => page.evaluate(() => window.kelmoraMeshStats.receivedAt);

// Waits until no mesh has arrived for a while (the debounced draft and the full build are both
// in) and returns the viewport's pixels then.
export async function settle(page, quietMs = 1200) {
  let seen = await lastMesh(page);
  let since = Date.now();
  while (Date.now() - since < quietMs) {
    await page.waitForTimeout(200);
    const now = await lastMesh(page);
    if (now !== seen) { seen = now; since = Date.now(); }
  }
  return page.locator('#viewport').screenshot();
}

export async function chooseEffect(page, label) {
  await page.click('#effect-type');
  await page.getByRole('option', { name: label, exact: true }).click();
  await page.waitForFunction((l) => document.querySelector('#effect-type').textContent.includes(l), label);
}

// Chooses each effect in turn; each must bring a new mesh and a view unlike the one before.
export async function eachEffectChangesTheSurface(page, labels) {
  let settled = await settle(page);
  for (const label of labels) {
    const before = await lastMesh(page);
    await chooseEffect(page, label);
    await page.waitForFunction((t) => window.kelmoraMeshStats.receivedAt !== t, before);
    const now = await settle(page);
    assert.ok(!now.equals(settled), `the 3D view changed for ${label}`);
    settled = now;
  }
  return settled;
}
