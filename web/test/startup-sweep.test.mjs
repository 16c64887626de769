// The real program's start: what saves killed midway left behind in the program's own folders is
// removed, off the window's thread, while young temporaries and everything else stay.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { startKelmora } from '../testing/harness.mjs';
import { homeWithSettings } from '../testing/window.mjs';

function put(path, text, ageSeconds) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, text);
  const t = Date.now() / 1000 - ageSeconds;
  utimesSync(path, t, t);
  return path;
}

test('start-up removes stale save temporaries from the program\'s folders only', async () => {
  const home = homeWithSettings({});
  const library = join(home, 'Pots on the shelf');
  writeFileSync(join(home, 'Documents', 'Kelmora', 'settings.json'), JSON.stringify({ LibraryFolderPath: library }));
  const hour = 3600;
  const stale = [
    put(join(library, '.vase.kel.tmp-0123456789ab'), 'half a vase', hour),
    put(join(home, 'Documents', 'Kelmora', 'Projects', '.pot.kel.tmp-a1b2c3d4e5f6'), 'half a pot', hour),
    put(join(home, 'data', 'Kelmora', 'Printers', '.delta.json.tmp-00000000000f'), '{', hour),
  ];
  const kept = [
    // A save that has only just begun (its time a little ahead, so that a slow start cannot age it).
    put(join(library, '.bowl.kel.tmp-fedcba987654'), 'new', -120),
    put(join(library, 'vase.kel'), '{}', hour),
    put(join(library, '.vase.kel.tmp-not-a-suffix'), 'not ours', hour),
    // The user's own folders: below the moved library, and beside the program's folder.
    put(join(library, 'old', '.cup.kel.tmp-0123456789ab'), 'the user\'s', hour),
    put(join(home, 'Documents', 'letters', '.note.txt.tmp-0123456789ab'), 'the user\'s', hour),
  ];
  const app = await startKelmora({ KELMORA_HOME: home });
  try {
    const trace = join(home, 'data', 'Kelmora', 'startup-trace.log');
    const deadline = Date.now() + 60000;
    let line;
    while (!(line = existsSync(trace) && readFileSync(trace, 'utf8').split('\n').find((l) => l.includes('stale temporaries swept')))) {
      assert.ok(Date.now() < deadline, 'the start-up trace notes the sweep');
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.match(line, /\| 3 removed$/);
    for (const p of stale) assert.equal(existsSync(p), false, p);
    for (const p of kept) assert.equal(existsSync(p), true, p);
  } finally {
    await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
});
