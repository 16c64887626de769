// The page's side of the runtime: the connection to the program, DOM patching of component
// renders, delegated events, the registry of page functions and object/element references.
import morphdom from 'morphdom';
import { FrameAssembler } from './attachments.js';
import { isTextField } from './page/dom.js';

const registry = new Map();
const objectRefs = new Map();
const pendingInvokes = new Map();
const pendingInput = new WeakMap();
// Text fields the user has typed into and not committed (by change) since: what they show is the
// user's until then, whatever the program renders meanwhile.
const typed = new WeakSet();
// For such a field, the value the program rendered while the user typed: shown once the user leaves
// the field without committing (a commit answers for itself).
const heldBack = new WeakMap();
let socket = null;
let nextInvoke = 1;
let eventSeq = 0;
let ackedSeq = 0;
let attempts = 0;
let stopped = false;

const EVENTS = ['click', 'dblclick', 'mousedown', 'mousemove', 'mouseup', 'contextmenu', 'wheel',
  'pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'lostpointercapture', 'keydown', 'input', 'change'];
const POINTER = new Set(['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'lostpointercapture']);

/** Registers a page function that the program calls by name. */
export function register(name, fn) {
  if (typeof fn !== 'function') throw new TypeError(`${name} is not a function`);
  registry.set(name, fn);
}

/** Registers every function of an object: { 'page.confirm': fn, ... }. */
export function registerAll(table) {
  for (const [name, fn] of Object.entries(table)) register(name, fn);
}

export function base64ToBytes(text) {
  const bin = atob(text);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

export function bytesToBase64(bytes) {
  let s = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) s += String.fromCharCode.apply(null, bytes.subarray(i, i + chunk));
  return btoa(s);
}

/** An object of the program that the page may call back (only the methods it allows). */
class ObjectReference {
  constructor(token) { this.token = token; }
  invokeMethodAsync(method, ...args) {
    const id = nextInvoke++;
    return new Promise((resolve, reject) => {
      pendingInvokes.set(id, { resolve, reject });
      if (!send({ t: 'invoke', id, ref: this.token, m: method, a: args })) {
        pendingInvokes.delete(id);
        reject(new Error('Kelmora is not connected.'));
      }
    });
  }
}

function send(msg) {
  if (!socket || socket.readyState !== WebSocket.OPEN) return false;
  socket.send(JSON.stringify(msg));
  return true;
}

function status(text) {
  const el = document.getElementById('kel-status');
  if (!el) return;
  el.textContent = text || '';
  el.hidden = !text;
}

// Arguments from the program: object and element references, and arrays sent as binary frames,
// come as small marker objects.
function revive(value, parts) {
  if (Array.isArray(value)) {
    for (let i = 0; i < value.length; i++) value[i] = revive(value[i], parts);
    return value;
  }
  if (value && typeof value === 'object') {
    const keys = Object.keys(value);
    if (keys.length === 1 && keys[0] === '__kelBin') {
      const part = parts && Number.isInteger(value.__kelBin) ? parts[value.__kelBin] : undefined;
      if (!part) throw new Error(`An argument names binary data (${JSON.stringify(value.__kelBin)}) that was not sent.`);
      return part;
    }
    if (keys.length === 1 && keys[0] === '__kelObj') {
      let ref = objectRefs.get(value.__kelObj);
      if (!ref) { ref = new ObjectReference(value.__kelObj); objectRefs.set(value.__kelObj, ref); }
      return ref;
    }
    if (keys.length === 1 && keys[0] === '__kelEl') {
      return document.querySelector(`[data-kr="${CSS.escape(String(value.__kelEl))}"]`);
    }
    for (const k of keys) value[k] = revive(value[k], parts);
  }
  return value;
}

function errorOf(e) {
  return { type: (e && e.name) || 'Error', message: String(e && e.message !== undefined ? e.message : e) };
}

function runCall(msg, parts) {
  let result;
  try {
    const fn = registry.get(msg.f);
    if (!fn) throw new Error(`Could not find '${msg.f}' ('${msg.f}' was undefined).`);
    result = Promise.resolve(fn(...revive(msg.a || [], parts)));
  } catch (e) {
    result = Promise.reject(e);
  }
  if (!msg.id) {
    result.catch((e) => console.error(`${msg.f} failed`, e));
    return;
  }
  result.then((v) => {
    try {
      send({ t: 'ret', id: msg.id, ok: true, v: v === undefined ? null : v });
    } catch (e) {
      send({ t: 'ret', id: msg.id, ok: false, e: { type: 'TypeError', message: `The result of ${msg.f} cannot be sent: ${e.message}` } });
    }
  }, (e) => send({ t: 'ret', id: msg.id, ok: false, e: errorOf(e) }));
}

// ---- rendering

function nodeKey(node) {
  if (node.nodeType !== 1) return undefined;
  const kc = node.getAttribute('data-kc');
  if (kc) return 'kc' + kc;
  return node.id || undefined;
}

const template = document.createElement('template');
function parseHost(id, html, svg) {
  if (svg) {
    template.innerHTML = `<svg><g data-kc="${id}">${html}</g></svg>`;
    return template.content.firstChild.firstChild;
  }
  template.innerHTML = `<kel-c data-kc="${id}">${html}</kel-c>`;
  return template.content.firstChild;
}

function isFormField(el) {
  return el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT';
}

// The value a render gives a field: an input's value attribute, a text area's text.
function renderedValue(to) {
  return to.tagName === 'TEXTAREA' ? to.value : (to.getAttribute('value') ?? '');
}

// Keeps a focused field's value: the user is typing into it, or its last event has not reached the
// program yet.
function keepsUserValue(from) {
  if (from !== document.activeElement || !isFormField(from)) return false;
  return typed.has(from) || (pendingInput.get(from) || 0) > ackedSeq;
}

function patch(host, id, html, svg) {
  const next = parseHost(id, html, svg);
  morphdom(host, next, {
    childrenOnly: true,
    getNodeKey: nodeKey,
    onBeforeElUpdated(from, to) {
      // Child components keep their content: it is patched with their own render.
      if (from.hasAttribute('data-kc')) return from.getAttribute('data-kc') !== to.getAttribute('data-kc');
      // Canvases and page-owned elements keep what the page's scripts did to them.
      if (from.tagName === 'CANVAS' || from.hasAttribute('data-kel-preserve')) return false;
      if (keepsUserValue(from)) {
        // The user is typing ahead of the program: keep the field as it is.
        if (typed.has(from)) {
          const value = renderedValue(to);
          if (value !== from.value) heldBack.set(from, value);
          else heldBack.delete(from);
        }
        to.value = from.value;
        if (from.type === 'checkbox' || from.type === 'radio') to.checked = from.checked;
      }
      return true;
    },
  });
}

// Browsers honour autofocus only once per page: an element that arrives with it (a dialog's field
// or button) takes the focus here, once.
const autofocused = new WeakSet();
function focusNewAutofocus() {
  let target = null;
  for (const el of document.querySelectorAll('[autofocus]')) {
    if (autofocused.has(el)) continue;
    autofocused.add(el);
    target = el;
  }
  if (target && typeof target.focus === 'function') target.focus();
}

// Timing of the last batch, read by the page benchmarks; calls that came with frames, by function.
const stats = { lastPatchMs: 0, batches: 0, framesReceived: 0, lastFramesMs: 0, lastBytes: 0, lastTextBytes: 0, framedCalls: {} };

function applyBatch(msg) {
  const t0 = performance.now();
  ackedSeq = Math.max(ackedSeq, msg.ack || 0);
  if (msg.full) {
    const app = document.getElementById('app');
    let root = app.firstElementChild;
    if (!root || root.getAttribute('data-kc') !== String(msg.root)) {
      app.textContent = '';
      root = document.createElement('kel-c');
      root.setAttribute('data-kc', String(msg.root));
      app.appendChild(root);
    }
  }
  for (const [id, html, svg] of msg.c) {
    const host = document.querySelector(`[data-kc="${id}"]`);
    if (host) patch(host, id, html, svg);
  }
  focusNewAutofocus();
  stats.lastPatchMs = performance.now() - t0;
  stats.batches++;
  send({ t: 'ack', b: msg.b });
}

// ---- events

function isDisabled(el) {
  return el.disabled === true || (el.closest && el.closest('fieldset:disabled') !== null && isFormField(el));
}

function mouseArgs(e) {
  return {
    type: e.type, clientX: e.clientX, clientY: e.clientY, offsetX: e.offsetX, offsetY: e.offsetY,
    pageX: e.pageX, pageY: e.pageY, screenX: e.screenX, screenY: e.screenY,
    movementX: e.movementX || 0, movementY: e.movementY || 0, button: e.button, buttons: e.buttons,
    detail: e.detail, ctrlKey: e.ctrlKey, shiftKey: e.shiftKey, altKey: e.altKey, metaKey: e.metaKey,
  };
}

function argsFor(type, e, el) {
  if (type === 'input' || type === 'change') {
    const field = isFormField(el) ? el : e.target;
    let value = null;
    if (field && (field.type === 'checkbox' || field.type === 'radio')) value = !!field.checked;
    else if (field && typeof field.value === 'string') value = field.value;
    return { type, value };
  }
  if (type === 'keydown') {
    return { type, key: e.key, code: e.code, location: e.location, repeat: e.repeat,
      ctrlKey: e.ctrlKey, shiftKey: e.shiftKey, altKey: e.altKey, metaKey: e.metaKey,
      isComposing: !!e.isComposing || e.keyCode === 229 };
  }
  const a = mouseArgs(e);
  if (type === 'wheel') Object.assign(a, { deltaX: e.deltaX, deltaY: e.deltaY, deltaZ: e.deltaZ, deltaMode: e.deltaMode });
  if (POINTER.has(type)) {
    Object.assign(a, { pointerId: e.pointerId, width: e.width, height: e.height, pressure: e.pressure,
      tiltX: e.tiltX, tiltY: e.tiltY, pointerType: e.pointerType, isPrimary: e.isPrimary });
  }
  return a;
}

// sent: the event went to the program. A change that did not leaves the field to be settled when
// the user leaves it.
function trackTyping(type, target, sent) {
  if (!isTextField(target)) return;
  if (type === 'input') typed.add(target);
  else if (type === 'change' && sent) {
    typed.delete(target);
    heldBack.delete(target);
  }
}

// Leaving a field without committing it shows what the program rendered meanwhile.
function onFocusOut(e) {
  const el = e.target;
  // The window itself losing the focus leaves the field focused: nothing is left then.
  if (!el || el.nodeType !== 1 || !typed.has(el) || document.activeElement === el) return;
  typed.delete(el);
  if (heldBack.has(el)) {
    el.value = heldBack.get(el);
    heldBack.delete(el);
  }
}

function onDomEvent(type, e) {
  const attr = 'data-ke-' + type;
  let sent = false;
  let el = e.target && e.target.nodeType === 1 ? e.target : e.target && e.target.parentElement;
  for (; el && el.nodeType === 1; el = el.parentElement) {
    if (el.hasAttribute(attr + '-pd')) e.preventDefault();
    const handler = el.getAttribute(attr);
    if (handler && !isDisabled(el)) {
      const seq = ++eventSeq;
      if ((type === 'input' || type === 'change') && isFormField(el)) pendingInput.set(el, seq);
      send({ t: 'ev', s: seq, h: handler, n: type, a: argsFor(type, e, el) });
      sent = true;
    }
    if (el.hasAttribute(attr + '-sp')) break;
  }
  trackTyping(type, e.target, sent);
}

// ---- connection

// Calls whose large arrays follow as binary frames wait here for them.
const frames = new FrameAssembler(
  (msg, parts) => {
    stats.lastFramesMs = performance.now() - stats.lastReceived;
    stats.lastBytes = parts.reduce((n, p) => n + p.byteLength, stats.lastTextBytes);
    stats.framesReceived += parts.length;
    stats.framedCalls[msg.f] = (stats.framedCalls[msg.f] || 0) + 1;
    runCall(msg, parts);
  },
  (msg, reason) => {
    send({ t: 'log', m: `${msg.f}: ${reason}` });
    if (msg.id) send({ t: 'ret', id: msg.id, ok: false, e: { type: 'Error', message: `${msg.f}: ${reason}` } });
  },
  (reason) => send({ t: 'log', m: `dropped ${reason}` }),
);

function onMessage(event) {
  const t0 = performance.now();
  if (typeof event.data !== 'string') {
    frames.binary(event.data);
    return;
  }
  const msg = JSON.parse(event.data);
  stats.lastReceived = t0;
  stats.lastTextBytes = event.data.length;
  stats.lastParseMs = performance.now() - t0;
  if (frames.text(msg)) return;
  switch (msg.t) {
    case 'render': applyBatch(msg); break;
    case 'call': runCall(msg, null); break;
    case 'ret': {
      const p = pendingInvokes.get(msg.id);
      if (!p) break;
      pendingInvokes.delete(msg.id);
      if (msg.ok) p.resolve(msg.v);
      else p.reject(Object.assign(new Error(msg.e && msg.e.message), { name: (msg.e && msg.e.type) || 'Error' }));
      break;
    }
    default: break;
  }
}

// Why the page could not connect: 'key' (wrong address), 'busy' (another page), 'stopped' or ''.
async function whyNotConnected(token) {
  try {
    const res = await fetch(`/status?t=${encodeURIComponent(token)}`, { cache: 'no-store' });
    if (res.status === 403) return 'key';
    return (await res.text()) === 'busy' ? 'busy' : '';
  } catch {
    return 'stopped';
  }
}

const MESSAGES = {
  noKey: 'This page was opened without its key. Open the address that Kelmora printed when it started (it ends in ?t=…).',
  key: 'This address does not belong to the running Kelmora. Open the address that Kelmora printed when it started.',
  busy: 'Kelmora is open in another tab or window. Close it there to use it here; this page connects as soon as it is free.',
  stopped: 'Kelmora has stopped. Start it again; this page connects as soon as it runs.',
  lost: 'Kelmora is not connected. Trying again…',
};

function connect() {
  const token = new URLSearchParams(location.search).get('t') || '';
  if (!token) {
    status(MESSAGES.noKey);
    return;
  }
  const ws = new WebSocket(`ws://${location.host}/ws?t=${encodeURIComponent(token)}`);
  ws.binaryType = 'arraybuffer';
  socket = ws;
  let opened = false;
  ws.onopen = () => {
    opened = true;
    attempts = 0;
    status('');
    send({ t: 'ready' });
  };
  ws.onmessage = (event) => {
    try {
      onMessage(event);
    } catch (e) {
      console.error(e);
      send({ t: 'log', m: `page error: ${e && e.message}` });
    }
  };
  ws.onclose = async () => {
    if (socket !== ws) return;
    socket = null;
    frames.reset();
    for (const p of pendingInvokes.values()) p.reject(new Error('Kelmora is not connected.'));
    pendingInvokes.clear();
    if (stopped) return;
    const why = opened ? 'lost' : (await whyNotConnected(token)) || 'lost';
    if (stopped) return;
    status(MESSAGES[why]);
    if (why === 'key') return;
    // Keep trying for as long as the page is open: the program may start, or the other page close.
    attempts += 1;
    setTimeout(connect, Math.min(250 * attempts, 3000));
  };
}

export function start() {
  if (window.kelmoraFunctions) registerAll(window.kelmoraFunctions);
  for (const type of EVENTS) document.addEventListener(type, (e) => onDomEvent(type, e), { passive: false });
  document.addEventListener('focusout', onFocusOut);
  window.addEventListener('error', (e) => send({ t: 'log', m: `page error: ${e.message}` }));
  window.addEventListener('beforeunload', () => { stopped = true; if (socket) socket.close(); });
  window.kelmora = { register, registerAll, base64ToBytes, bytesToBase64, stats, functions: () => [...registry.keys()] };
  connect();
}
