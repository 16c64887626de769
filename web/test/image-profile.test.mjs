// Picture to profile in chromium against the real program: the outline is traced by the page's
// contour worker, so a large photo leaves the page responsive while a progress bar fills, and a
// small picture gives the profile it always gave.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser } from '../testing/harness.mjs';
import { openFilesWindow, download, choose } from '../testing/files.mjs';

let browser;
let dir;
before(async () => {
  browser = await launchBrowser();
  dir = mkdtempSync(join(tmpdir(), 'kelmora-image-'));
});
after(async () => {
  if (browser) await browser.close();
  rmSync(dir, { recursive: true, force: true });
});

// An image-based design, ready to pick a picture.
async function imageMode(page) {
  await page.dispatchEvent('#shape-mode', 'mousedown', { button: 0 });
  await page.dispatchEvent('[data-testid="shape-mode-opt-2"]', 'mousedown', { button: 0 });
  await page.waitForSelector('#image-pick:not([disabled])');
}

// The picture the page draws with `draw` (a function body of (g, w, h)), written to a file.
async function picture(page, name, w, h, type, draw) {
  const b64 = await page.evaluate(({ w, h, type, draw }) => {
    const c = document.createElement('canvas');
    c.width = w; c.height = h;
    new Function('g', 'w', 'h', draw)(c.getContext('2d'), w, h);
    return c.toDataURL(type, 0.92).split(',')[1];
  }, { w, h, type, draw });
  const path = join(dir, name);
  writeFileSync(path, Buffer.from(b64, 'base64'));
  return path;
}

const traced = (page, name) => page.waitForFunction((n) =>
  document.querySelector('#image-status')?.textContent.startsWith(`Profile traced from ${n}`), name, { timeout: 120000 });

test('a large photo is traced while the page goes on, with a progress bar', async () => {
  const { page, close } = await openFilesWindow(browser);
  try {
    await imageMode(page);
    // A 3000 × 2000 photo: a vase on a shaded, grainy background.
    const photo = await picture(page, 'photo.jpg', 3000, 2000, 'image/jpeg', `
      const sky = g.createLinearGradient(0, 0, w, h); sky.addColorStop(0, '#e2e2e2'); sky.addColorStop(1, '#d2d2d2');
      g.fillStyle = sky; g.fillRect(0, 0, w, h);
      g.fillStyle = '#6a3d22';
      g.beginPath(); g.moveTo(1300, 1900); g.bezierCurveTo(800, 1300, 1150, 500, 1330, 200); g.lineTo(1670, 200);
      g.bezierCurveTo(1850, 500, 2200, 1300, 1700, 1900); g.closePath(); g.fill();
      const d = g.getImageData(0, 0, w, h);
      for (let i = 0; i < d.data.length; i += 4) { const n = ((i * 2654435761) >>> 24) / 255 * 16 - 8; d.data[i] += n; d.data[i + 1] += n; d.data[i + 2] += n; }
      g.putImageData(d, 0, 0);`);

    // The worker's answer waits for the test's word, so the test sees the page while it traces.
    await page.route('**/contour-worker.js', async (route) => {
      const response = await route.fetch();
      const hold = `(() => { const post = self.postMessage.bind(self); const go = new BroadcastChannel('contour-test');
        let release; const released = new Promise((r) => { release = r; }); go.onmessage = () => release();
        self.postMessage = (m, t) => { if (m && m.result) { post({ progress: 0.99 }); released.then(() => post(m, t)); } else post(m, t); }; })();\n`;
      await route.fulfill({ response, body: hold + (await response.text()) });
    });
    await page.evaluate(() => {
      window.frames_ = { count: 0, worst: 0 };
      let last = performance.now();
      const tick = (t) => {
        window.frames_.count++;
        window.frames_.worst = Math.max(window.frames_.worst, t - last);
        last = t;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });

    await choose(page, () => page.click('#image-pick'), photo, true);
    await page.waitForFunction(() => document.querySelector('#image-status')?.textContent.startsWith('Tracing the outline of photo.jpg'));
    assert.equal(await page.isDisabled('#image-pick'), true, 'one picture at a time');
    // Decoded, scaled down and traced: the bar is nearly full and the answer is held.
    await page.waitForFunction(() => document.querySelector('#image-progress')?.value >= 0.99, null, { timeout: 120000 });
    const during = await page.evaluate(() => ({ ...window.frames_ }));

    // Meanwhile the page answers: another control works and frames keep coming.
    await page.getByRole('button', { name: 'Wireframe' }).click();
    await page.waitForFunction(() => document.querySelector('#display-wireframe')?.getAttribute('aria-pressed') === 'true');
    await page.waitForFunction((n) => window.frames_.count > n + 5, during.count);
    assert.ok(await page.isVisible('#image-progress'), 'the bar shows until the outline is back');

    await page.evaluate(() => new BroadcastChannel('contour-test').postMessage('go'));
    await traced(page, 'photo.jpg');
    await page.waitForSelector('#image-progress', { state: 'detached' });
    // No long stall of the page from the pick until the outline was back (the mesh rebuild after
    // it is the viewer's, not the tracing's).
    assert.ok(during.worst < 1500, `the page stalled for ${Math.round(during.worst)} ms`);

    const design = JSON.parse(readFileSync(await download(page, '#menu-save', dir, 'photo.kel'), 'utf8'));
    const pts = design.revolutionProfile;
    assert.equal(pts.length, 48);
    // The vase's foot is narrower than its belly; its rim narrower again; the aspect is the vase's (about 0.55).
    const at = (f) => pts[Math.round(f * 47)].x;
    assert.ok(at(0) < at(0.4) && at(1) < at(0.4), JSON.stringify(pts.map((p) => p.x.toFixed(2))));
    const aspect = design.diameter / design.height;
    assert.ok(aspect > 0.45 && aspect < 0.65, `aspect ${aspect}`);
  } finally {
    await close();
  }
});

test('a small picture gives the same profile as before', async () => {
  const { page, close } = await openFilesWindow(browser);
  try {
    await imageMode(page);
    // Pixel-aligned steps (no smoothing at their edges): foot, body, neck.
    const small = await picture(page, 'steps.png', 60, 90, 'image/png', `
      g.fillStyle = '#fff'; g.fillRect(0, 0, w, h); g.fillStyle = '#222';
      g.fillRect(24, 70, 12, 10); g.fillRect(14, 40, 32, 30); g.fillRect(20, 10, 20, 30);`);
    await choose(page, () => page.click('#image-pick'), small, true);
    await traced(page, 'steps.png');
    const design = JSON.parse(readFileSync(await download(page, '#menu-save', dir, 'steps.kel'), 'utf8'));
    // What the tracing on the page's main thread gave for this picture.
    const radius = (r) => (r <= 6 ? 0.375 : r <= 26 ? 1 : 0.625);
    assert.deepEqual(design.revolutionProfile.map((p) => [p.x, p.y]),
      Array.from({ length: 48 }, (_, r) => [radius(r), r / 47]));
    assert.ok(Math.abs(design.diameter - design.height * 32 / 70) < 1e-9, `diameter ${design.diameter}`);
  } finally {
    await close();
  }
});
