// Page side of the reset commands' question: the browser's own yes/no question. The text is shown
// as plain text; only a clear "yes" counts, so anything else keeps the design as it is.

function confirmQuestion(text) {
  return window.confirm(String(text)) === true;
}

export const confirmFunctions = { 'page.confirm': confirmQuestion };
