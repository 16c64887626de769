// The real window in chromium for browser tests: the program started with a home of its own, the
// agreement accepted, the splash gone and the first vessel drawn.
import assert from 'node:assert/strict';
import { startKelmora, launchBrowser } from './harness.mjs';

export async function openWindow(size = { width: 1280, height: 900 }) {
  const browser = await launchBrowser();
  const app = await startKelmora();
  const context = await browser.newContext({ viewport: size });
  await context.route((url) => !url.href.startsWith(`http://127.0.0.1:${app.port}/`) && !url.href.startsWith('ws://127.0.0.1'), (r) => r.abort());
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(app.url);
  await page.waitForSelector('#agreement-check');
  await page.check('#agreement-check');
  await page.click('#agreement-accept');
  await page.waitForSelector('#agreement-dialog', { state: 'detached' });
  await page.waitForSelector('#splash', { state: 'detached', timeout: 60000 });
  await page.waitForFunction(() => window.kelmoraMeshStats && window.kelmoraMeshStats.vertices > 0 &&
    window.kelmoraViewer?.geometry?.boundingBox);
  const close = async () => {
    await context.close();
    assert.equal(await app.stop(), 0);
    await browser.close();
  };
  return { app, page, errors, close };
}

/** When the viewer last received a mesh (page clock). */
export const lastMesh = (page) => page.evaluate(() => window.kelmoraMeshStats.receivedAt);

/** Resolves once a mesh newer than `since` has reached the viewer. */
export function meshAfter(page, since) {
  return page.waitForFunction((t) => window.kelmoraMeshStats.receivedAt !== t, since);
}

/** Waits until no mesh has arrived for quietMs and returns the viewport's pixels then. */
export async function settledView(page, quietMs = 1200) {
  let seen = await lastMesh(page);
  let since = Date.now();
  while (Date.now() - since < quietMs) {
    await page.waitForTimeout(200);
    const now = await lastMesh(page);
    if (now !== seen) { seen = now; since = Date.now(); }
  }
  return page.locator('#viewport').screenshot();
}

/** The top of the mesh the viewer holds, in millimetres. */
export const drawnHeight = (page) => page.evaluate(() => window.kelmoraViewer.geometry.boundingBox.max.y);
