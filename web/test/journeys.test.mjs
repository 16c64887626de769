// Whole-program journeys in chromium against the real program in browser mode, one window from start
// to close as a potter uses it: start, design and texture, the analysis and the print path, export and check the files with tools of
// their own, save / new / open, pottery mode, a second language, and closing with unsaved changes.
// With KELMORA_DOCS=1 the journeys also refresh the README's pictures of the window (docs/window-*.png).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startKelmora, launchBrowser } from '../testing/harness.mjs';
import { admeshReport, parseGCode, spiralOf, parseObj } from '../testing/checks.mjs';

const docs = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', 'docs');

let browser, app, context, page, dir;
const errors = [];

before(async () => {
  browser = await launchBrowser();
  dir = mkdtempSync(join(tmpdir(), 'kelmora-journeys-'));
  app = await startKelmora();
  context = await browser.newContext({ viewport: { width: 1280, height: 820 }, acceptDownloads: true });
  await context.route((url) => !url.href.startsWith(`http://127.0.0.1:${app.port}/`) && !url.href.startsWith('ws://127.0.0.1'), (r) => r.abort());
  // A browser without a save picker: every save and export is a download. Note what the user saw
  // on the way in, however short it stayed.
  await context.addInitScript(() => {
    delete window.showSaveFilePicker;
    window.__seen = new Set();
    new MutationObserver(() => {
      for (const id of ['splash', 'agreement-dialog']) if (document.getElementById(id)) window.__seen.add(id);
    }).observe(document, { childList: true, subtree: true });
  });
  page = await context.newPage();
  page.setDefaultTimeout(30000);
  page.on('pageerror', (e) => errors.push(String(e)));
});

after(async () => {
  if (context) await context.close();
  if (app && app.proc.exitCode === null) assert.equal(await app.stop(), 0);
  if (browser) await browser.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

// ---- helpers ----

const shot = () => page.locator('#viewport').screenshot();
const meshAt = () => page.evaluate(() => window.kelmoraMeshStats?.receivedAt ?? null);

// Waits until the viewport shows something other than `prev`: a new mesh has been drawn.
async function changedFrom(prev, what) {
  const until = Date.now() + 30000;
  for (;;) {
    const now = await shot();
    if (!now.equals(prev)) return now;
    if (Date.now() > until) assert.fail(`the vessel did not change after ${what}`);
    await page.waitForTimeout(200);
  }
}

// Runs an edit and waits for its mesh (a debounced edit sends a draft first, then the full one).
async function edit(what, action) {
  const before = await shot();
  const mesh = await meshAt();
  await action();
  await page.waitForFunction((t) => window.kelmoraMeshStats.receivedAt !== t, mesh);
  await settle();
  return changedFrom(before, what);
}

// Until no new mesh has arrived for a while.
async function settle(quiet = 900) {
  let last = await meshAt();
  for (;;) {
    await page.waitForTimeout(quiet);
    const now = await meshAt();
    if (now === last) return;
    last = now;
  }
}

async function commit(selector, value) {
  await page.waitForSelector(selector);
  await page.$eval(selector, (el, v) => {
    el.value = v;
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }, value);
}

async function chooseFrom(triggerId, label) {
  await page.click(`#${triggerId}`);
  await page.getByRole('option', { name: label, exact: true }).click();
}

async function menu(menuId, entryId) {
  await page.click(`#${menuId}`);
  await page.click(`#${entryId}`);
}

async function download(entryId, name) {
  const [file] = await Promise.all([page.waitForEvent('download', { timeout: 60000 }), menu('menu-file', entryId)]);
  const path = join(dir, name);
  await file.saveAs(path);
  return path;
}

// The vertex count and bounds of the mesh the viewer draws.
const meshShape = () => page.evaluate(() => {
  const g = window.kelmoraViewer.mesh.geometry;
  g.computeBoundingBox();
  const r = (v) => Math.round(v * 100) / 100;
  const { min, max } = g.boundingBox;
  return { vertices: window.kelmoraMeshStats.vertices, min: [r(min.x), r(min.y), r(min.z)], max: [r(max.x), r(max.y), r(max.z)] };
});

/** RGBA of the 3D view at fractions of its size. */
async function viewPixels(points) {
  const png = await shot();
  return page.evaluate(async ({ b64, points }) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return points.map(([fx, fy]) => Array.from(g.getImageData(Math.floor(fx * (c.width - 1)), Math.floor(fy * (c.height - 1)), 1, 1).data));
  }, { b64: png.toString('base64'), points });
}

// A picture of the whole window for the README, scaled down and with fewer colours to keep the file small.
async function docShot(name) {
  if (!process.env.KELMORA_DOCS) return;
  await page.mouse.move(0, 0);
  const png = await page.screenshot();
  const small = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = 800;
    c.height = Math.round(img.naturalHeight * 800 / img.naturalWidth);
    const g = c.getContext('2d');
    g.imageSmoothingQuality = 'high';
    g.drawImage(img, 0, 0, c.width, c.height);
    const d = g.getImageData(0, 0, c.width, c.height);
    for (let i = 0; i < d.data.length; i++) if (i % 4 !== 3) d.data[i] = Math.min(255, Math.round(d.data[i] / 8) * 8);
    g.putImageData(d, 0, 0);
    return c.toDataURL('image/png').split(',')[1];
  }, png.toString('base64'));
  writeFileSync(join(docs, `window-${name}.png`), Buffer.from(small, 'base64'));
}

