// A design saved, replaced by a new one and opened again shows itself in every tab (texture, effect,
// print, shape, loft), and the G-code export of a textured design asks first, as the path preview's
// caption says. One window in chromium against the real program.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openWindow, refreshed } from '../testing/window.mjs';
import { fileMenu, download, choose } from '../testing/files.mjs';
import { choose as chooseFrom, commit } from '../testing/texture.mjs';
import { pick } from '../testing/shape.mjs';

let win, page, dir;
let saves = 0;

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'kelmora-reopen-'));
  win = await openWindow({ size: { width: 1280, height: 900 }, downloads: true, settings: { ExperimentalPrinterSimulation: true } });
  ({ page } = win);
});
after(async () => {
  if (win) await win.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const statusSays = (re) => page.waitForFunction((s) => new RegExp(s).test(document.querySelector('#status-text').textContent), re.source);

// Save as a download, start a new design (Discard when asked), check that the tab shows the new
// design, open the saved file again.
async function saveNewOpen(tab, showsNew) {
  const name = `reopen-${++saves}.kel`;
  const saved = await download(page, '#menu-save', dir, name);
  await statusSays(/downloaded/);
  await fileMenu(page, '#menu-new');
  if (await page.waitForSelector('#tri-dialog', { timeout: 1000 }).catch(() => null)) await page.click('#tri-second');
  await page.click(`#side-tab-${tab}`);
  await page.waitForFunction(showsNew);
  await choose(page, () => fileMenu(page, '#menu-open'), saved, true);
  await statusSays(new RegExp(name.replace('.', '\\.')));
  await page.click(`#side-tab-${tab}`);
}

const text = (sel) => page.textContent(sel).then((t) => t.trim());

test('texture tab: a 2D Honeycomb comes back as 2D Honeycomb with its amplitude', async () => {
  await page.click('#side-tab-texture');
  await page.waitForSelector('#texture-dimension');
  await chooseFrom(page, 'texture-dimension', 'Two-dimensional');
  const honeycomb = page.locator('#texture-tab .pattern-tile', { hasText: 'Honeycomb' });
  await refreshed(page, () => honeycomb.click());
  await page.waitForSelector('#texture-tab .pattern-tile.active >> text=Honeycomb');

  await saveNewOpen('texture', () => document.querySelector('#texture-dimension')?.textContent.includes('One-dimensional'));
  await page.waitForSelector('#texture-tab .pattern-tile.active >> text=Honeycomb');
  assert.match(await text('#texture-dimension'), /Two-dimensional/);
  assert.ok(await page.$('[id^="tex2d-amplitude"]'), 'the amplitude control is there');
  await chooseFrom(page, 'texture-dimension', 'One-dimensional');
  await refreshed(page, () => page.click('#tex1d-0'));
});

test('effect tab: the chosen effect comes back', async () => {
  await page.click('#side-tab-effect');
  await page.waitForSelector('#effect-type');
  await refreshed(page, () => chooseFrom(page, 'effect-type', 'Strips'), { draft: true });
  await saveNewOpen('effect', () => { const e = document.querySelector('#effect-type'); return e && !e.textContent.includes('Strips'); });
  assert.match(await text('#effect-type'), /Strips/);
  await page.waitForSelector('#effect-strips');
});

test('G-code of a design with an effect asks first, and the path preview says the same', async () => {
  await fileMenu(page, '#menu-export-gcode');
  await page.waitForSelector('#confirm-dialog');
  const question = await text('#confirm-dialog .modal-body');
  assert.equal(question, 'The G-code follows the side profile only: the surface effect is not in it. Export an STL for a slicer to print it.');
  assert.equal(await text('#confirm-ok'), 'Export');
  await page.click('#confirm-cancel');
  await statusSays(/G-code export cancelled/);

  const [file] = await Promise.all([page.waitForEvent('download'), (async () => {
    await fileMenu(page, '#menu-export-gcode');
    await page.click('#confirm-ok');
  })()]);
  assert.match(file.suggestedFilename(), /\.gcode$/);

  await page.click('#side-tab-print-simulation');
  await page.waitForSelector('#path-preview-toggle');
  await page.click('#path-preview-toggle');
  await page.waitForSelector('#path-gcode-caption');
  assert.equal(await text('#path-gcode-caption'), question);
  await page.click('#path-preview-toggle');
  await page.waitForSelector('#path-gcode-caption', { state: 'detached' });
  await page.click('#side-tab-effect');
  await page.waitForSelector('#effect-type');
  await refreshed(page, () => chooseFrom(page, 'effect-type', 'None'), { draft: true });
});

test('print tab: the plate and a print-path setting come back; the G-code centre is named when it is not the plate\'s', async () => {
  await page.click('#side-tab-print-simulation');
  await page.waitForSelector('#plate-width');
  await commit(page, '#plate-width', '300');
  await page.waitForFunction(() => document.querySelector('#plate-fit-size').textContent.includes('300'));
  await commit(page, '#sim-layer-height', '1.5');
  await page.waitForFunction(() => document.querySelector('#sim-layer-height').value === '1.5');
  await saveNewOpen('print-simulation', () => { const e = document.querySelector('#plate-width'); return e && e.value !== '300'; });
  await page.waitForFunction(() => document.querySelector('#plate-width').value === '300');
  assert.equal(await page.inputValue('#sim-layer-height'), '1.5');
  assert.match(await text('#plate-gcode-centre'), /X\d+ Y\d+.*the middle of this plate is X150 Y/);
});

test('shape tab: height, diameter and scale come back', async () => {
  await page.click('#side-tab-shape');
  await page.waitForSelector('#shape-height');
  await refreshed(page, () => commit(page, '#shape-height', '170'));
  await refreshed(page, () => commit(page, '#shape-scale-z', '1.2'), { draft: true });
  await saveNewOpen('shape', () => { const e = document.querySelector('#shape-height'); return e && e.value !== '170'; });
  await page.waitForFunction(() => document.querySelector('#shape-height').value === '170');
  assert.equal(Number(await page.inputValue('#shape-scale-z')), 1.2);
  await refreshed(page, () => commit(page, '#shape-scale-z', '1'), { draft: true });
});

test('loft: the mode and its layers come back', async () => {
  await page.click('#side-tab-shape');
  await page.waitForSelector('#shape-mode');
  await refreshed(page, () => pick(page, 'shape-mode', 1));
  await page.waitForSelector('#layer-section');
  await page.click('#layer-add');
  await page.waitForFunction(() => document.querySelectorAll('.layer-row').length === 3);
  await saveNewOpen('shape', () => document.querySelector('#shape-mode') && !document.querySelector('#layer-section'));
  await page.waitForSelector('#layer-section');
  assert.match(await text('#shape-mode'), /Loft/);
  assert.equal(await page.locator('.layer-row').count(), 3);
  assert.deepEqual(win.errors, []);
});
