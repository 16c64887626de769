// Helpers for the viewer's browser tests and benchmark: a page on the viewer harness, its command
// field, and pixels of what the page shows.
import { startViewerHost, launchBrowser } from './harness.mjs';
import { newWindowPage, atRest } from './window.mjs';
import { decodePng } from './png.mjs';

export async function startViewer() {
  const app = await startViewerHost();
  const browser = await launchBrowser();
  return { app, browser };
}

/** Opens the harness page and waits for the first render sequence to finish. */
export async function openViewer(app, browser, size = { width: 640, height: 480 }) {
  const { context, page, errors } = await newWindowPage(browser, app, { size });
  await page.goto(app.url);
  await page.waitForFunction(() => /^ready/.test(document.querySelector('#viewer-out')?.textContent || ''));
  await settle(page);
  return { page, errors, close: () => context.close() };
}

/** Runs one harness command; resolves with its output text. */
export async function command(page, text) {
  const seq = await page.$eval('#viewer-out', (el) => Number(el.dataset.seq));
  await page.fill('#viewer-cmd', text);
  await page.$eval('#viewer-cmd', (el) => el.dispatchEvent(new Event('change', { bubbles: true })));
  await page.waitForFunction((s) => Number(document.querySelector('#viewer-out').dataset.seq) > s, seq);
  await settle(page);
  return page.$eval('#viewer-out', (el) => el.textContent);
}

/** Waits until the viewer has drawn its pending frame, and the full picture after a drag's cheap frames. */
export async function settle(page) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await atRest(page);
}

/** RGBA of the viewport as it appears on screen (canvas over its background) at rest, at fractions of its size. */
export async function pixels(page, points) {
  await atRest(page);
  const { width, height, data } = decodePng(await page.locator('#viewport').screenshot());
  return points.map(([fx, fy]) => {
    const at = (Math.floor(fy * (height - 1)) * width + Math.floor(fx * (width - 1))) * 4;
    return Array.from(data.subarray(at, at + 4));
  });
}

/** A screenshot of the viewport as PNG bytes. */
export function screenshot(page, path) {
  return page.locator('#viewport').screenshot(path ? { path } : {});
}

/** Where the ring editor's middle profile handle is drawn, in page pixels. */
export function middleHandleOnScreen(page) {
  return page.evaluate(() => {
    const v = window.kelmoraViewer;
    const h = v.ringEditor.handles[Math.floor(v.ringEditor.handles.length / 2)];
    v.scene.updateMatrixWorld();
    const p = h.getWorldPosition(h.position.clone()).project(v.camera);
    const r = v.canvas.getBoundingClientRect();
    return { x: r.left + ((p.x + 1) / 2) * r.width, y: r.top + ((1 - p.y) / 2) * r.height };
  });
}

/**
 * What the viewer holds, as the viewer host's "digest" command gives the program's last mesh:
 * "digest <vertices> <indices> <positions> <indices> <normals>", the last three FNV-1a hashes of
 * the 32-bit values (the normals' of none when the viewer holds none).
 */
export function drawnDigest(page) {
  return page.evaluate(() => {
    const fnv = (bytes) => {
      let h = 2166136261;
      for (let i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 16777619) >>> 0;
      return h.toString(16);
    };
    const bytes = (a) => new Uint8Array(a.buffer, a.byteOffset, a.byteLength);
    const g = window.kelmoraViewer.geometry;
    const normal = g.attributes.normal;
    return ['digest', g.attributes.position.count, g.index.count, fnv(bytes(g.attributes.position.array)),
      fnv(bytes(Uint32Array.from(g.index.array))), fnv(normal ? bytes(normal.array) : new Uint8Array(0))].join(' ');
  });
}

/**
 * Where the vessel's box is drawn, in fractions of the canvas: { left, right, top, bottom } of the
 * corners' projections (0 to 1 inside the canvas; top is the lowest y on screen), and whether all
 * eight corners are in the picture.
 */
export function projectedBox(page) {
  return page.evaluate(() => {
    const v = window.kelmoraViewer;
    const box = v.worldBounds();
    v.camera.updateMatrixWorld();
    const p = v.camera.position.clone();
    const xs = [], ys = [];
    for (let i = 0; i < 8; i++) {
      p.set(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z).project(v.camera);
      xs.push((p.x + 1) / 2);
      ys.push((1 - p.y) / 2);
    }
    const r = { left: Math.min(...xs), right: Math.max(...xs), top: Math.min(...ys), bottom: Math.max(...ys) };
    return { ...r, inside: r.left >= 0 && r.right <= 1 && r.top >= 0 && r.bottom <= 1 };
  });
}
