// The surface-effect tab in the real window: two of the tessellations each change the vessel's pixels.
import { test } from 'node:test';
import { openEffectTab, eachEffectChangesTheSurface } from '../testing/effects.mjs';

test('triangles and the star lattice change the surface', async () => {
  const { page, close } = await openEffectTab();
  try {
    await eachEffectChangesTheSurface(page, ['Triangles', 'Star lattice']);
  } finally {
    await close();
  }
});
