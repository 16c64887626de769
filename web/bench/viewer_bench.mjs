// Mesh upload benchmark, run by hand: `taskset -c 2 node bench/viewer_bench.mjs` (one core for the
// program, chromium and the page), or without taskset. For the quality-2 and quality-4 default
// vessel it reports the time chromium takes to receive the call's binary frames (from the arrival of
// the call's text to the arrival of its last frame), then, from the arrival of the whole message:
// the buffers decoded (views on the frames), the geometry ready, and the buffers on the GPU (a WebGL
// upload of the same arrays, finished). The drawn frame is not timed here: chromium draws a WebGL
// frame when it presents it, which a call in the page cannot wait for (see refresh_bench.mjs).
import { startViewer, openViewer, command } from '../testing/viewer.mjs';

const runs = Number(process.env.RUNS || 5);
const { app, browser } = await startViewer();
try {
  const { page, close } = await openViewer(app, browser, { width: 800, height: 600 });
  // A software frame of the quality-4 vessel takes many seconds.
  page.setDefaultTimeout(300000);
  for (const quality of [2, 4]) {
    const rows = [];
    for (let i = 0; i < runs; i++) {
      // A different mesh first, so that every upload sends its indices.
      await command(page, quality === 2 ? 'mesh 1' : 'mesh 2');
      const out = await command(page, `mesh ${quality}`);
      if (/^mesh failed/.test(out)) {
        console.log(`quality ${quality}: not sent (${out}): the message would be over the bridge's limit`);
        break;
      }
      const r = await page.evaluate(() => {
        const v = window.kelmoraViewer;
        const gl = v.renderer.getContext();
        const s = window.kelmoraMeshStats;
        const g = v.geometry;
        const t0 = performance.now();
        // Normals only where the material is smooth shaded.
        const arrays = [g.attributes.position.array, g.attributes.normal?.array, g.index.array].filter(Boolean);
        const buffers = arrays.map((a) => {
          const b = gl.createBuffer();
          const target = a === g.index.array ? gl.ELEMENT_ARRAY_BUFFER : gl.ARRAY_BUFFER;
          gl.bindBuffer(target, b);
          gl.bufferData(target, a, gl.STATIC_DRAW);
          return b;
        });
        gl.finish();
        const upload = performance.now() - t0;
        for (const b of buffers) gl.deleteBuffer(b);
        return {
          frames: s.framesMs, decoded: s.decodedMs - s.framesMs, ready: s.readyMs - s.framesMs, upload,
          total: s.readyMs + upload, vertices: s.vertices,
        };
      });
      rows.push({ ...r, out });
    }
    if (!rows.length) continue;
    const min = (k) => Math.min(...rows.map((r) => r[k]));
    const med = (k) => rows.map((r) => r[k]).sort((a, b) => a - b)[Math.floor(rows.length / 2)];
    const f = (k) => `${min(k).toFixed(1)} / ${med(k).toFixed(1)} ms`;
    console.log(`quality ${quality}: ${rows[0].vertices} vertices (${rows[0].out})`);
    console.log(`  frames received after the text (min / median): ${f('frames')}`);
    console.log('  from the arrival of the whole message:');
    console.log(`    parsed + decoded:              ${f('decoded')}`);
    console.log(`    geometry ready:                ${f('ready')}`);
    console.log(`    GPU upload of the arrays:      ${f('upload')}`);
    console.log(`    ready + upload:                ${(min('ready') + min('upload')).toFixed(1)} ms (best)`);
    console.log(`  from the call's text to on the GPU: ${f('total')}`);
  }
  await close();
} finally {
  await browser.close();
  await app.stop();
}
