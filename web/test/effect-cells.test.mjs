// The surface-effect tab in the real window: strips and cell relief each change the vessel's pixels.
import { test } from 'node:test';
import { openEffectTab, eachEffectChangesTheSurface } from '../testing/effects.mjs';

test('strips and cell relief change the surface', async () => {
  const { page, close } = await openEffectTab();
  try {
    await eachEffectChangesTheSurface(page, ['Strips', 'Cell relief']);
  } finally {
    await close();
  }
});
