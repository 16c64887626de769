// Builds the page into dist/: the bundled scripts, the HTML and the style sheet.
import { build } from 'esbuild';
import { cpSync, mkdirSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const dist = join(here, 'dist');
rmSync(dist, { recursive: true, force: true });
mkdirSync(dist, { recursive: true });

const bundle = (entry, outfile) => build({
  entryPoints: [join(here, 'src', ...entry)],
  bundle: true,
  format: 'iife',
  target: ['chrome110', 'safari16'],
  minify: true,
  sourcemap: 'linked',
  outfile: join(dist, outfile),
  logLevel: 'warning',
});
await bundle(['main.js'], 'app.js');
// The contour worker is a script of its own, which the page loads from its own address.
await bundle(['page', 'contourWorker.js'], 'contour-worker.js');
for (const f of ['index.html', 'style.css', 'favicon.ico']) cpSync(join(here, 'src', f), join(dist, f));
// The symbol fonts travel with the page, so no icon depends on the fonts of the machine.
mkdirSync(join(dist, 'fonts'), { recursive: true });
for (const [pkg, file] of [['dejavu-fonts-ttf/ttf', 'DejaVuSans.ttf'],
  ['@fontsource/noto-sans-symbols-2/files', 'noto-sans-symbols-2-symbols-400-normal.woff2']])
  cpSync(join(here, 'node_modules', ...pkg.split('/'), file), join(dist, 'fonts', file));
// The help chapters are page assets of their own.
cpSync(join(here, 'src', 'help'), join(dist, 'help'), { recursive: true });
