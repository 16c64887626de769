// Whether the page's fonts draw a glyph: a character no font has is drawn as the fallback box,
// the same picture for every such character.

/** The icons among `selector` whose ::before text draws as the missing-glyph box: [{ id, cls, text }]. */
export function missingGlyphs(page, selector) {
  return page.$$eval(selector, (els) => {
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
    const out = [];
    for (const el of els) {
      const style = getComputedStyle(el, '::before');
      const content = style.content;
      if (!content || content === 'none' || content === 'normal') continue;
      const text = content.replace(/^"|"$/g, '');
      const font = `40px ${style.fontFamily}`;
      // U+10FFFD is a private code point that no font maps.
      if (picture(text, font) === picture(String.fromCodePoint(0x10fffd), font))
        out.push({ id: el.id || el.closest('[id]')?.id || '', cls: el.className, text });
    }
    return out;
  });
}
