// Page benchmarks, run by hand (npm run bench, with KELMORA_BIN set or build/release/kelmora built):
// event round trip page -> handler -> patched DOM, a 5,000-element render and patch, a 100 MB message.
import { startTestHost, launchBrowser, testFunctions } from '../testing/harness.mjs';

const app = await startTestHost();
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(60000);
  await page.addInitScript(testFunctions);
  await page.goto(app.url);
  await page.waitForSelector('#test-root');

  const roundTrip = await page.evaluate(async () => {
    const count = document.querySelector('#count');
    const times = [];
    for (let i = 0; i < 300; i++) {
      const before = count.textContent;
      const t0 = performance.now();
      await new Promise((resolve) => {
        const obs = new MutationObserver(() => {
          if (count.textContent !== before) { obs.disconnect(); resolve(); }
        });
        obs.observe(count, { childList: true, characterData: true, subtree: true });
        document.querySelector('#counter').click();
      });
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    return { median: times[Math.floor(times.length / 2)], p95: times[Math.floor(times.length * 0.95)] };
  });
  console.log(`event round trip: median ${roundTrip.median.toFixed(2)} ms, p95 ${roundTrip.p95.toFixed(2)} ms`);

  const big = await page.evaluate(async () => {
    const wait = (pred) => new Promise((resolve) => {
      const t0 = performance.now();
      const check = () => (pred() ? resolve(performance.now() - t0) : requestAnimationFrame(check));
      check();
    });
    const t0 = performance.now();
    document.querySelector('#big').click();
    await wait(() => document.querySelectorAll('#big-list li').length === 5000);
    const first = performance.now() - t0;
    const runs = [];
    const patches = [];
    const frames = [];
    const stats = window.kelmora.stats;
    for (let i = 0; i < 11; i++) {
      const n = stats.batches;
      const t1 = performance.now();
      document.querySelector('#counter').click();
      while (stats.batches === n) await new Promise((r) => setTimeout(r, 0));
      // Received, parsed and patched: the DOM is up to date here.
      runs.push(stats.lastReceived + stats.lastParseMs + stats.lastPatchMs - t1);
      patches.push(stats.lastPatchMs);
      frames.push(performance.now() - t1);
    }
    runs.sort((a, b) => a - b);
    patches.sort((a, b) => a - b);
    frames.sort((a, b) => a - b);
    return { first, update: runs[5], patch: patches[5], frame: frames[5] };
  });
  console.log(`5,000 elements: first render ${big.first.toFixed(1)} ms; re-render: click to patched DOM (median) ${big.update.toFixed(1)} ms, `
    + `of which DOM patch ${big.patch.toFixed(1)} ms; with the browser's layout ${big.frame.toFixed(1)} ms`);
  const t0 = Date.now();
  await page.click('#big-msg');
  await page.waitForFunction(() => document.querySelector('#bench-out').textContent !== '', null, { timeout: 120000 });
  console.log(`100 MB message: ${await page.textContent('#bench-out')} (program side), ${Date.now() - t0} ms with the click`);
} finally {
  await browser.close();
  await app.stop();
}
