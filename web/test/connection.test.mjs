// The page's first contact with the program: what it says when it cannot connect, and its icon.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startKelmora, launchBrowser } from '../testing/harness.mjs';

let app;
let browser;

before(async () => {
  app = await startKelmora();
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (app) await app.stop();
});

async function open(url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  await page.goto(url);
  return { page, close: () => context.close() };
}

const statusText = (page) => page.$eval('#kel-status', (el) => el.textContent);

test('an address without its key says so instead of claiming the program stopped', async () => {
  const { page, close } = await open(`http://127.0.0.1:${app.port}/`);
  try {
    await page.waitForFunction(() => document.querySelector('#kel-status').textContent !== '');
    assert.match(await statusText(page), /without its key/);
  } finally {
    await close();
  }
});

test('a second tab says that Kelmora is open in another tab, and connects once that one closes', async () => {
  const first = await open(app.url);
  const second = await open(app.url);
  try {
    await first.page.waitForSelector('#app > *');
    await second.page.waitForFunction(() => /another tab/.test(document.querySelector('#kel-status').textContent));
    await first.close();
    await second.page.waitForFunction(() => document.querySelector('#kel-status').hidden || document.querySelector('#kel-status').textContent === '');
  } finally {
    await second.close();
  }
});

test('many tabs opened at once are all told that Kelmora is open in another tab, without a takeover wait each', async () => {
  const first = await open(app.url);
  // One browser context: its tabs share the browser's queue of WebSocket openings to one host.
  const context = await browser.newContext();
  try {
    await first.page.waitForSelector('#app > *');
    const tabs = await Promise.all(Array.from({ length: 20 }, () => context.newPage()));
    const start = Date.now();
    // Polled by time: tabs in the background get few animation frames.
    await Promise.all(tabs.map(async (tab) => {
      tab.setDefaultTimeout(60000);
      await tab.goto(app.url, { waitUntil: 'domcontentloaded' });
      await tab.waitForFunction(() => /another tab/.test(document.querySelector('#kel-status').textContent), null, { polling: 100 });
    }));
    console.log(`20 refused tabs were all told in ${Date.now() - start} ms`);
    // The live page stays in charge.
    assert.equal(await first.page.evaluate(() => document.querySelector('#kel-status').hidden), true,
      `the live page says: ${await statusText(first.page)}\n${app.stderr().slice(-2000)}`);
  } finally {
    await context.close();
    await first.close();
  }
});

test('the page has an icon', async () => {
  const res = await fetch(`http://127.0.0.1:${app.port}/favicon.ico`);
  assert.equal(res.status, 200);
  assert.equal(res.headers.get('content-type'), 'image/x-icon');
  assert.ok((await res.arrayBuffer()).byteLength > 22);
});
