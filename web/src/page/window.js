// Page side of the window chrome: the side panel's resize drag, the program-wide shortcut keys and
// the menu bar's one row.
import { followDrag, isTextField } from './dom.js';

const MIN_SIDE = 220;
const MAX_SIDE_SHARE = 0.6;

/** Starts the side panel's width drag; the drag follows the mouse until a button is released. */
function startSidebarResize() {
  const root = document.getElementById('window-root');
  const panel = document.getElementById('side-panel');
  if (!root || !panel) throw new Error('The side panel is not shown.');
  const left = panel.getBoundingClientRect().left;
  followDrag((e) => {
    const max = Math.max(MIN_SIDE, window.innerWidth * MAX_SIDE_SHARE);
    const width = Math.min(max, Math.max(MIN_SIDE, e.clientX - left));
    root.style.setProperty('--side-width', `${Math.round(width)}px`);
  }, () => {
    // The viewer follows a changed layout through the window's resize event.
    window.dispatchEvent(new Event('resize'));
  });
}

let shortcuts = null;

/** The shortcut name of a key press, or null: Ctrl (or Cmd) with N, O, S, Shift+S, Q; Escape. */
export function shortcutName(e) {
  if (e.isComposing) return null;
  if (e.key === 'Escape') return e.ctrlKey || e.metaKey || e.altKey ? null : 'escape';
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  const key = e.key.toLowerCase();
  if (key === 's') return e.shiftKey ? 'saveAs' : 'save';
  if (e.shiftKey) return null;
  return { n: 'new', o: 'open', q: 'quit' }[key] || null;
}

function onKeyDown(e) {
  if (!shortcuts) return;
  const name = shortcutName(e);
  if (!name) return;
  if (name === 'escape') {
    // Only while a menu or the view picker is open; dialogs and lists handle their own Escape.
    if (!document.querySelector('.menu-dropdown, .view-picker-panel')) return;
  } else if (name !== 'save' && name !== 'saveAs' && isTextField(e.target)) {
    return;
  }
  e.preventDefault();
  shortcuts.ref.invokeMethodAsync(shortcuts.method, name).catch(() => {});
}

/** Sends the program's shortcut keys to method of ref (one receiver; a new one replaces it). */
function attachShortcutKeys(ref, method) {
  if (!ref || typeof ref.invokeMethodAsync !== 'function' || typeof method !== 'string') throw new TypeError('Not a receiver.');
  shortcuts = { ref, method };
}

function detachShortcutKeys() {
  shortcuts = null;
}

// The menu bar keeps one row: when its entries do not fit, the document is marked compact, then
// narrow, and the bar's style draws it smaller (see the style sheet).
const BAR_STEPS = ['compact', 'narrow'];
let watchedBar = null;
let watched = [];
const barSizes = new ResizeObserver(() => fitMenuBar());

function fitMenuBar() {
  const root = document.documentElement;
  delete root.dataset.menuBar;
  if (!watchedBar) return;
  for (const step of BAR_STEPS) {
    if (watchedBar.scrollWidth <= watchedBar.clientWidth) return;
    root.dataset.menuBar = step;
  }
}

// The bar and its groups: the bar's width follows the window and the graph editor's share, the
// groups' widths the text size and the language.
function watchMenuBar() {
  const bar = document.getElementById('menu-bar');
  const now = bar ? [bar, ...bar.children] : [];
  if (now.length === watched.length && now.every((el, i) => el === watched[i])) return;
  barSizes.disconnect();
  watchedBar = bar;
  watched = now;
  for (const el of now) barSizes.observe(el);
  fitMenuBar();
}

export function installWindowChrome() {
  document.addEventListener('keydown', onKeyDown);
  new MutationObserver(watchMenuBar).observe(document.getElementById('app') || document.body, { childList: true, subtree: true });
  watchMenuBar();
}

export const windowFunctions = {
  'page.startSidebarResize': startSidebarResize,
  'page.attachShortcutKeys': attachShortcutKeys,
  'page.detachShortcutKeys': detachShortcutKeys,
};
