// Helpers for the mesh refresh's browser test and benchmark: the refresh host's page, its height
// field, and the height of the vessel the viewer holds.
import { startRefreshHost, launchBrowser } from './harness.mjs';

export async function openRefresh(size = { width: 480, height: 360 }) {
  const app = await startRefreshHost();
  const browser = await launchBrowser();
  const context = await browser.newContext({ viewport: size });
  await context.route((url) => !url.href.startsWith(`http://127.0.0.1:${app.port}/`) && !url.href.startsWith('ws://127.0.0.1'), (r) => r.abort());
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(app.url);
  await page.waitForFunction(() => window.kelmoraViewer?.geometry?.boundingBox && Number(document.querySelector('#refresh-status')?.dataset.runs) >= 1);
  const close = async () => { await context.close(); await browser.close(); await app.stop(); };
  return { app, page, errors, close };
}

/** The top of the mesh the viewer holds, in millimetres. */
export function drawnHeight(page) {
  return page.evaluate(() => window.kelmoraViewer.geometry.boundingBox.max.y);
}

/** Types a height and commits it as the page does (a change event); resolves once it is drawn. */
export async function changeHeight(page, mm) {
  return page.evaluate(async (mm) => {
    const field = document.querySelector('#height');
    const t0 = performance.now();
    field.value = String(mm);
    field.dispatchEvent(new Event('change', { bubbles: true }));
    for (;;) {
      await new Promise((r) => requestAnimationFrame(r));
      const box = window.kelmoraViewer.geometry.boundingBox;
      if (box && Math.abs(box.max.y - mm) < 1) break;
      if (performance.now() - t0 > 20000) throw new Error(`the vessel did not reach ${mm} mm`);
    }
    // The frame after the new geometry arrived has drawn it.
    await new Promise((r) => requestAnimationFrame(r));
    return performance.now() - t0;
  }, mm);
}
