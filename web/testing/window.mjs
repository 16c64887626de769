// The real window in chromium for browser tests: the program started with a home of its own, the
// agreement accepted, the splash gone and the first vessel drawn.
//
//   const win = await openWindow({ size: { width: 1280, height: 900 } });   // { app, page, errors, close }
//   const win = await openWindow({ settings: { ExperimentalPotteryWheel: true } });  // a settings.json written first
//   // or step by step, for a test that looks at the way in:
//   const app = await startKelmora();
//   const { context, page, errors } = await newWindowPage(browser, app, { size, downloads: true });
//   await page.goto(app.url);  ...  await acceptAgreement(page);
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startKelmora, launchBrowser } from './harness.mjs';

/** A home of its own whose settings.json holds `settings` (keys missing from it read as empty). */
export function homeWithSettings(settings) {
  const home = mkdtempSync(join(tmpdir(), 'kelmora-web-test-'));
  mkdirSync(join(home, 'Documents', 'Kelmora'), { recursive: true });
  writeFileSync(join(home, 'Documents', 'Kelmora', 'settings.json'), JSON.stringify(settings));
  return home;
}

/**
 * A page of its own in `browser` for the program `app`: addresses other than the program's are
 * refused, steps wait up to a minute, and page errors are collected in `errors`.
 * downloads: saves and exports become downloads (no save picker); init: a script run before the
 * page's own; permissions: granted for the program's address.
 */
export async function newWindowPage(browser, app, { size, downloads = false, init, permissions } = {}) {
  const context = await browser.newContext({ ...(size ? { viewport: size } : {}), acceptDownloads: downloads });
  if (permissions) await context.grantPermissions(permissions, { origin: `http://127.0.0.1:${app.port}` });
  await context.route((url) => !url.href.startsWith(`http://127.0.0.1:${app.port}/`) && !url.href.startsWith('ws://127.0.0.1'), (r) => r.abort());
  if (downloads) await context.addInitScript(() => { delete window.showSaveFilePicker; });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  return { context, page, errors };
}

/** On a page showing the window: ticks and accepts the agreement, then waits for the splash to go and the first vessel to be drawn. */
export async function acceptAgreement(page) {
  await page.waitForSelector('#agreement-check');
  await page.check('#agreement-check');
  await page.click('#agreement-accept');
  await page.waitForSelector('#agreement-dialog', { state: 'detached' });
  await page.waitForSelector('#splash', { state: 'detached' });
  await page.waitForFunction(() => window.kelmoraViewer?.mesh?.visible && window.kelmoraMeshStats?.vertices > 0 &&
    window.kelmoraViewer.geometry?.boundingBox);
}

/**
 * The program and chromium started, the window open past the agreement. Options: size, settings
 * (written to a fresh home first), env, browser (shared; left open by close), and those of newWindowPage.
 * An options object with a width is taken as the size.
 */
export async function openWindow(options = {}) {
  const { size = { width: 1280, height: 900 }, settings, env = {}, browser: shared, ...pageOptions } =
    'width' in options ? { size: options } : options;
  const browser = shared ?? await launchBrowser();
  const app = await startKelmora(settings ? { KELMORA_HOME: homeWithSettings(settings), ...env } : env);
  const { context, page, errors } = await newWindowPage(browser, app, { size, ...pageOptions });
  await page.goto(app.url);
  await acceptAgreement(page);
  const close = async () => {
    await context.close();
    assert.equal(await app.stop(), 0);
    if (!shared) await browser.close();
  };
  return { app, browser, context, page, errors, close };
}

/** When the viewer last received a mesh (page clock). */
export const lastMesh = (page) => page.evaluate(() => window.kelmoraMeshStats.receivedAt);

/** Resolves once a mesh newer than `since` has reached the viewer. */
export function meshAfter(page, since) {
  return page.waitForFunction((t) => window.kelmoraMeshStats.receivedAt !== t, since);
}

/**
 * Runs the action and resolves once the refresh it causes has reached the viewer at full quality,
 * however long the build takes. Most edits refresh at once: one mesh. A debounced edit (steppers,
 * the wall and scope fields, the effect picker: `{ draft: true }`) sends a draft first, a quality
 * step lower with a quarter or so of the vertices, and the full mesh when its worker is done,
 * seconds later on a loaded machine.
 */
export async function refreshed(page, action, { draft = false } = {}) {
  const n = await meshLog(page);
  await action();
  await page.waitForFunction((k) => window.kelmoraMeshStats.log.length > k, n);
  if (!draft) return;
  await page.waitForFunction((k) => {
    const log = window.kelmoraMeshStats.log;
    return log.slice(k + 1).some((m) => m.vertices > log[k].vertices);
  }, n);
}

// Every mesh the viewer receives from now on, in window.kelmoraMeshStats.log (the viewer sets
// the vertex count last); polling the stats alone misses a mesh that a quicker one follows.
// Resolves with the number logged so far.
function meshLog(page) {
  return page.evaluate(() => {
    const s = window.kelmoraMeshStats;
    if (!s.log) {
      const log = [];
      let vertices = s.vertices;
      Object.defineProperty(s, 'log', { value: log });
      Object.defineProperty(s, 'vertices', {
        enumerable: true,
        get: () => vertices,
        set: (v) => { vertices = v; log.push({ receivedAt: s.receivedAt, vertices: v }); },
      });
    }
    return s.log.length;
  });
}

/** Waits until the viewport shows something other than the picture `prev` and returns the new one. */
export async function viewChangedFrom(page, prev, what) {
  const until = Date.now() + 60000;
  for (;;) {
    const now = await page.locator('#viewport').screenshot();
    if (!now.equals(prev)) return now;
    if (Date.now() > until) assert.fail(`the 3D view did not change after ${what}`);
    await page.waitForTimeout(150);
  }
}

/** Resolves once the viewer shows the full picture (not a drag's cheap frame), no frame pending. */
export function atRest(page) {
  return page.waitForFunction(() => {
    const v = window.kelmoraViewer;
    return !v.pending && !v.cheapFrame;
  });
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
  await atRest(page);
  return page.locator('#viewport').screenshot();
}

/** The top of the mesh the viewer holds, in millimetres. */
export const drawnHeight = (page) => page.evaluate(() => window.kelmoraViewer.geometry.boundingBox.max.y);
