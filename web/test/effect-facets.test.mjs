// The surface-effect tab in the real window: facets and the hexagon lattice each change the vessel's pixels.
import { test } from 'node:test';
import { openEffectTab, eachEffectChangesTheSurface } from '../testing/effects.mjs';

test('facets and the hexagon lattice change the surface', async () => {
  const { page, close } = await openEffectTab();
  try {
    await eachEffectChangesTheSurface(page, ['Facets', 'Hexagon lattice']);
  } finally {
    await close();
  }
});
