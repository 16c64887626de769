// Path-preview benchmark, run by hand (node bench/path_preview_bench.mjs, with build/release built):
// from the click on "Show path" in the real window to the viewer having built the path, for the
// default design (simulation in the program, the call message, the page's geometry).
import { startKelmora, launchBrowser } from '../testing/harness.mjs';

const browser = await launchBrowser();
const app = await startKelmora();
try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  page.setDefaultTimeout(60000);
  await page.goto(app.url);
  await page.waitForSelector('#splash', { state: 'detached', timeout: 30000 });
  await page.check('#agreement-check');
  await page.click('#agreement-accept');
  await page.waitForFunction(() => window.kelmoraMeshStats && window.kelmoraMeshStats.vertices > 0);
  if (await page.$('#settings-open')) await page.click('#settings-open');
  else { await page.click('#menu-edit'); await page.click('#menu-settings'); }
  await page.click('#settings-tab-experimental');
  await page.check('#settings-exp-printer-sim');
  await page.click('#settings-close');
  await page.click('#side-tab-print-simulation');
  await page.waitForSelector('#path-preview-toggle');
  // Times each show: when the call reached the viewer and when its geometry was built.
  await page.evaluate(() => {
    const path = window.kelmoraViewer.path;
    const show = path.show.bind(path);
    window.pathTimes = [];
    path.show = (...a) => { const t = performance.now(); show(...a); window.pathTimes.push({ at: t, done: performance.now() }); };
  });
  const totals = [], pageParts = [];
  for (let i = 0; i < 15; i++) {
    const t0 = await page.evaluate(() => { const t = performance.now(); document.querySelector('#path-preview-toggle').click(); return t; });
    await page.waitForFunction((n) => window.pathTimes.length > n, i);
    const { at, done } = await page.evaluate((n) => window.pathTimes[n], i);
    totals.push(done - t0);
    pageParts.push(done - at);
    await page.click('#path-preview-toggle');  // off again
    await page.waitForFunction(() => window.kelmoraViewer.path.group.children.length === 0);
  }
  const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
  console.log(`click to path built: median ${median(totals).toFixed(1)} ms (page's own part ${median(pageParts).toFixed(1)} ms), ${totals.length} runs`);
} finally {
  await app.stop();
  await browser.close();
}
