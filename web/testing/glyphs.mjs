// Whether the page's fonts draw a glyph: a character no font has is drawn as the fallback box,
// the same picture for every such character.

// Which of `items` ([{ text, font }], font as in CSS's font shorthand) draw as the missing-glyph box.
function drawnAsBox(page, items) {
  return page.evaluate((list) => {
    const canvas = document.createElement('canvas');
    canvas.width = 96;
    canvas.height = 64;
    const g = canvas.getContext('2d');
    const picture = (text, font) => {
      g.clearRect(0, 0, canvas.width, canvas.height);
      g.font = font;
      g.fillStyle = '#000';
      g.fillText(text, 8, 48);
      return canvas.toDataURL();
    };
    // U+10FFFD is a private code point that no font maps.
    return list.map(({ text, font }) => picture(text, font) === picture(String.fromCodePoint(0x10fffd), font));
  }, items);
}

/** The icons among `selector` whose ::before text draws as the missing-glyph box: [{ id, cls, text }]. */
export async function missingGlyphs(page, selector) {
  const icons = await page.$$eval(selector, (els) => els.flatMap((el) => {
    const style = getComputedStyle(el, '::before');
    const content = style.content;
    if (!content || content === 'none' || content === 'normal') return [];
    return [{ id: el.id || el.closest('[id]')?.id || '', cls: el.className, text: content.replace(/^"|"$/g, ''),
      font: `40px ${style.fontFamily}` }];
  }));
  const boxed = await drawnAsBox(page, icons);
  return icons.filter((_, i) => boxed[i]).map(({ id, cls, text }) => ({ id, cls, text }));
}

/**
 * Every symbol the page holds now, in texts and in ::before/::after content: the characters from
 * U+2100 on (the page's text is Latin; what lies past it are its symbols and icons). Also every icon element (class menu-icon or icon-…) that draws nothing at all.
 * Returns { symbols: [{ ch, family, weight, style, where }], blank: [{ where, cls }] }.
 */
export function pageSymbols(page) {
  return page.evaluate(() => {
    const isSymbol = (ch) => ch.codePointAt(0) >= 0x2100 && ch !== '\uFEFF' && ch !== '\uFFFD';
    const where = (el) => el.id || el.closest('[id]')?.id || el.tagName.toLowerCase();
    const symbols = [];
    const blank = [];
    const take = (text, style, el) => {
      for (const ch of text)
        if (isSymbol(ch)) symbols.push({ ch, family: style.fontFamily, weight: style.fontWeight, style: style.fontStyle, where: where(el) });
    };
    for (const el of document.body.querySelectorAll('*')) {
      if (['SCRIPT', 'STYLE', 'TEMPLATE', 'NOSCRIPT'].includes(el.tagName) || el.closest('[data-glyph-probe]')) continue;
      const own = getComputedStyle(el);
      for (const node of el.childNodes) if (node.nodeType === Node.TEXT_NODE) take(node.data, own, el);
      let drawn = el.textContent.trim() !== '' || !!el.querySelector('svg, img, canvas');
      for (const pseudo of ['::before', '::after']) {
        const style = getComputedStyle(el, pseudo);
        const content = style.content;
        if (!content || content === 'none' || content === 'normal' || !content.startsWith('"')) continue;
        const text = JSON.parse(content);
        if (text.trim() !== '') drawn = true;
        take(text, style, el);
      }
      const cls = typeof el.className === 'string' ? el.className : '';
      if (!drawn && /(^|\s)(menu-icon|icon-[\w-]+)(\s|$)/.test(cls)) blank.push({ where: where(el), cls });
    }
    return { symbols, blank };
  });
}

/**
 * Of `symbols` (from pageSymbols), those not drawn wholly by a font the page ships: each is set
 * in a probe of its own with the same font, and chromium names the fonts it drew it with.
 * Returns [{ ch, code, where, fonts }].
 */
export async function symbolsNotFromPageFonts(page, symbols) {
  const seen = new Map();
  for (const s of symbols) {
    const key = `${s.ch}|${s.family}|${s.weight}|${s.style}`;
    if (!seen.has(key)) seen.set(key, s);
  }
  const probes = [...seen.values()];
  await page.evaluate(async (list) => {
    const box = document.createElement('div');
    box.dataset.glyphProbe = '';
    box.style.cssText = 'position:fixed;left:0;top:0;opacity:0;pointer-events:none;font-size:20px';
    list.forEach((s, i) => {
      const span = document.createElement('span');
      span.id = `glyph-probe-${i}`;
      span.textContent = s.ch;
      span.style.fontFamily = s.family;
      span.style.fontWeight = s.weight;
      span.style.fontStyle = s.style;
      box.append(span);
    });
    document.body.append(box);
    void box.offsetWidth;
    await document.fonts.ready;
  }, probes);
  // A character no font has is drawn as the first font's empty box, which chromium counts as
  // drawn by that font: those are found by their picture.
  const boxes = await drawnAsBox(page, probes.map((s) => ({ text: s.ch, font: `${s.style} ${s.weight} 40px ${s.family}` })));
  const cdp = await page.context().newCDPSession(page);
  const out = [];
  try {
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
    for (let i = 0; i < probes.length; ++i) {
      const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: `#glyph-probe-${i}` });
      const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
      if (boxes[i] || fonts.length === 0 || fonts.some((f) => !f.isCustomFont)) {
        const s = probes[i];
        out.push({ ch: s.ch, code: `U+${s.ch.codePointAt(0).toString(16).toUpperCase()}`, where: s.where,
          fonts: boxes[i] ? ['none: the empty box'] : fonts.map((f) => `${f.familyName}${f.isCustomFont ? ' (page)' : ''}`) });
      }
    }
  } finally {
    await cdp.detach();
    await page.evaluate(() => document.querySelector('[data-glyph-probe]')?.remove());
  }
  return out;
}