// A short drag across the middle of the vessel.
async function stroke(dx) {
  const box = await page.locator('#viewport canvas.kel-viewer-canvas').boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height * 0.55;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx / 2, y + 2, { steps: 3 });
  await page.mouse.move(x + dx, y + 4, { steps: 3 });
  await page.mouse.up();
}
const count = (id) => page.$eval(id, (el) => Number(el.textContent));

// What the G-code's moves say, with the checks every export must pass.
function checkGCode(path, heightMm) {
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

// ---- the journeys ----

test('start: the agreement and the splash, then the default vessel is drawn', async () => {
  await page.goto(app.url);
  await page.waitForSelector('#agreement-check', { timeout: 60000 });
  await page.check('#agreement-check');
  await page.click('#agreement-accept');
  await page.waitForSelector('#agreement-dialog', { state: 'detached' });
  await page.waitForSelector('#splash', { state: 'detached', timeout: 60000 });
  assert.deepEqual(await page.evaluate(() => [...window.__seen].sort()), ['agreement-dialog', 'splash']);
  await page.waitForFunction(() => window.kelmoraViewer?.mesh?.visible && window.kelmoraMeshStats.vertices > 0);
  await settle();
  // The vessel stands in the middle of the view, in another colour than the background around it.
  const [middle, corner] = await viewPixels([[0.5, 0.5], [0.03, 0.05]]);
  const diff = middle.slice(0, 3).reduce((a, c, i) => a + Math.abs(c - corner[i]), 0);
  assert.ok(diff > 40, `vessel ${middle} against background ${corner}`);
  assert.match(await page.textContent('#status-height'), /\d/);
  await docShot('default');
});

test('design: a starter shape, 180 mm by 120 mm, a 2D texture and a surface effect change the vessel', async () => {
  const starters = await page.$$eval('.starter-grid button:not(.active)', (bs) => bs.map((b) => b.id));
  assert.ok(starters.length > 0);
  await edit('a starter shape', () => page.click(`[id="${starters[1] ?? starters[0]}"]`));
  await edit('the height', () => commit('#shape-height', '180'));
  await page.waitForFunction(() => /180/.test(document.querySelector('#status-height').textContent));
  await edit('the diameter', () => commit('#shape-diameter', '120'));

  await page.click('#side-tab-texture');
  await page.waitForSelector('#texture-tab');
  await chooseFrom('texture-dimension', 'Two-dimensional');
  await page.waitForSelector('#tex2d-1');
  await edit('a 2D texture', () => page.click('#tex2d-1'));
  await page.waitForSelector('#tex2d-1.active');

  await page.click('#side-tab-effect');
  await page.waitForSelector('#effect-tab');
  await edit('a surface effect', () => chooseFrom('effect-type', 'Strips'));
  await docShot('textured');
  assert.deepEqual(errors, []);
});

const floorBadge = 'label[for="wall-bottom"] span[title]';

test('check: the analysis lists its findings and a badge marks a thin floor; the print path is previewed', async () => {
  // A floor too thin to print: its badge, then the analysis finds it and gives a score.
  await page.click('#side-tab-shape');
  const floor = await page.inputValue('#wall-bottom');
  await commit('#wall-bottom', '0.5');
  await page.waitForSelector(floorBadge);
  assert.match(await page.getAttribute(floorBadge, 'title'), /^Floor too thin: A floor of 0\.5 mm/);
  await page.click('#side-tab-analysis');
  await page.click('#analysis-run');
  await page.waitForSelector('#analysis-score');
  const score = Number(await page.textContent('#analysis-score'));
  assert.ok(score >= 0 && score <= 100, `score ${score}`);
  assert.match(await page.textContent('#analysis-section'), /Floor too thin/);
  await page.click('#side-tab-shape');
  await commit('#wall-bottom', floor);
  await page.waitForFunction((sel) => !/0\.5 mm/.test(document.querySelector(sel)?.title ?? ''), floorBadge);

  // The print tab comes with its experimental switch.
  await menu('menu-edit', 'menu-settings');
  await page.click('#settings-tab-experimental');
  await page.check('#settings-exp-printer-sim');
  await page.click('#settings-close');
  await page.waitForSelector('#settings-panel', { state: 'detached' });
  await page.click('#side-tab-print-simulation');
  await page.waitForSelector('#print-tab');
  await settle();
  const before = await shot();
  await page.click('#path-preview-toggle');
  await page.waitForFunction(() => window.kelmoraViewer.path.group.children.length > 0, null, { timeout: 60000 });
  assert.match(await page.textContent('#last-path'), /Revolutions/);
  await changedFrom(before, 'the path preview');
  await docShot('path');
  await page.click('#path-preview-toggle');
  await page.waitForFunction(() => window.kelmoraViewer.path.group.children.length === 0);
  assert.deepEqual(errors, []);
});

test('export: G-code, STL and OBJ download and pass their checks', async () => {
  const gcode = await download('menu-export-gcode', 'vessel.gcode');
  checkGCode(gcode, 180);

  const stl = await download('menu-export-stl', 'vessel.stl');
  await page.waitForSelector('#busy-overlay', { state: 'detached' });
  const bytes = readFileSync(stl);
  const triangles = bytes.readUInt32LE(80);
  assert.equal(bytes.length, 84 + 50 * triangles);
  const r = admeshReport(stl);
  assert.equal(r.facets, triangles);
  assert.equal(r.disconnected, 0, r.text);
  assert.equal(r.backwards, 0, r.text);
  assert.equal(r.reversed, 0, r.text);
  assert.equal(r.parts, 1, r.text);
  assert.ok(r.volume > 0, r.text);

  const obj = parseObj(readFileSync(await download('menu-export-obj', 'vessel.obj'), 'utf8'));
  await page.waitForSelector('#busy-overlay', { state: 'detached' });
  assert.ok(obj.vertices > 100 && obj.faces > 100, JSON.stringify(obj));
  // 180 mm tall, and no wider than 120 mm and its texture.
  const size = obj.max.map((v, i) => v - obj.min[i]).sort((a, b) => a - b);
  assert.ok(Math.abs(size[2] - 180) < 2, `size ${size}`);
  assert.ok(size[0] > 40 && size[1] < 140, `size ${size}`);
});

test('save, start a new design past the unsaved-changes question, open the saved one: the same vessel', async () => {
  await settle();
  const shape = await meshShape();
  const saved = await download('menu-save', 'journey.kel');
  const design = JSON.parse(readFileSync(saved, 'utf8'));
  assert.equal(design.height, 180);
  assert.equal(design.diameter, 120);
  await page.waitForFunction(() => document.querySelector('#status-text').textContent.includes('downloaded'));

  // An edit after the save: a new design asks first. Discard.
  await page.click('#side-tab-shape');
  await edit('the height', () => commit('#shape-height', '150'));
  await menu('menu-file', 'menu-new');
  await page.waitForSelector('#tri-dialog');
  await page.click('#tri-second');
  await page.waitForSelector('#tri-dialog', { state: 'detached' });
  await page.waitForFunction((v) => window.kelmoraMeshStats.vertices !== v, shape.vertices);
  await settle();
  assert.notDeepEqual(await meshShape(), shape);

  // Open the saved project: the same mesh as when it was saved.
  const chooser = page.waitForEvent('filechooser');
  await menu('menu-file', 'menu-open');
  await (await chooser).setFiles(saved);
  await page.waitForFunction(() => /journey\.kel/.test(document.querySelector('#status-text').textContent));
  const until = Date.now() + 30000;
  let now;
  while (Date.now() < until) {
    await settle(500);
    now = await meshShape();
    if (JSON.stringify(now) === JSON.stringify(shape)) break;
  }
  assert.deepEqual(now, shape);
});

test('pottery mode: push the profile, press a mark, undo, leave', async () => {
  // On a new vessel: the opened design is unchanged, so nothing is asked.
  const opened = await meshAt();
  await menu('menu-file', 'menu-new');
  await page.waitForFunction((t) => window.kelmoraMeshStats.receivedAt !== t, opened);
  assert.equal(await page.locator('#tri-dialog').count(), 0);
  await settle();
  // The pottery wheel is an experimental switch of the settings.
  await menu('menu-edit', 'menu-settings');
  await page.click('#settings-tab-experimental');
  await page.check('#settings-exp-pottery');
  await page.click('#settings-close');
  await page.waitForSelector('#settings-panel', { state: 'detached' });
  await menu('menu-tools', 'menu-pottery');
  await page.waitForSelector('#pottery-mark-count');
  assert.equal(await count('#pottery-undo-count'), 0);

  // Push, the default tool: one stroke is one undo step, and the vessel changes.
  const before = await shot();
  await stroke(14);
  await page.waitForFunction(() => Number(document.querySelector('#pottery-undo-count').textContent) === 1);
  await changedFrom(before, 'a push');

  // Press: marks, drawn by the viewer.
  await page.click('#pottery-tool-6');
  await stroke(30);
  await page.waitForFunction(() => Number(document.querySelector('#pottery-mark-count').textContent) > 0
    && Number(document.querySelector('#pottery-undo-count').textContent) === 2);
  await page.waitForFunction(() => window.kelmoraViewer.pottery.marks[0].count > 0);
  await docShot('pottery');

  // Undo takes the marks back; leaving keeps the pushed profile.
  await page.click('#pottery-undo');
  await page.waitForFunction(() => Number(document.querySelector('#pottery-mark-count').textContent) === 0);
  assert.equal(await count('#pottery-undo-count'), 1);
  await page.click('#pottery-close');
  await page.waitForSelector('#pottery-mark-count', { state: 'detached' });
  assert.equal(await page.locator('.kel-pottery').count(), 0);
  assert.deepEqual(errors, []);
});

test('another language: the window speaks it, the G-code numbers stay invariant', async () => {
  // The pottery push changed the profile: the English G-code of this design first.
  await page.click('#side-tab-shape');
  await settle();
  const height = Number(await page.inputValue('#shape-height'));
  const english = checkGCode(await download('menu-export-gcode', 'english.gcode'), height);

  await page.click('#menu-help');
  await page.click('#language-de');
  await page.waitForFunction(() => document.querySelector('#menu-file').textContent.includes('Datei'));
  await menu('menu-edit', 'menu-settings');
  await page.waitForFunction(() => document.querySelector('#settings-title')?.textContent.includes('Einstellungen'));
  await page.click('#settings-close');
  await page.waitForSelector('#settings-panel', { state: 'detached' });

  const german = checkGCode(await download('menu-export-gcode', 'german.gcode'), height);
  assert.deepEqual(german, english);

  await page.click('#menu-help');
  await page.click('#language-en');
  await page.waitForFunction(() => document.querySelector('#menu-file').textContent.includes('File'));
});

test('closing with unsaved changes asks; Cancel keeps the window and the design', async () => {
  await edit('the height', () => commit('#shape-height', '170'));
  await menu('menu-file', 'menu-exit');
  await page.waitForSelector('#tri-dialog');
  assert.match(await page.textContent('#tri-dialog'), /Unsaved changes/);
  await page.click('#tri-cancel');
  await page.waitForSelector('#tri-dialog', { state: 'detached' });
  // Still there and still answering: the program runs, the design is the edited one.
  await page.waitForTimeout(500);
  assert.equal(app.proc.exitCode, null);
  assert.equal(await page.inputValue('#shape-height'), '170');
  await page.click('#menu-file');
  await page.waitForSelector('#menu-file-dropdown');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#menu-file-dropdown', { state: 'detached' });
  assert.deepEqual(errors, []);
});
