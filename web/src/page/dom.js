// What several page modules decide alike: which elements take typed text (and so keep their own
// undo and editing keys), and the one mouse drag that follows the pointer across the page.

// Inputs that take no typed text.
const UNTYPED = new Set(['button', 'checkbox', 'radio', 'range', 'submit', 'reset', 'file', 'color', 'image', 'hidden']);

/** A field the user types into: a text area, editable content or a text-like input. A drop-down is none. */
export function isTextField(el) {
  if (!(el instanceof HTMLElement)) return false;
  if (el.isContentEditable || el.tagName === 'TEXTAREA') return true;
  return el.tagName === 'INPUT' && !UNTYPED.has(el.type);
}

let drag = null;

function endDrag() {
  if (!drag) return;
  const { move, up, ended } = drag;
  document.removeEventListener('mousemove', move, true);
  document.removeEventListener('mouseup', up, true);
  document.body.removeAttribute('data-interaction');
  drag = null;
  if (ended) ended();
}

/**
 * Follows the mouse until a button is released: move(e) for every move and for the release, then
 * ended(). One drag at a time: a new one ends the one before.
 */
export function followDrag(move, ended) {
  endDrag();
  const onMove = (e) => {
    e.preventDefault();
    move(e);
  };
  const up = (e) => {
    onMove(e);
    endDrag();
  };
  drag = { move: onMove, up, ended };
  document.body.setAttribute('data-interaction', 'drag');
  document.addEventListener('mousemove', onMove, true);
  document.addEventListener('mouseup', up, true);
}
