// Mesh refresh in the real window, run by hand (node bench/window_refresh_bench.mjs, with
// build/release built): the shape tab's height field is changed (its change event, as typing and
// leaving the field gives) and the time to the frame that draws the new vessel is taken, split as
// refresh_bench.mjs splits it. SIZE=WxH sets the window (1280x820), RUNS the number of changes,
// GAP=ms a wait between changes.
import { startKelmora, launchBrowser } from '../testing/harness.mjs';

const [width, height] = (process.env.SIZE || '1280x820').split('x').map(Number);
const runs = Number(process.env.RUNS || 30);
const gap = Number(process.env.GAP || 0);

function changeHeightTimed(page, mm) {
  return page.evaluate(async (mm) => {
    const field = document.querySelector('#shape-height');
    const before = window.kelmoraViewer.geometry;
    const t0 = performance.now();
    field.value = String(mm);
    field.dispatchEvent(new Event('change', { bubbles: true }));
    for (;;) {
      await new Promise((r) => requestAnimationFrame(r));
      const g = window.kelmoraViewer.geometry;
      if (g !== before && g.boundingBox && Math.abs(g.boundingBox.max.y - mm) < 1) break;
      if (performance.now() - t0 > 20000) throw new Error(`the vessel did not reach ${mm} mm`);
    }
    // The frame after the new geometry arrived has drawn it.
    await new Promise((r) => requestAnimationFrame(r));
    const total = performance.now() - t0;
    const s = window.kelmoraMeshStats;
    const program = s.receivedAt - t0;
    return { total, program, frames: s.framesMs, geometry: s.readyMs - s.framesMs, draw: total - program - s.readyMs, vertices: s.vertices };
  }, mm);
}

const browser = await launchBrowser();
const app = await startKelmora();
try {
  const context = await browser.newContext({ viewport: { width, height } });
  await context.route((url) => !url.href.startsWith(`http://127.0.0.1:${app.port}/`) && !url.href.startsWith('ws://127.0.0.1'), (r) => r.abort());
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  await page.goto(app.url);
  await page.waitForSelector('#agreement-check');
  await page.check('#agreement-check');
  await page.click('#agreement-accept');
  await page.waitForSelector('#splash', { state: 'detached' });
  await page.waitForFunction(() => window.kelmoraViewer?.geometry?.boundingBox && document.querySelector('#shape-height'));
  const rows = [];
  for (let i = 0; i < runs; i++) {
    if (gap) await page.waitForTimeout(gap);
    rows.push(await changeHeightTimed(page, i % 2 ? 200 : 180));
  }
  const pick = (k, q) => rows.map((r) => r[k]).sort((a, b) => a - b)[Math.min(rows.length - 1, Math.floor(rows.length * q))];
  const f = (k) => `median ${pick(k, 0.5).toFixed(1)} ms, p95 ${pick(k, 0.95).toFixed(1)} ms`;
  console.log(`window: height change to mesh drawn at ${width}x${height}, ${rows[0].vertices} vertices: ${f('total')} (${rows.length} changes)`);
  console.log(`  program (event to the call's text in the page): ${f('program')}`);
  console.log(`  binary frames received after the text:          ${f('frames')}`);
  console.log(`  page geometry step:                             ${f('geometry')}`);
  console.log(`  waiting for and drawing the frame:              ${f('draw')}`);
  await context.close();
} finally {
  await browser.close();
  await app.stop();
}
