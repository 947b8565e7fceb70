// The starter page: shows the application's name, counts the heartbeat, asks before the window
// closes while its notes are not saved, adds a menu of its own to the menu bar and shows a call
// that the application refuses. In an ordinary browser the parts that need lumex stay idle.
export {};

function byId<T extends HTMLElement = HTMLElement>(id: string): T {
  const element = document.getElementById(id);
  if (!element) throw new Error(`the page has no #${id}`);
  return element as T;
}

const nameLine = byId('name');
const beatsLine = byId('beats');
const statusLine = byId('status');
const refusalLine = byId('refusal');
const savedMark = byId('saved');
const notes = byId<HTMLTextAreaElement>('notes');

// A failed call rejects with the command's error text, a string.
const describe = (error: unknown): string => (typeof error === 'string' ? error : String(error));

// The close guard: while the notes have unsaved changes, closing the window asks first.
let saved = true;
function markSaved(value: boolean): void {
  saved = value;
  savedMark.textContent = value ? 'saved' : 'not saved';
}
notes.addEventListener('input', () => markSaved(false));
window.addEventListener('beforeunload', (event) => {
  if (!saved) event.preventDefault();
});

async function start(lumex: Lumex.GlobalApi): Promise<void> {
  nameLine.textContent = await lumex.app.getName();

  let beats = 0;
  await lumex.event.listen('heartbeat', () => {
    beats += 1;
    beatsLine.textContent = String(beats);
  });

  // The default menu bar with a "Notes" menu after its own. A check item is already toggled
  // when its action runs, so the action reads the new state.
  const { Menu, Submenu, MenuItem, CheckMenuItem } = lumex.menu;
  const save = await MenuItem.new({
    text: '&Save Notes',
    accelerator: 'CmdOrCtrl+S',
    action: () => {
      markSaved(true);
      statusLine.textContent = 'Notes saved from the menu';
    },
  });
  const wrap: Lumex.CheckMenuItem = await CheckMenuItem.new({
    text: '&Wrap Lines',
    checked: true,
    action: async () => {
      notes.wrap = (await wrap.isChecked()) ? 'soft' : 'off';
    },
  });
  const bar = await Menu.default();
  await bar.append(await Submenu.new({ text: '&Notes', items: [save, wrap] }));
  await bar.setAsWindowMenu();
  statusLine.textContent = 'Menu "Notes" added';

  // This application does not let its page retitle the window: show the refusal.
  try {
    await lumex.window.getCurrentWindow().setTitle('Renamed');
    refusalLine.textContent = 'none: the title changed';
  } catch (error) {
    refusalLine.textContent = describe(error);
  }
}

const lumex = window.__LUMEX__;
if (window.isLumex === true && lumex) {
  start(lumex).catch((error: unknown) => {
    statusLine.textContent = `Could not start: ${describe(error)}`;
  });
} else {
  nameLine.textContent = document.title;
  statusLine.textContent = 'Not inside lumex: no heartbeat, menu or refusal here';
}
