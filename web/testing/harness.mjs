// Starts a real `kelmora --browser` (or the test host, which serves the hidden test root) and Debian's
// chromium through playwright-core.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const web = resolve(here, '..');

export function kelmoraBin() {
  const bin = process.env.KELMORA_BIN || resolve(web, '..', 'build', 'release', 'kelmora');
  if (!existsSync(bin)) throw new Error(`kelmora is not built: ${bin} (set KELMORA_BIN)`);
  return bin;
}

/** The test host beside kelmora (or KELMORA_TESTHOST_BIN): the hidden test root, never shipped. */
export function testHostBin() {
  const bin = process.env.KELMORA_TESTHOST_BIN || join(dirname(kelmoraBin()), 'kelmora_testhost');
  if (!existsSync(bin)) throw new Error(`kelmora_testhost is not built: ${bin} (set KELMORA_TESTHOST_BIN)`);
  return bin;
}

/** The widget host beside kelmora (or KELMORA_WIDGETHOST_BIN): the window's widgets and dialogs on one page. */
export function widgetHostBin() {
  const bin = process.env.KELMORA_WIDGETHOST_BIN || join(dirname(kelmoraBin()), 'kelmora_widgethost');
  if (!existsSync(bin)) throw new Error(`kelmora_widgethost is not built: ${bin} (set KELMORA_WIDGETHOST_BIN)`);
  return bin;
}

/** The shape editors' host beside kelmora (or KELMORA_EDITORHOST_BIN): the editors on their own, never shipped. */
export function editorHostBin() {
  const bin = process.env.KELMORA_EDITORHOST_BIN || join(dirname(kelmoraBin()), 'kelmora_editorhost');
  if (!existsSync(bin)) throw new Error(`kelmora_editorhost is not built: ${bin} (set KELMORA_EDITORHOST_BIN)`);
  return bin;
}

/** The viewer's host beside kelmora (or KELMORA_VIEWERHOST_BIN): the 3D viewer on its own, never shipped. */
export function viewerHostBin() {
  const bin = process.env.KELMORA_VIEWERHOST_BIN || join(dirname(kelmoraBin()), 'kelmora_viewerhost');
  if (!existsSync(bin)) throw new Error(`kelmora_viewerhost is not built: ${bin} (set KELMORA_VIEWERHOST_BIN)`);
  return bin;
}

/** The refresh host beside kelmora (or KELMORA_REFRESHHOST_BIN): a viewport and a height field refreshed through the document, never shipped. */
export function refreshHostBin() {
  const bin = process.env.KELMORA_REFRESHHOST_BIN || join(dirname(kelmoraBin()), 'kelmora_refreshhost');
  if (!existsSync(bin)) throw new Error(`kelmora_refreshhost is not built: ${bin} (set KELMORA_REFRESHHOST_BIN)`);
  return bin;
}

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      const p = execFileSync('which', [name], { encoding: 'utf8' }).trim();
      if (p) return p;
    } catch { /* not on PATH */ }
  }
  throw new Error('chromium is not installed (Debian package chromium)');
}

/** Starts kelmora in browser mode; resolves with { url, port, token, proc, stop() } once it prints its address. */
export function startKelmora(extraEnv = {}) {
  return startServer(kelmoraBin(), extraEnv);
}

/** Starts the test host (the hidden test root), like startKelmora. */
export function startTestHost(extraEnv = {}) {
  return startServer(testHostBin(), extraEnv);
}

/** Starts the widget host, like startKelmora. */
export function startWidgetHost(extraEnv = {}) {
  return startServer(widgetHostBin(), extraEnv);
}

/** Starts the shape editors' host, like startKelmora. */
export function startEditorHost(extraEnv = {}) {
  return startServer(editorHostBin(), extraEnv);
}

/** Starts the viewer's host, like startKelmora. */
export function startViewerHost(extraEnv = {}) {
  return startServer(viewerHostBin(), extraEnv);
}

/** Starts the refresh host, like startKelmora. */
export function startRefreshHost(extraEnv = {}) {
  return startServer(refreshHostBin(), extraEnv);
}

function startServer(bin, extraEnv) {
  // Each run keeps its settings, preferences and files in a folder of its own (or the one given).
  const home = extraEnv.KELMORA_HOME ?? mkdtempSync(join(tmpdir(), 'kelmora-web-test-'));
  const proc = spawn(bin, ['--browser', '--port', '0'], {
    env: { ...process.env, KELMORA_WEB_DIST: join(web, 'dist'), ...extraEnv, KELMORA_HOME: home },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  proc.stderr.on('data', (d) => { stderr += d; });
  // Never leave kelmora behind, even when the test process ends early.
  process.once('exit', () => { if (proc.exitCode === null) proc.kill('SIGKILL'); });
  return new Promise((resolvePromise, reject) => {
    const timer = setTimeout(() => { proc.kill('SIGKILL'); reject(new Error(`${bin} did not start: ${stderr}`)); }, 60000);
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/running at (http:\/\/127\.0\.0\.1:(\d+)\/\?t=([0-9a-f]+))/);
      if (m) {
        clearTimeout(timer);
        const stop = () => new Promise((done) => {
          if (proc.exitCode !== null) return done(proc.exitCode);
          const kill = setTimeout(() => proc.kill('SIGKILL'), 30000);
          proc.once('exit', (code) => { clearTimeout(kill); done(code); });
          proc.kill('SIGINT');
        });
        resolvePromise({ url: m[1], port: Number(m[2]), token: m[3], proc, stop, home, stderr: () => stderr });
      }
    });
    proc.once('exit', (code) => { clearTimeout(timer); reject(new Error(`${bin} exited with ${code}: ${stderr}`)); });
  });
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    timeout: 60000,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

/** Page functions the test root calls. */
export const testFunctions = `
window.kelmoraFunctions = {
  'test.makeRecord': (name, count, values) => ({ NAME: name + '!', count: count * 2, ok: true, values }),
  'test.useRef': async (ref) => {
    const first = window.__kelRef === undefined;
    const same = first || window.__kelRef === ref;
    window.__kelRef = ref;
    await ref.invokeMethodAsync('Add', 2, 3);
    return same;
  },
  'test.byteLength': (b64) => window.kelmora.base64ToBytes(b64).length,
  'test.describeElement': (el) => (el instanceof HTMLCanvasElement ? 'canvas ' + el.id : String(el)),
};`;
