// Page side of copying text for the program (the rendering settings as JSON): the clipboard API,
// or the older copy command where the API is missing. A refusal fails the call, so the program
// can offer the text another way.

async function copyText(text) {
  if (typeof text !== 'string') throw new TypeError('page.copyText: the text must be a string');
  if (navigator.clipboard && window.isSecureContext) {
    await navigator.clipboard.writeText(text);
    return;
  }
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.opacity = '0';
  document.body.appendChild(area);
  try {
    area.select();
    if (!document.execCommand('copy')) throw new Error('the browser refused to copy');
  } finally {
    area.remove();
  }
}

export const clipboardFunctions = { 'page.copyText': copyText };
