// What the window shows and what a screen reader reads: readable words, never member names or
// words run together.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser } from '../testing/harness.mjs';
import { openWindow } from '../testing/window.mjs';
import { fileMenu, choose as chooseFile } from '../testing/files.mjs';
import { choose } from '../testing/texture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

// A binary STL of one tetrahedron.
function tetrahedron(path) {
  const v = [[0, 0, 0], [10, 0, 0], [0, 10, 0], [0, 0, 10]];
  const faces = [[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]];
  const bytes = Buffer.alloc(84 + 50 * faces.length);
  bytes.writeUInt32LE(faces.length, 80);
  faces.forEach((f, i) => f.forEach((k, j) => v[k].forEach((c, n) => bytes.writeFloatLE(c, 84 + 50 * i + 12 + 12 * j + 4 * n))));
  writeFileSync(path, bytes);
}

const text = (page, selector) => page.$eval(selector, (el) => el.innerText.replace(/\s+/g, ' ').trim());

test('the status bar, starter shapes, template parameters, graph tiles and the reference panel read as words', async () => {
  const { page, close } = await openWindow({ browser, downloads: true });
  try {
    // Starter shapes are named by their names alone; the symbol is decoration.
    for (const name of ['Goblet', 'Egg', 'Polygon'])
      await page.getByRole('button', { name, exact: true }).waitFor();
    await page.getByRole('button', { name: 'Polygon', exact: true }).click();
    await page.waitForSelector('.starter-param');
    assert.match(await text(page, '.starter-param'), /^Polygon: Sides\b/);
    assert.equal(await page.getByLabel('Sides', { exact: true }).count(), 1);

    // The mode as the picker names it.
    await page.click('#shape-mode');
    await page.getByRole('option', { name: 'From image', exact: true }).click();
    await page.waitForFunction(() => document.querySelector('#status-mode').textContent === 'From image');

    // The texture graph tile's label already says graph.
    await page.click('#side-tab-texture');
    await page.waitForSelector('#texture-tab');
    await choose(page, 'texture-dimension', 'Two-dimensional');
    await page.waitForSelector('#texture-picker-2d');
    const tiles = await page.$$eval('#texture-picker-2d .graph-tile', (els) => els.map((e) => e.innerText.replace(/\s+/g, ' ').trim()));
    assert.ok(tiles.length > 0);
    for (const t of tiles) assert.doesNotMatch(t, /graph graph/i);
    assert.ok(tiles.includes('Custom Graph'), tiles.join(' / '));

    // The reference panel: its title and the file name apart.
    const stl = join(mkdtempSync(join(tmpdir(), 'kelmora-texts-')), 'one.stl');
    tetrahedron(stl);
    await chooseFile(page, () => fileMenu(page, '#menu-import-mesh'), stl);
    await page.waitForSelector('#ref-name');
    assert.match(await text(page, '.ref-header'), /^Reference mesh one\.stl/);
  } finally {
    await close();
  }
});

test('the cross-section template parameter names its template apart from its label', async () => {
  const { page, close } = await openWindow({ browser });
  try {
    await page.click('#shape-mode');
    await page.getByRole('option', { name: 'Loft', exact: true }).click();
    await page.waitForFunction(() => document.querySelector('#status-mode').textContent === 'Loft');
    await page.getByRole('button', { name: /^Star\b/ }).first().click();
    await page.waitForSelector('.cross-template-param');
    assert.match(await text(page, '.cross-template-param'), /^Star: Points\b/);
  } finally {
    await close();
  }
});
