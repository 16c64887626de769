// Two programs on one home: the second start finds the first, says so and leaves its files alone;
// the library tab lists what the library folder holds when it is shown.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { spawn } from 'node:child_process';
import { openWindow } from '../testing/window.mjs';
import { kelmoraBin } from '../testing/harness.mjs';

let win;
after(async () => { if (win) await win.close(); });

// Starts the program on `home` and resolves with its exit code and error output once it ends.
function secondStart(home) {
  return new Promise((resolve, reject) => {
    const proc = spawn(kelmoraBin(), ['--browser', '--port', '0'], {
      env: { ...process.env, KELMORA_HOME: home }, stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    let err = '';
    proc.stdout.on('data', (d) => { out += d; });
    proc.stderr.on('data', (d) => { err += d; });
    const timer = setTimeout(() => { proc.kill('SIGKILL'); reject(new Error(`the second start kept running: ${out}`)); }, 60000);
    proc.once('exit', (code) => { clearTimeout(timer); resolve({ code, out, err }); });
  });
}

async function commit(page, selector, value) {
  await page.$eval(selector, (el, v) => {
    el.value = v;
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }, value);
}

test('a second program on the same home says so and changes nothing; the library follows its folder', async () => {
  win = await openWindow();
  const { app, page } = win;
  const settingsFile = join(app.home, 'Documents', 'Kelmora', 'settings.json');

  // A sets the default height.
  await page.click('#menu-edit');
  await page.click('#menu-settings');
  await page.waitForSelector('#settings-panel');
  await commit(page, '#settings-default-height', '171');
  // The store writes the file on the assignment; wait until it holds the value.
  const until = Date.now() + 60000;
  while (!/"DefaultHeightMm": 171/.test(readFileSync(settingsFile, 'utf8'))) {
    assert.ok(Date.now() < until, 'the settings file never held the new height');
    await page.waitForTimeout(100);
  }
  const settingsBefore = readFileSync(settingsFile, 'utf8');
  const prefsBefore = readFileSync(join(app.home, 'config', 'Kelmora', 'preferences.json'), 'utf8');
  await page.click('#settings-close');

  // B on the same home stops at once and says why.
  const b = await secondStart(app.home);
  assert.notEqual(b.code, 0);
  assert.match(b.err, /already running/);
  assert.doesNotMatch(b.out, /running at/);
  assert.equal(readFileSync(settingsFile, 'utf8'), settingsBefore);
  assert.equal(readFileSync(join(app.home, 'config', 'Kelmora', 'preferences.json'), 'utf8'), prefsBefore);
  assert.equal(JSON.parse(settingsBefore).DefaultHeightMm, 171);

  // One design in the library, then a second one arrives in the folder from outside.
  await page.click('#side-tab-library');
  await page.waitForSelector('#library-empty');
  await page.click('#library-save');
  await page.locator('#library-card-0').waitFor();
  const folder = join(app.home, 'Documents', 'Kelmora', 'Library');
  const saved = readdirSync(folder).find((n) => n.endsWith('.kel'));
  copyFileSync(join(folder, saved), join(folder, 'Copied from elsewhere.kel'));
  await page.click('#side-tab-shape');
  await page.click('#side-tab-library');
  await page.locator('#library-card-1').waitFor();
  assert.equal(await page.locator('.library-card').count(), 2);
});
