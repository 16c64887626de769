// The page's side of a texture thumbnail redraw, run by hand (node bench/preview_bench.mjs):
// the preview functions bundled on their own into a blank chromium page, painting a 56 px shaded
// relief and a 120-sample waveform from Base64 as the program sends them. The program's side
// (samples and Base64) is bench/texture_preview_bench.cpp.
import { build } from 'esbuild';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from '../testing/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const bundle = await build({
  stdin: {
    contents: "import { previewFunctions } from './page/previews.js'; window.previewBench = previewFunctions;",
    resolveDir: join(here, '..', 'src'),
  },
  bundle: true,
  format: 'iife',
  write: false,
  logLevel: 'warning',
});

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setContent('<canvas id="relief" style="width:56px;height:56px"></canvas>' +
    '<canvas id="wave" style="width:56px;height:56px"></canvas>');
  await page.addScriptTag({ content: bundle.outputFiles[0].text });
  const result = await page.evaluate(() => {
    const n = 56;
    const grey = new Uint8Array(n * n);
    for (let i = 0; i < grey.length; i++) grey[i] = 128 + Math.round(100 * Math.sin(i * 0.37));
    const wave = new Uint8Array(120);
    for (let i = 0; i < wave.length; i++) wave[i] = (Math.round(127 * Math.sin(i * 0.2)) + 256) & 255;
    const b64 = (bytes) => btoa(String.fromCharCode(...bytes));
    const g = b64(grey);
    const w = b64(wave);
    const fns = window.previewBench;
    const time = (fn) => {
      const runs = [];
      for (let i = 0; i < 400; i++) {
        const t0 = performance.now();
        fn();
        runs.push(performance.now() - t0);
      }
      runs.sort((a, b) => a - b);
      return { median: runs[runs.length >> 1], p95: runs[Math.floor(runs.length * 0.95)] };
    };
    return {
      relief: time(() => fns['page.drawHeightmap']('relief', g, n, n, true)),
      flat: time(() => fns['page.drawHeightmap']('relief', g, n, n, false)),
      waveform: time(() => fns['page.drawWaveform']('wave', w, 120)),
    };
  });
  for (const [name, t] of Object.entries(result))
    console.log(`${name}: median ${t.median.toFixed(3)} ms, p95 ${t.p95.toFixed(3)} ms`);
} finally {
  await browser.close();
}
