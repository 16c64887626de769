// Helpers for the mesh refresh's browser test and benchmark: the refresh host's page, its height
// field, and the height of the vessel the viewer holds.
import { startRefreshHost, launchBrowser } from './harness.mjs';
import { newWindowPage } from './window.mjs';
import { cpus, loadavg } from 'node:os';

export async function openRefresh(size = { width: 480, height: 360 }) {
  const app = await startRefreshHost();
  const browser = await launchBrowser();
  const { context, page, errors } = await newWindowPage(browser, app, { size });
  await page.goto(app.url);
  await page.waitForFunction(() => window.kelmoraViewer?.geometry?.boundingBox && Number(document.querySelector('#refresh-status')?.dataset.runs) >= 1);
  const close = async () => { await context.close(); await browser.close(); await app.stop(); };
  return { app, page, errors, close };
}

/** The top of the mesh the viewer holds, in millimetres. */
export function drawnHeight(page) {
  return page.evaluate(() => window.kelmoraViewer.geometry.boundingBox.max.y);
}

/**
 * Types a height into `field` and commits it as the page does (a change event); resolves once the
 * first frame that draws the new vessel is on screen, with the time taken split on the page's
 * clock: the program's part (event sent, mesh built and its call's text arrived), chromium
 * receiving the call's binary frames, the page's geometry step, and the wait for the frame that
 * draws it. When that frame was a cheap one, `full` is the time to the full picture after it (the
 * frame after the viewer's first full frame since the mesh), otherwise the same as `total`.
 */
export function changeHeightTimed(page, mm, field = '#height') {
  return page.evaluate(async ({ mm, field }) => {
    const v = window.kelmoraViewer;
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    const input = document.querySelector(field);
    const before = v.geometry;
    const t0 = performance.now();
    input.value = String(mm);
    input.dispatchEvent(new Event('change', { bubbles: true }));
    for (;;) {
      await frame();
      const g = v.geometry;
      if (g !== before && g.boundingBox && Math.abs(g.boundingBox.max.y - mm) < 1) break;
      if (performance.now() - t0 > 60000) throw new Error(`the vessel did not reach ${mm} mm`);
    }
    // The viewer draws the new vessel in this animation frame, after this callback; the frame
    // after the one it draws in shows it, as for the first one.
    const fullDrawn = new Promise((done) => {
      const render = v.renderNow;
      v.renderNow = function renderNow() {
        render.call(this);
        if (this.cheapFrame) return;
        delete this.renderNow;
        done();
      };
    });
    await frame();
    const total = performance.now() - t0;
    const cheap = v.cheapFrame;
    if (cheap) {
      await fullDrawn;
      await frame();
    }
    const full = cheap ? performance.now() - t0 : total;
    const s = window.kelmoraMeshStats;
    const program = s.receivedAt - t0;
    return {
      total, full, cheap, program, frames: s.framesMs, geometry: s.readyMs - s.framesMs, draw: total - program - s.readyMs,
      vertices: s.vertices, bytes: s.bytes,
    };
  }, { mm, field });
}

/**
 * Prints the medians and 95th percentiles of changeHeightTimed's rows, the machine's load, and
 * against each goal ({ name, key, ms }: a median of at most ms) whether the run held it.
 */
export function reportChanges(title, rows, goals = []) {
  const pick = (k, q) => rows.map((r) => r[k]).sort((a, b) => a - b)[Math.min(rows.length - 1, Math.floor(rows.length * q))];
  const f = (k) => `median ${pick(k, 0.5).toFixed(1)} ms, p95 ${pick(k, 0.95).toFixed(1)} ms`;
  console.log(`${title}, ${rows[0].vertices} vertices, ${(pick('bytes', 0.5) / 1024).toFixed(0)} KiB a change: ${f('total')} (${rows.length} changes)`);
  console.log(`  program (event to the call's text in the page): ${f('program')}`);
  console.log(`  transfer (binary frames after the text):        ${f('frames')}`);
  console.log(`  page geometry step:                             ${f('geometry')}`);
  console.log(`  frame (waiting for and drawing it):             ${f('draw')}`);
  const cheap = rows.filter((r) => r.cheap).length;
  console.log(`  first frame cheap in ${cheap} of ${rows.length} changes; to the full picture: ${f('full')}`);
  console.log(`  load average ${loadavg().map((x) => x.toFixed(2)).join(', ')} on ${cpus().length} processors`);
  for (const g of goals) {
    const median = pick(g.key, 0.5);
    console.log(`  goal: ${g.name} at most ${g.ms} ms: ${median <= g.ms ? 'held' : 'missed'} (median ${median.toFixed(1)} ms)`);
  }
}
