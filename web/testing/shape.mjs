// Helpers of the shape tab's browser tests: committing a field and picking from a drop-down as the
// page's events do, and the viewport's change.
import { viewChangedFrom } from './window.mjs';

// Waits until the viewport shows something other than `prev` (a new mesh has been drawn).
export const changedFrom = viewChangedFrom;

export async function setValue(page, selector, value) {
  await page.$eval(selector, (el, v) => {
    el.value = v;
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }, value);
}

export async function pick(page, dropdownId, row) {
  await page.dispatchEvent(`#${dropdownId}`, 'mousedown', { button: 0 });
  await page.dispatchEvent(`[data-testid="${dropdownId}-opt-${row}"]`, 'mousedown', { button: 0 });
}
