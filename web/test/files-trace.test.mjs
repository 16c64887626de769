// The file commands in chromium against the real program in browser mode: a small picture of a
// silhouette, picked in the shape tab of an image-based design, becomes the profile.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser } from '../testing/harness.mjs';
import { openFilesWindow, fileMenu, download, choose } from '../testing/files.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

test('a small picture of a silhouette becomes the profile', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'kelmora-files-'));
  const { page, close } = await openFilesWindow(browser);
  try {
    // The design before: its profile and diameter, from a save.
    const design = JSON.parse(readFileSync(await download(page, '#menu-save', dir, 'first.kel'), 'utf8'));
    assert.ok(Array.isArray(design.revolutionProfile) && design.revolutionProfile.length >= 2);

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
    await close();
    rmSync(dir, { recursive: true, force: true });
  }
});
