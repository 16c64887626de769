// The surface-effect tab in the real window: the gyroid and Penrose tiling each change the vessel's pixels.
import { test } from 'node:test';
import { openEffectTab, eachEffectChangesTheSurface } from '../testing/effects.mjs';

test('the gyroid and Penrose change the surface', async () => {
  const { page, close } = await openEffectTab();
  try {
    await eachEffectChangesTheSurface(page, ['Gyroid', 'Penrose']);
  } finally {
    await close();
  }
});
