// Page side of the shape editors' canvas bridge: element bounds, pointer capture, the
// interaction state shared with pottery mode, and the undo keys of the registered editors.
import { isTextField } from './dom.js';

const editors = [];  // { key, ref, undo, redo }, newest last

function byId(id) {
  return typeof id === 'string' ? document.getElementById(id) : null;
}

// The element itself (an element reference) or its id.
function getElementRect(target) {
  const el = target instanceof Element ? target : byId(target);
  if (!el) return null;
  const r = el.getBoundingClientRect();
  return [r.left, r.top, r.width, r.height];
}

function capturePointer(id, pointerId) {
  const el = byId(id);
  if (!el || typeof el.setPointerCapture !== 'function') return;
  try {
    el.setPointerCapture(pointerId);
  } catch {
    // The pointer is already up: there is nothing left to capture.
  }
}

function releasePointer(id, pointerId) {
  const el = byId(id);
  if (!el || typeof el.releasePointerCapture !== 'function') return;
  try {
    if (el.hasPointerCapture(pointerId)) el.releasePointerCapture(pointerId);
  } catch {
    // Already released.
  }
}

function setInteractionState(state) {
  document.body.dataset.interaction = state === 'drag' ? 'drag' : 'idle';
}

function registerEditor(ref, undo, redo, key) {
  if (!ref || typeof ref.invokeMethodAsync !== 'function') return;
  const at = editors.findIndex((e) => e.key === key);
  if (at >= 0) editors.splice(at, 1);
  editors.push({ key: String(key), ref, undo: String(undo), redo: String(redo) });
}

// Only the editor of that key goes: a late unregister of a disposed editor keeps its successor.
function unregisterEditor(key) {
  const at = editors.findIndex((e) => e.key === String(key));
  if (at >= 0) editors.splice(at, 1);
}

// The editor the keys are for: the one holding the focus, else the newest one still shown.
function targetEditor() {
  const live = editors.filter((e) => document.getElementById(e.key));
  const focused = document.activeElement;
  for (let i = live.length - 1; i >= 0; i--) {
    const canvas = document.getElementById(live[i].key);
    const root = canvas.parentElement && canvas.closest('[data-testid$="-editor"]');
    if (focused && root && root.contains(focused)) return live[i];
  }
  return live.length ? live[live.length - 1] : null;
}

function onKeyDown(e) {
  if (!(e.ctrlKey || e.metaKey) || e.altKey || e.isComposing) return;
  if (isTextField(e.target)) return;  // the field's own undo
  const key = e.key.toLowerCase();
  let method = null;
  const editor = targetEditor();
  if (!editor) return;
  if (key === 'z') method = e.shiftKey ? editor.redo : editor.undo;
  else if (key === 'y' && !e.shiftKey) method = editor.redo;
  if (!method) return;
  e.preventDefault();
  editor.ref.invokeMethodAsync(method).catch(() => {});
}

export function installEditorKeys() {
  document.addEventListener('keydown', onKeyDown);
}

export const editorFunctions = {
  'page.getElementRect': getElementRect,
  'page.capturePointer': capturePointer,
  'page.releasePointer': releasePointer,
  'page.setInteractionState': setInteractionState,
  'page.registerEditor': registerEditor,
  'page.unregisterEditor': unregisterEditor,
};
