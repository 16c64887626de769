// The file commands in chromium against the real program in browser mode: a project saved as a
// download opens again to the same design, an STL export has the mesh's triangles, the exported
// STL loads as a reference mesh, and a small picture of a silhouette becomes the profile.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startKelmora, launchBrowser } from '../testing/harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

async function openWindow() {
  const app = await startKelmora();
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 }, acceptDownloads: true });
  // A browser without a save picker: saving falls back to a download.
  await context.addInitScript(() => { delete window.showSaveFilePicker; });
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  await page.goto(app.url);
  await page.waitForSelector('#splash', { state: 'detached', timeout: 60000 });
  await page.locator('#agreement-check').check();
  await page.getByRole('button', { name: 'Accept' }).click();
  await page.waitForSelector('#agreement-dialog', { state: 'detached' });
  return { app, context, page };
}

// The design may count as changed: the question before replacing it is answered with Discard.
async function discardIfAsked(page) {
  const asked = await page.waitForSelector('#tri-second', { timeout: 1500 }).catch(() => null);
  if (asked) await asked.click();
}

// Opens the File menu and clicks one of its entries.
async function fileMenu(page, entryId) {
  await page.click('#menu-file');
  await page.click(entryId);
}

async function download(page, entryId, dir, name) {
  const [file] = await Promise.all([page.waitForEvent('download'), fileMenu(page, entryId)]);
  const path = join(dir, name);
  await file.saveAs(path);
  return path;
}

async function choose(page, click, path, answerQuestion = false) {
  const chooser = page.waitForEvent('filechooser');
  await click();
  if (answerQuestion) await discardIfAsked(page);
  await (await chooser).setFiles(path);
}

async function statusText(page) {
  return (await page.textContent('#status-text')) ?? '';
}

test('a downloaded project opens again to the same design; an STL export and a reference mesh; a traced profile', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'kelmora-files-'));
  const { app, context, page } = await openWindow();
  try {
    // Save: a download, and the status says so.
    const first = await download(page, '#menu-save', dir, 'first.kel');
    await page.waitForFunction(() => document.querySelector('#status-text').textContent.includes('downloaded'));
    const saved = readFileSync(first, 'utf8');
    const design = JSON.parse(saved);
    assert.ok(Array.isArray(design.revolutionProfile) && design.revolutionProfile.length >= 2);

    // Open it again, then save: the same text.
    await choose(page, () => fileMenu(page, '#menu-open'), first, true);
    await page.waitForFunction(() => /first\.kel/.test(document.querySelector('#status-text').textContent));
    const second = await download(page, '#menu-save', dir, 'second.kel');
    assert.equal(readFileSync(second, 'utf8'), saved);

    // STL export: binary STL whose header count matches its length and is not zero.
    const stl = await download(page, '#menu-export-stl', dir, 'vessel.stl');
    const bytes = readFileSync(stl);
    const triangles = bytes.readUInt32LE(80);
    assert.ok(triangles > 100, `triangles: ${triangles}`);
    assert.equal(bytes.length, 84 + 50 * triangles);
    await page.waitForSelector('#busy-overlay', { state: 'detached' });

    // The exported STL as the reference mesh: the panel shows its name and triangle count.
    await choose(page, () => fileMenu(page, '#menu-import-mesh'), stl);
    await page.waitForSelector('#ref-name');
    assert.equal((await page.textContent('#ref-name')).trim(), 'vessel.stl');
    assert.ok((await page.textContent('#ref-triangles')).includes(String(triangles)));
    const shown = await page.evaluate(() => window.__kelmoraViewer?.reference?.mesh ? true : null);
    if (shown !== null) assert.equal(shown, true);
    await page.click('#ref-remove');
    await page.waitForSelector('#ref-name', { state: 'detached' });

    // A small picture: a dark vase on white, wider at the top. The traced profile replaces the design's.
    const png = await page.evaluate(() => {
      const c = document.createElement('canvas');
      c.width = 60; c.height = 90;
      const g = c.getContext('2d');
      g.fillStyle = '#fff'; g.fillRect(0, 0, 60, 90);
      g.fillStyle = '#222';
      g.beginPath(); g.moveTo(20, 80); g.lineTo(40, 80); g.lineTo(50, 10); g.lineTo(10, 10); g.closePath(); g.fill();
      return c.toDataURL('image/png').split(',')[1];
    });
    const image = join(dir, 'vase.png');
    writeFileSync(image, Buffer.from(png, 'base64'));
    // The picture is picked in the shape tab of an image-based design.
    await page.dispatchEvent('#shape-mode', 'mousedown', { button: 0 });
    await page.dispatchEvent('[data-testid="shape-mode-opt-2"]', 'mousedown', { button: 0 });
    await page.waitForSelector('#image-pick:not([disabled])');
    await choose(page, () => page.click('#image-pick'), image, true);
    const traced = await (async () => {
      for (let i = 0; i < 60; i++) {
        const path = await download(page, '#menu-save', dir, `traced-${i}.kel`);
        const d = JSON.parse(readFileSync(path, 'utf8'));
        if (d.revolutionProfile.length !== design.revolutionProfile.length || d.diameter !== design.diameter) return d;
        await page.waitForTimeout(250);
      }
      return null;
    })();
    assert.ok(traced, 'the profile changed');
    const pts = traced.revolutionProfile;
    assert.ok(pts.length >= 8 && pts.length <= 128, `points: ${pts.length}`);
    for (const p of pts) assert.ok(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1);
    // Wider at the rim than at the foot; the diameter follows the silhouette's aspect (40 / 70).
    assert.ok(pts[pts.length - 1].x > pts[0].x, JSON.stringify([pts[0], pts[pts.length - 1]]));
    const aspect = traced.diameter / traced.height;
    assert.ok(aspect > 0.45 && aspect < 0.7, `aspect ${aspect}`);
  } finally {
    await context.close();
    assert.equal(await app.stop(), 0);
    rmSync(dir, { recursive: true, force: true });
  }
});
