// Builds the page into dist/: the bundled scripts, the HTML and the style sheet.
import { build } from 'esbuild';
import { cpSync, mkdirSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const dist = join(here, 'dist');
rmSync(dist, { recursive: true, force: true });
mkdirSync(dist, { recursive: true });

await build({
  entryPoints: [join(here, 'src', 'main.js')],
  bundle: true,
  format: 'iife',
  target: ['chrome110', 'safari16'],
  minify: true,
  sourcemap: 'linked',
  outfile: join(dist, 'app.js'),
  logLevel: 'warning',
});
for (const f of ['index.html', 'style.css', 'favicon.ico']) cpSync(join(here, 'src', f), join(dist, f));
// The help chapters are page assets of their own.
cpSync(join(here, 'src', 'help'), join(dist, 'help'), { recursive: true });
