// The print tab in the real window: choosing a printer and a plate changes the plate in the
// 3D view; the print-path preview shows and clears.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openWindow, viewChangedFrom } from '../testing/window.mjs';

let win;
let page;

before(async () => {
  win = await openWindow({ width: 1280, height: 900 });
  ({ page } = win);
  page.setDefaultTimeout(60000);
  // The print tab comes with its experimental switch.
  if (await page.$('#settings-open')) await page.click('#settings-open');
  else {
    await page.click('#menu-edit');
    await page.click('#menu-settings');
  }
  await page.click('#settings-tab-experimental');
  await page.check('#settings-exp-printer-sim');
  await page.click('#settings-close');
  await page.waitForSelector('#settings-panel', { state: 'detached' });
  await page.click('#side-tab-print-simulation');
  await page.waitForSelector('#print-tab');
});

after(async () => {
  if (win) await win.close();
});

// What the viewer holds of the plate: its shape and the sizes of the drawn geometry.
const plate = () => page.evaluate(() => {
  const f = window.kelmoraViewer.floor;
  const p = f.plate && f.plate.geometry.parameters;
  return { shape: f.plateShape, drawn: !!f.plate, radius: p && p.radiusTop, width: p && p.width, depth: p && p.depth };
});

async function chooseFrom(triggerId, label) {
  await page.click(`#${triggerId}`);
  await page.getByRole('option', { name: label, exact: true }).click();
}

async function commit(selector, value) {
  await page.$eval(selector, (el, v) => {
    el.value = v;
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }, value);
}

const shot = () => page.locator('#viewport').screenshot();

test('choosing a maker, a printer, a shape and a size changes the plate in the view', async () => {
  const start = await plate();
  assert.equal(start.shape, 'rect');
  const before = await shot();

  await chooseFrom('plate-manufacturer', 'Tower Series');
  await page.waitForFunction(() => window.kelmoraViewer.floor.plateShape === 'round');
  assert.equal((await plate()).radius, 100);
  await page.waitForSelector('#plate-diameter');
  assert.match(await page.textContent('#plate-fit-preset'), /Tower Series.*Round 200 plate/);
  await viewChangedFrom(page, before, 'the round plate');

  await chooseFrom('plate-preset', '100 x 100 plate');
  await page.waitForFunction(() => window.kelmoraViewer.floor.plateShape === 'rect');
  let p = await plate();
  assert.equal(p.width, 100);
  assert.equal(p.depth, 100);
  // The vessel was fitted into the smaller printer, and the status bar says so.
  await page.waitForFunction(() => /fitted/i.test(document.querySelector('#status-bar').textContent));
  assert.match(await page.textContent('#plate-fit-badge'), /fits/);

  await page.click('#plate-shape-round');
  await page.waitForFunction(() => window.kelmoraViewer.floor.plateShape === 'round');
  await page.waitForSelector('#plate-shape-round.active');
  await commit('#plate-diameter', '240');
  await page.waitForFunction(() => window.kelmoraViewer.floor.plate?.geometry.parameters.radiusTop === 120);
  assert.ok(!(await page.$('#plate-fit-preset')), 'a plate set by hand names no printer');

  await page.uncheck('#plate-visible');
  await page.waitForFunction(() => !window.kelmoraViewer.floor.plate);
  await page.check('#plate-visible');
  await page.waitForFunction(() => !!window.kelmoraViewer.floor.plate);
});

test('the print-path preview shows the simulated path and clears it again', async () => {
  const paths = () => page.evaluate(() => window.kelmoraViewer.path.group.children.length);
  assert.equal(await paths(), 0);
  const before = await shot();
  await page.click('#path-preview-toggle');
  await page.waitForFunction(() => window.kelmoraViewer.path.group.children.length > 0);
  await page.waitForSelector('#last-path');
  assert.equal((await page.textContent('#path-preview-toggle')).trim(), 'Hide path');
  assert.match(await page.textContent('#last-path'), /Revolutions/);
  await viewChangedFrom(page, before, 'the path');

  // A setting while shown regenerates it: the tubes become a line.
  await page.uncheck('#sim-tube');
  await page.waitForFunction(() => window.kelmoraViewer.path.group.children.some((c) => c.type === 'Line' && c.material.vertexColors));

  await page.click('#path-preview-toggle');
  await page.waitForFunction(() => window.kelmoraViewer.path.group.children.length === 0);
  await page.waitForSelector('#last-path', { state: 'detached' });
  assert.equal((await page.textContent('#path-preview-toggle')).trim(), 'Show path');
});

test('another maker or another plate shape keeps the design as it is', async () => {
  await chooseFrom('plate-manufacturer', 'Tower Series');
  await chooseFrom('plate-preset', 'Round 270 plate');
  await page.waitForFunction(() => window.kelmoraViewer.floor.plate?.geometry.parameters.radiusTop === 135);
  await page.click('#side-tab-shape');
  for (const [id, mm] of [['#shape-height', '380'], ['#shape-diameter', '240']]) {
    await page.fill(id, mm);
    await page.press(id, 'Tab');
  }
  await page.waitForFunction(() => /380/.test(document.querySelector('#status-height').textContent));
  const drawn = await page.evaluate(() => window.kelmoraViewer.geometry.boundingBox.max.y);
  await page.click('#side-tab-print-simulation');
  const status = await page.textContent('#status-bar');

  await chooseFrom('plate-manufacturer', 'Bench Series');
  await page.waitForFunction(() => window.kelmoraViewer.floor.plate?.geometry.parameters.width === 200);
  await page.click('#plate-shape-round');
  await page.waitForFunction(() => window.kelmoraViewer.floor.plateShape === 'round');
  await page.click('#plate-shape-rect');
  await page.waitForFunction(() => window.kelmoraViewer.floor.plateShape === 'rect');
  assert.match(await page.textContent('#plate-fit-badge'), /not|exceed|too/i);
  assert.equal(await page.textContent('#status-bar'), status, 'no word of fitting');

  await page.click('#side-tab-shape');
  await page.waitForSelector('#shape-height');
  assert.equal(await page.$eval('#shape-height', (el) => Number(el.value)), 380);
  assert.equal(await page.$eval('#shape-diameter', (el) => Number(el.value)), 240);
  assert.equal(await page.evaluate(() => window.kelmoraViewer.geometry.boundingBox.max.y), drawn);
  await page.click('#side-tab-print-simulation');
});
