// Page side of the application shell: help chapters and the links between them, and the
// interface text scale.

const CHAPTER_PATH = /^help\/[a-z0-9-]{1,64}\.html$/;
let helpClick = null;

/** The text of a help chapter document among the page's assets (only help/<slug>.html). */
async function loadHelpChapter(path) {
  if (typeof path !== 'string' || !CHAPTER_PATH.test(path)) throw new TypeError(`Not a help chapter: ${path}`);
  const response = await fetch(path, { cache: 'no-cache' });
  if (!response.ok) throw new Error(`The help document ${path} could not be loaded (${response.status}).`);
  return response.text();
}

/** Follows links between chapters (a[data-help-chapter] inside scope) through the viewer's reference. */
function attachHelpLinks(ref, scope) {
  detachHelpLinks();
  helpClick = (e) => {
    const link = e.target instanceof Element ? e.target.closest('a[data-help-chapter]') : null;
    if (!link || !link.closest(typeof scope === 'string' ? scope : '#help-content')) return;
    e.preventDefault();
    ref.invokeMethodAsync('NavigateToChapter', link.getAttribute('data-help-chapter')).catch((err) => console.error(err));
  };
  document.addEventListener('click', helpClick, true);
}

function detachHelpLinks() {
  if (helpClick) document.removeEventListener('click', helpClick, true);
  helpClick = null;
}

const SCALE = /^(\d{1,2}(\.\d{1,3})?)rem$/;

/** Scales every interface text: the root font size, as "1.15rem". */
function setUiTextScale(text) {
  const m = typeof text === 'string' ? SCALE.exec(text) : null;
  if (!m) throw new TypeError(`Not a text scale: ${text}`);
  document.documentElement.style.fontSize = `${Number(m[1]) * 100}%`;
}

export const shellFunctions = {
  'page.loadHelpChapter': loadHelpChapter,
  'page.attachHelpLinks': attachHelpLinks,
  'page.detachHelpLinks': detachHelpLinks,
  'page.setUiTextScale': setUiTextScale,
};
