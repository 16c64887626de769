// What the whole-program journeys share: one real `kelmora --browser` and one chromium page per
// journey file, and the steps a user takes. With KELMORA_DOCS=1 the journeys also refresh the
// README's pictures of the window and its panels (docs/window-*.png, docs/panel-*.png).
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startKelmora, launchBrowser } from './harness.mjs';
import { newWindowPage, acceptAgreement, refreshed, viewChangedFrom, atRest } from './window.mjs';
import { pixels } from './viewer.mjs';
import { parseGCode, spiralOf } from './checks.mjs';

const docs = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', 'docs');

let browser, context;
export let app, page, dir;
export const errors = [];

/** Starts the program and a browser page for one journey file (saves and exports are downloads). */
export async function startJourney() {
  browser = await launchBrowser();
  dir = mkdtempSync(join(tmpdir(), 'kelmora-journeys-'));
  app = await startKelmora();
  // Note what the user saw on the way in, however short it stayed.
  ({ context, page } = await newWindowPage(browser, app, {
    size: { width: 1280, height: 820 },
    downloads: true,
    init: () => {
      window.__seen = new Set();
      new MutationObserver(() => {
        for (const id of ['splash', 'agreement-dialog']) if (document.getElementById(id)) window.__seen.add(id);
      }).observe(document, { childList: true, subtree: true });
    },
  }));
  page.on('pageerror', (e) => errors.push(String(e)));
}

export async function endJourney() {
  if (context) await context.close();
  if (app && app.proc.exitCode === null) assert.equal(await app.stop(), 0);
  if (browser) await browser.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
}

// ---- helpers ----

export const shot = () => page.locator('#viewport').screenshot();
export const meshAt = () => page.evaluate(() => window.kelmoraMeshStats?.receivedAt ?? null);

// Waits until the viewport shows something other than `prev`: a new mesh has been drawn.
export const changedFrom = (prev, what) => viewChangedFrom(page, prev, what);

// Runs an edit and waits for its full mesh (a debounced edit, `{ draft: true }`, sends a draft first).
export async function edit(what, action, options) {
  const before = await shot();
  await refreshed(page, action, options);
  return changedFrom(before, what);
}

// Until no new mesh has arrived for a while.
export async function settle(quiet = 900) {
  let last = await meshAt();
  for (;;) {
    await page.waitForTimeout(quiet);
    const now = await meshAt();
    if (now === last) return;
    last = now;
  }
}

export async function commit(selector, value) {
  await page.waitForSelector(selector);
  await page.$eval(selector, (el, v) => {
    el.value = v;
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }, value);
}

export async function chooseFrom(triggerId, label) {
  await page.click(`#${triggerId}`);
  await page.getByRole('option', { name: label, exact: true }).click();
}

export async function menu(menuId, entryId) {
  await page.click(`#${menuId}`);
  await page.click(`#${entryId}`);
}

export async function download(entryId, name) {
  const [file] = await Promise.all([page.waitForEvent('download', { timeout: 60000 }), menu('menu-file', entryId)]);
  const path = join(dir, name);
  await file.saveAs(path);
  return path;
}

// The vertex count and bounds of the mesh the viewer draws.
export const meshShape = () => page.evaluate(() => {
  const g = window.kelmoraViewer.mesh.geometry;
  g.computeBoundingBox();
  const r = (v) => Math.round(v * 100) / 100;
  const { min, max } = g.boundingBox;
  return { vertices: window.kelmoraMeshStats.vertices, min: [r(min.x), r(min.y), r(min.z)], max: [r(max.x), r(max.y), r(max.z)] };
});

/** RGBA of the 3D view at fractions of its size. */
export const viewPixels = (points) => pixels(page, points);

// A picture for the README with fewer colours to keep the file small: the whole window scaled down
// (docs/window-NAME.png), or one panel as it is on the screen (docs/panel-NAME.png); the 3D view
// at rest, not in the cheap frame a new vessel may show first.
export async function docShot(name, panel) {
  if (!process.env.KELMORA_DOCS) return;
  await page.mouse.move(0, 0);
  await atRest(page);
  const png = panel ? await page.locator(panel).screenshot() : await page.screenshot();
  const small = await page.evaluate(async ({ b64, width }) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = width || img.naturalWidth;
    c.height = Math.round(img.naturalHeight * c.width / img.naturalWidth);
    const g = c.getContext('2d');
    g.imageSmoothingQuality = 'high';
    g.drawImage(img, 0, 0, c.width, c.height);
    const d = g.getImageData(0, 0, c.width, c.height);
    for (let i = 0; i < d.data.length; i++) if (i % 4 !== 3) d.data[i] = Math.min(255, Math.round(d.data[i] / 8) * 8);
    g.putImageData(d, 0, 0);
    return c.toDataURL('image/png').split(',')[1];
  }, { b64: png.toString('base64'), width: panel ? 0 : 800 });
  writeFileSync(join(docs, `${panel ? 'panel' : 'window'}-${name}.png`), Buffer.from(small, 'base64'));
}

// A short drag across the middle of the vessel.
export async function stroke(dx) {
  const box = await page.locator('#viewport canvas.kel-viewer-canvas').boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height * 0.55;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx / 2, y + 2, { steps: 3 });
  await page.mouse.move(x + dx, y + 4, { steps: 3 });
  await page.mouse.up();
}
export const count = (id) => page.$eval(id, (el) => Number(el.textContent));

// What the G-code's moves say, with the checks every export must pass.
export function checkGCode(path, heightMm) {
  const { moves, codes } = parseGCode(readFileSync(path, 'utf8'));
  assert.ok(codes.has('M82'), 'absolute extrusion');
  const s = spiralOf(moves);
  assert.ok(s.points > 500, `extruding moves: ${s.points}`);
  assert.equal(s.eBack, 0, 'E never goes back');
  assert.equal(s.zBack, 0, 'Z never goes down while extruding');
  assert.ok(s.lastE > 0, 'E grows');
  assert.equal(s.against, 0, 'the path turns one way only');
  assert.ok(s.maxZ > heightMm * 0.9 && s.maxZ <= heightMm + 5, `top ${s.maxZ} of ${heightMm} mm`);
  // One layer per turn, more or less: a spiral, not rings stacked or a single loop.
  const layers = (s.maxZ - s.minZ) / 2;
  assert.ok(s.turns > 20, `turns: ${s.turns}`);
  assert.ok(s.turns > layers * 0.2 && s.turns < layers * 10, `turns ${s.turns} for ${s.maxZ - s.minZ} mm`);
  return moves.filter((m) => m.g === 1).map((m) => `${m.X} ${m.Y} ${m.Z} ${m.E}`);
}

/** Opens the window as a first start does: the agreement accepted, the splash gone. */
export async function openWindow() {
  await page.goto(app.url);
  await acceptAgreement(page);
}

/** Turns on one of the settings' experimental switches. */
export async function experimental(id) {
  await menu('menu-edit', 'menu-settings');
  await page.click('#settings-tab-experimental');
  await page.check(`#${id}`);
  await page.click('#settings-close');
  await page.waitForSelector('#settings-panel', { state: 'detached' });
}
