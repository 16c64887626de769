// The surface-effect tab in the real window: two of the tessellations each change the vessel's pixels.
import { test } from 'node:test';
import { openEffectTab, eachEffectChangesTheSurface } from '../testing/effects.mjs';

test('the diagonal lattice and Truchet change the surface', async () => {
  const { page, close } = await openEffectTab();
  try {
    await eachEffectChangesTheSurface(page, ['Diagonal lattice', 'Truchet']);
  } finally {
    await close();
  }
});
