// Page side of the texture graph editor: the drag of the divider between the window and the
// editor in its split layout. The editor lies at the right edge; the share it takes is reported to
// the editor through its reference, at most one report in flight, the newest position winning.

import { MIN_SPLIT, MAX_SPLIT } from '../rules.js';
import { followDrag } from '../page/dom.js';

/** The editor's share of the window, in percent, with the divider at clientX. */
export function splitPercent(clientX, windowWidth) {
  if (!Number.isFinite(clientX) || !Number.isFinite(windowWidth) || windowWidth <= 0) return null;
  const pct = ((windowWidth - clientX) / windowWidth) * 100;
  return Math.min(MAX_SPLIT, Math.max(MIN_SPLIT, Math.round(pct * 10) / 10));
}

/** Follows the divider until a button is released, calling method of ref with the new share. */
function startSplitResize(ref, method) {
  if (!ref || typeof ref.invokeMethodAsync !== 'function' || typeof method !== 'string') throw new TypeError('Not a receiver.');
  let latest = null;
  let sending = false;
  let last = null;
  const flush = () => {
    if (sending || latest === null) return;
    const pct = latest;
    latest = null;
    if (pct === last) return;
    last = pct;
    sending = true;
    ref.invokeMethodAsync(method, pct).catch(() => {}).finally(() => {
      sending = false;
      flush();
    });
  };
  followDrag((e) => {
    const pct = splitPercent(e.clientX, window.innerWidth);
    if (pct !== null) latest = pct;
    flush();
  });
}

export const graphEditorFunctions = {
  'page.startSplitResize': startSplitResize,
};
