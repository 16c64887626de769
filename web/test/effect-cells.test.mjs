// The surface-effect tab in the real window: strips, cell relief, facets and the hexagon lattice
// each change the vessel's pixels.
import { test } from 'node:test';
import { openEffectTab, eachEffectChangesTheSurface } from '../testing/effects.mjs';

test('strips, cell relief, facets and the hexagon lattice change the surface', async () => {
  const { page, close } = await openEffectTab();
  try {
    await eachEffectChangesTheSurface(page, ['Strips', 'Cell relief', 'Facets', 'Hexagon lattice']);
  } finally {
    await close();
  }
});
