import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { startKelmora, startTestHost, launchBrowser, testFunctions } from '../testing/harness.mjs';

let app;
let browser;

before(async () => {
  app = await startTestHost();
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (app) {
    const code = await app.stop();
    assert.equal(code, 0, 'kelmora stops cleanly on Ctrl-C');
  }
});

async function openPage() {
  const context = await browser.newContext();
  // Only the local program is reachable.
  await context.route((url) => !url.href.startsWith(`http://127.0.0.1:${app.port}/`) && !url.href.startsWith('ws://127.0.0.1'), (r) => r.abort());
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  await page.addInitScript(testFunctions);
  await page.goto(app.url);
  await page.waitForSelector('#test-root');
  return { page, close: () => context.close() };
}

test('a click changes state and re-renders', async () => {
  const { page, close } = await openPage();
  try {
    await page.click('#counter');
    await page.waitForFunction(() => document.querySelector('#count').textContent === '1');
    await page.click('#counter');
    await page.waitForFunction(() => document.querySelector('#count').textContent === '2');
    assert.equal(await page.textContent('#counter'), 'Count: 2');
    // A disabled element's handler never runs.
    await page.$eval('#disabled-btn', (b) => b.click());
    await page.click('#counter');
    await page.waitForFunction(() => document.querySelector('#count').textContent === '3');
  } finally {
    await close();
  }
});

test('an input binding round-trips and a bad value is put back', async () => {
  const { page, close } = await openPage();
  try {
    assert.equal(await page.inputValue('#num'), '7');
    await page.fill('#num', '42');
    await page.press('#num', 'Tab');
    await page.waitForFunction(() => document.querySelector('#num-out').textContent === '42');
    await page.fill('#num', '4x2');
    await page.press('#num', 'Tab');
    await page.waitForFunction(() => document.querySelector('#num').value === '42');
    assert.equal(await page.textContent('#num-out'), '42');
    // A select shows its bound value and stores the chosen one.
    assert.equal(await page.inputValue('#shape'), 'round');
    await page.selectOption('#shape', 'oval');
    await page.waitForFunction(() => document.querySelector('#shape-out').textContent === 'oval');
    const before = await page.textContent('#count');
    await page.click('#counter');
    await page.waitForFunction((b) => document.querySelector('#count').textContent !== b, before);
    assert.equal(await page.inputValue('#shape'), 'oval');
  } finally {
    await close();
  }
});

test('focus, caret and element identity survive a re-render', async () => {
  const { page, close } = await openPage();
  try {
    await page.click('#text');
    await page.$eval('#text', (el) => { window.__field = el; window.__canvas = document.querySelector('#cv'); el.setSelectionRange(3, 3); });
    await page.keyboard.type('XY');
    await page.waitForFunction(() => document.querySelector('#text-out').textContent === 'helXYlo world');
    await page.keyboard.press('F2');
    await page.waitForFunction(() => document.querySelector('#ticks').textContent === '1');
    const state = await page.evaluate(() => ({
      same: document.querySelector('#text') === window.__field,
      focused: document.activeElement === window.__field,
      caret: window.__field.selectionStart,
      value: window.__field.value,
      canvas: document.querySelector('#cv') === window.__canvas,
    }));
    assert.deepEqual(state, { same: true, focused: true, caret: 5, value: 'helXYlo world', canvas: true });
  } finally {
    await close();
  }
});

test('SVG renders with foreignObject, title and a child component', async () => {
  const { page, close } = await openPage();
  try {
    const info = await page.evaluate(() => ({
      circle: document.querySelector('#circle') instanceof SVGCircleElement,
      r: document.querySelector('#circle').getAttribute('r'),
      title: document.querySelector('#circle title').textContent,
      fo: document.querySelector('#fo') instanceof HTMLDivElement,
      child: document.querySelector('#svg-child') instanceof SVGRectElement,
    }));
    assert.deepEqual(info, { circle: true, r: '20', title: 'A circle <of> radius 20', fo: true, child: true });
    await page.click('#circle');
    await page.waitForFunction(() => document.querySelector('#circle').getAttribute('r') === '25');
    await page.waitForFunction(() => document.querySelector('#svg-child').getAttribute('width') === '25');
  } finally {
    await close();
  }
});

