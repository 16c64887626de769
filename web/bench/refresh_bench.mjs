// Mesh refresh benchmark, run by hand (node bench/refresh_bench.mjs, with build/release built):
// from the change event of the height field to the new mesh drawn, for the default design. Beside
// the total it splits each change, on the page's clock, into: the program's part (event sent, mesh
// built and its call's text arrived), chromium receiving the call's binary frames, the page's
// geometry step, and the wait for the frame that draws it. SIZE=WxH sets the viewport (800x600);
// GAP=ms waits between changes, so that frames still drawn for the last one are done.
import { openRefresh } from '../testing/refresh.mjs';

const [width, height] = (process.env.SIZE || '800x600').split('x').map(Number);
const runs = Number(process.env.RUNS || 40);
const gap = Number(process.env.GAP || 0);

function changeHeightTimed(page, mm) {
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
    const total = performance.now() - t0;
    const s = window.kelmoraMeshStats;
    const program = s.receivedAt - t0;
    return { total, program, frames: s.framesMs, geometry: s.readyMs - s.framesMs, draw: total - program - s.readyMs, vertices: s.vertices };
  }, mm);
}

const session = await openRefresh({ width, height });
try {
  const rows = [];
  for (let i = 0; i < runs; i++) {
    if (gap) await session.page.waitForTimeout(gap);
    rows.push(await changeHeightTimed(session.page, i % 2 ? 200 : 180));
  }
  const pick = (k, q) => rows.map((r) => r[k]).sort((a, b) => a - b)[Math.min(rows.length - 1, Math.floor(rows.length * q))];
  const f = (k) => `median ${pick(k, 0.5).toFixed(1)} ms, p95 ${pick(k, 0.95).toFixed(1)} ms`;
  console.log(`height change to mesh drawn at ${width}x${height}, ${rows[0].vertices} vertices: ${f('total')} (${rows.length} changes)`);
  console.log(`  program (event to the call's text in the page): ${f('program')}`);
  console.log(`  binary frames received after the text:          ${f('frames')}`);
  console.log(`  page geometry step:                             ${f('geometry')}`);
  console.log(`  waiting for and drawing the frame:              ${f('draw')}`);
} finally {
  await session.close();
}
