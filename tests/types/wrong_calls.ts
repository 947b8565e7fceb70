// Wrong calls a page author might write: each line marked "expect-error" must be rejected by the
// compiler against types/lumex.d.ts, and no other line.
/// <reference path="../../types/lumex.d.ts" />

async function wrongCalls(): Promise<void> {
  window.__LUMEX__.app.getName(); // expect-error: the global is absent in an ordinary browser
  const api = window.__LUMEX__;
  if (!api) return;
  await api.app.getNme(); // expect-error: no such function
  await api.event.listen('heartbeat'); // expect-error: the handler is missing
  await api.path.join(['a', 'b']); // expect-error: join takes texts, not a list
  const title: number = await api.window.getCurrentWindow().title(); // expect-error: title is text
  await api.opener.revealItemInDir(42); // expect-error: a path or a list of paths
  new api.image.Image(3); // expect-error: images come from Image.new/fromBytes/fromPath
  api.core.Channel = class {}; // expect-error: namespaces are read-only
  await api.event.emitTo({ kind: 'Window' }, 'e'); // expect-error: a Window target needs a label
  await api.menu.PredefinedMenuItem.new({ item: 'Seperator' }); // expect-error: misspelt item
  await api.menu.Menu.new({ items: [{ item: 'Seperator' }] }); // expect-error: misspelt item
  await api.menu.MenuItem.new({ id: 'open' }); // expect-error: an item needs its label (text)
  await api.event.listen('heartbeat', (e) => e.payload.width); // expect-error: the payload is "ping"
  await api.event.listen('native://resize', (e) => e.payload.x); // expect-error: a size, not a position
  const [rid, id]: [string, string] = await api.core.invoke('plugin:menu|new', {}); // expect-error: rid is a number
  console.log(title, rid, id);
}

void wrongCalls();