test('a child keeps its state and its callback re-renders the parent', async () => {
  const { page, close } = await openPage();
  try {
    await page.click('#child-btn');
    await page.waitForFunction(() => document.querySelector('#child-btn').textContent === 'child 1 clicks 1');
    await page.click('#counter');
    await page.click('#child-btn');
    await page.waitForFunction(() => document.querySelector('#child-btn').textContent === 'child 2 clicks 2');
  } finally {
    await close();
  }
});

test('script calls return typed results and errors', async () => {
  const { page, close } = await openPage();
  try {
    await page.click('#call');
    await page.waitForFunction(() => document.querySelector('#call-out').textContent !== '');
    assert.equal(await page.textContent('#call-out'), 'abc!|6|true|2');
    await page.click('#call-missing');
    await page.waitForFunction(() => document.querySelector('#call-out').textContent.startsWith('ScriptException'));
    assert.match(await page.textContent('#call-out'), /Could not find 'test.missingFunction'/);
    await page.click('#call-element');
    await page.waitForFunction(() => document.querySelector('#call-out').textContent === 'canvas cv');
  } finally {
    await close();
  }
});

test('the page calls an object reference, which keeps its identity', async () => {
  const { page, close } = await openPage();
  try {
    await page.click('#ref');
    await page.waitForFunction(() => document.querySelector('#ref-out').textContent === 'sum 5 same');
    await page.click('#ref');
    await page.waitForFunction(() => document.querySelector('#ref-out').textContent === 'sum 5 same');
    assert.equal(await page.evaluate(() => window.__kelRef.token.length > 0), true);
  } finally {
    await close();
  }
});

function upgrade(path, origin) {
  return new Promise((resolve, reject) => {
    const req = http.request({
      host: '127.0.0.1', port: app.port, path,
      headers: {
        Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
        'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==', Origin: origin, Host: `127.0.0.1:${app.port}`,
      },
      timeout: 30000,
    });
    req.on('upgrade', (res, socket) => { socket.destroy(); resolve(101); });
    req.on('response', (res) => { res.resume(); resolve(res.statusCode); });
    req.on('timeout', () => req.destroy(new Error('timeout')));
    req.on('error', reject);
    req.end();
  });
}

test('a wrong token or origin is refused, and only the page assets are served', async () => {
  const origin = `http://127.0.0.1:${app.port}`;
  assert.equal(await upgrade('/ws?t=wrong', origin), 403);
  assert.equal(await upgrade(`/ws?t=${app.token}`, 'http://evil.example'), 403);
  assert.equal(await upgrade('/ws', origin), 403);
  const get = (path, host = `127.0.0.1:${app.port}`) => new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port: app.port, path, headers: { Host: host }, timeout: 30000 }, (res) => {
      res.resume();
      resolve(res.statusCode);
    }).on('error', reject);
  });
  assert.equal(await get('/'), 200);
  assert.equal(await get('/app.js'), 200);
  assert.equal(await get('/../CMakeLists.txt'), 404);
  assert.equal(await get('/%2e%2e/CMakeLists.txt'), 404);
  assert.equal(await get('/', 'evil.example'), 403);
});

test('one page at a time: a second page waits until the first has gone', async () => {
  const first = await openPage();
  const context = await browser.newContext();
  try {
    const second = await context.newPage();
    second.setDefaultTimeout(60000);
    await second.goto(app.url);
    await second.waitForFunction(() => !document.querySelector('#kel-status').hidden);
    assert.equal(await second.$('#test-root'), null);
    await first.close();
    await second.waitForSelector('#test-root');
    assert.equal(await second.$eval('#kel-status', (s) => s.hidden), true);
  } finally {
    await context.close();
  }
});

test('the program itself never serves the test root', async () => {
  const product = await startKelmora({ KELMORA_TEST_ROOT: '1' });
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    page.setDefaultTimeout(60000);
    await page.goto(product.url);
    await page.waitForFunction(() => window.kelmora && window.kelmora.stats.batches > 0);
    assert.equal(await page.$('#test-root'), null);
  } finally {
    await context.close();
    assert.equal(await product.stop(), 0);
  }
});
