// Holds what the program sends the page, as a loaded machine delays it: the page keeps showing, and
// sending events from, the tree it has, until the test lets the held messages through in order.

/** Routes the page's connection through a gate; call before the page loads. */
export async function gateProgramMessages(page) {
  let holding = false;
  let toPage = null;
  const held = [];
  await page.routeWebSocket(/\/ws\?/, (ws) => {
    const server = ws.connectToServer();
    toPage = ws;
    server.onMessage((m) => {
      if (holding) held.push(m);
      else ws.send(m);
    });
  });
  return {
    hold() { holding = true; },
    held: () => held.length,
    release() {
      holding = false;
      for (const m of held.splice(0)) toPage.send(m);
    },
  };
}

/** Resolves once fn() is true, checking every 50 ms (for state on the test's side of the gate). */
export async function until(fn, what, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  while (!fn()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
