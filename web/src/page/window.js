// Page side of the window chrome: the side panel's resize drag and the program-wide shortcut keys.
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

export function installWindowKeys() {
  document.addEventListener('keydown', onKeyDown);
}

export const windowFunctions = {
  'page.startSidebarResize': startSidebarResize,
  'page.attachShortcutKeys': attachShortcutKeys,
  'page.detachShortcutKeys': detachShortcutKeys,
};
