// The sizes the window shows against the STL it writes, in chromium against the real program: the
// dimensions panel, the profile editor's read-out and the status bar, as made and after a uniform
// and a per-axis scale; and the exported STL imported back as the reference mesh stands where the
// vessel stands.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser } from '../testing/harness.mjs';
import { openFilesWindow, fileMenu, download, choose } from '../testing/files.mjs';
import { refreshed } from '../testing/window.mjs';
import { setValue } from '../testing/shape.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

// Width (file X), depth (file Y) and height (file Z) of a binary STL, read here, not by the program.
function stlSize(path) {
  const b = readFileSync(path);
  const n = b.readUInt32LE(80);
  const lo = [Infinity, Infinity, Infinity], hi = [-Infinity, -Infinity, -Infinity];
  for (let t = 0; t < n; t++) {
    for (let v = 0; v < 3; v++) {
      for (let a = 0; a < 3; a++) {
        const x = b.readFloatLE(84 + 50 * t + 12 + 12 * v + 4 * a);
        lo[a] = Math.min(lo[a], x);
        hi[a] = Math.max(hi[a], x);
      }
    }
  }
  return { width: hi[0] - lo[0], depth: hi[1] - lo[1], height: hi[2] - lo[2] };
}

// The first number of an element's text ("108.1 mm", "Height 216", "108.1 mm × 97.3 mm").
const numbers = async (page, selector) => (await page.textContent(selector)).match(/\d+(\.\d+)?/g).map(Number);
const near = (shown, exported, what) =>
  assert.ok(Math.abs(shown - exported) <= 0.005 * exported, `${what}: shown ${shown}, exported ${exported.toFixed(2)}`);

test('the panel, the profile editor and the status bar show the exported vessel, as made and scaled', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'kelmora-sizes-'));
  const { page, errors, close } = await openFilesWindow(browser);
  try {
    await page.click('#vp-dimensions');
    await page.waitForSelector('#dimensions-panel');
    const check = async (name, scale) => {
      await page.waitForSelector('#busy-overlay', { state: 'detached' });
      const stl = stlSize(await download(page, '#menu-export-stl', dir, `${name}.stl`));
      await page.waitForSelector('#busy-overlay', { state: 'detached' });
      const [widestX, widestZ = widestX] = await numbers(page, "#dim-widest");
      near(widestX, stl.width, `${name}: widest across`);
      near(widestZ, stl.depth, `${name}: widest deep`);
      near((await numbers(page, '#dim-height'))[0], stl.height, `${name}: panel height`);
      near((await numbers(page, '#status-height'))[0], stl.height, `${name}: status bar height`);
      assert.deepEqual(await numbers(page, '#status-scale'), scale, `${name}: status bar scale`);
      // The profile editor's read-out: the diameter at the widest point it draws.
      const readout = await page.$$eval('.dim-label', (ls) => ls.map((l) => l.textContent).find((t) => t.startsWith('\u2300')));
      near(Number(readout.match(/\d+(\.\d+)?/)[0]), stl.width, `${name}: profile editor read-out`);
      return stl;
    };
    const made = await check('as made', [1, 1, 1]);

    await refreshed(page, () => setValue(page, '#shape-scale-uniform', '1.2'), { draft: true });
    await page.waitForFunction(() => /1\.2\D+1\.2\D+1\.2/.test(document.querySelector('#status-scale').textContent));
    const scaled = await check('uniform 1.2', [1.2, 1.2, 1.2]);
    near(scaled.height, made.height * 1.2, 'the STL follows the uniform scale');

    await refreshed(page, () => setValue(page, '#shape-scale-x', '1.25'), { draft: true });
    await page.waitForFunction(() => /1\.5\D+1\.2\D+1\.2/.test(document.querySelector('#status-scale').textContent));
    await check('uniform 1.2, X 1.25', [1.5, 1.2, 1.2]);
    assert.deepEqual(errors, []);
  } finally {
    await close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('our own STL export imported as the reference mesh stands upright where the vessel stands', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'kelmora-reference-'));
  const { page, errors, close } = await openFilesWindow(browser);
  try {
    await refreshed(page, () => setValue(page, '#shape-scale-x', '1.3'), { draft: true });
    const stl = await download(page, '#menu-export-stl', dir, 'vessel.stl');
    await page.waitForSelector('#busy-overlay', { state: 'detached' });
    await choose(page, () => fileMenu(page, '#menu-import-mesh'), stl);
    await page.waitForSelector('#ref-name');
    await page.waitForFunction(() => window.kelmoraViewer.reference.mesh);
    const boxes = await page.evaluate(() => {
      const v = window.kelmoraViewer;
      const box = (o) => {
        o.updateWorldMatrix(true, false);
        o.geometry.computeBoundingBox();
        const b = o.geometry.boundingBox.clone().applyMatrix4(o.matrixWorld);
        return [b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z];
      };
      return { vessel: box(v.mesh), reference: box(v.reference.mesh) };
    });
    const names = ['min x', 'min y', 'min z', 'max x', 'max y', 'max z'];
    boxes.vessel.forEach((v, i) =>
      assert.ok(Math.abs(boxes.reference[i] - v) <= 0.5, `${names[i]}: reference ${boxes.reference[i].toFixed(2)}, vessel ${v.toFixed(2)}`));
    assert.deepEqual(errors, []);
  } finally {
    await close();
    rmSync(dir, { recursive: true, force: true });
  }
});
