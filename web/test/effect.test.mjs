// The surface-effect tab in the real window: the last two tessellations each change the vessel's
// pixels, and the section's reset asks first (declined: nothing changes; accepted: the effect goes).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openEffectTab, eachEffectChangesTheSurface, lastMesh, refreshed, settle } from '../testing/effects.mjs';

test('pinwheel and curl cushion change the surface; the reset asks first', async () => {
  const { page, close } = await openEffectTab();
  try {
    const settled = await eachEffectChangesTheSurface(page, ['Pinwheel', 'Curl cushion']);

    const questions = [];
    const answer = (accept) => page.once('dialog', async (d) => {
      questions.push(d.message());
      if (accept) await d.accept(); else await d.dismiss();
    });
    answer(false);
    const before = await lastMesh(page);
    await page.click('#effect-reset');
    for (const until = Date.now() + 60000; questions.length === 0 && Date.now() < until;) await page.waitForTimeout(100);
    const kept = await settle(page);
    assert.equal(questions.length, 1);
    assert.match(questions[0], /surface effect/);
    assert.equal(await lastMesh(page), before, 'no refresh after a "no"');
    assert.ok(kept.equals(settled), 'the view stays');
    assert.match(await page.textContent('#effect-type'), /Curl cushion/);

    answer(true);
    await refreshed(page, () => page.click('#effect-reset'));
    const plain = await page.locator('#viewport').screenshot();
    assert.equal(questions.length, 2);
    assert.ok(!plain.equals(settled), 'the effect is gone from the view');
    assert.match(await page.textContent('#effect-type'), /None/);
    await page.waitForFunction(() => document.querySelector('#status-text')?.textContent.includes('reset'));
  } finally {
    await close();
  }
});
