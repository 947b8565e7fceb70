// A typed page that uses every namespace of the global API object; it must compile against
// types/lumex.d.ts.
/// <reference path="../../types/lumex.d.ts" />

async function everyNamespace(): Promise<void> {
  // The globals are absent in an ordinary browser.
  const bridge = window.__LUMEX_INTERNALS__;
  const lumex = window.__LUMEX__;
  if (!bridge || !lumex || window.isLumex !== true) return;
  const label: string = bridge.metadata.currentWindow.label;
  const raw: string = await bridge.invoke<string>('greet', { name: 'World' });
  // Keys with a fixed answer are typed without naming the type.
  const [menuRid, menuId] = await bridge.invoke('plugin:menu|new', { kind: 'Menu' });
  const entries: Lumex.MenuItemAnswer[] = await bridge.invoke('plugin:menu|items', { rid: menuRid, kind: 'Menu' });
  const bytes: ArrayBuffer = await bridge.invoke('plugin:image|rgba', { rid: 1 });
  const home: string = await lumex.core.invoke('plugin:path|resolve_directory', { directory: 21 });
  // print answers a promise that always rejects (nothing in an ordinary browser).
  const printed: string | undefined = await window.print()?.catch((error: unknown) => String(error));

  const { app, core, dpi, event, image, menu, mocks, path, tray, webview, webviewWindow, opener,
    shell } = lumex;
  const win = lumex.window;

  const name: string = await app.getName();
  const bundle: Lumex.BundleTypeName = await app.getBundleType();
  if (bundle === app.BundleType.Deb) await app.show();
  await app.setTheme('dark');
  const listener: Lumex.PluginListener = await app.onBackButtonPress(({ canGoBack }) => canGoBack);
  await listener.unregister();

  const greeting = await core.invoke<string>('greet', { name }, { headers: { 'X-A': '1' } });
  const channel = new core.Channel<number>((n) => n.toFixed());
  await core.invoke('some_command', { onEvent: channel });
  const id: number = core.transformCallback(() => {}, true);
  const hosted: boolean = core.isHosted();
  const url: string = core.convertFileSrc('/tmp/a b');
  await core.checkPermissions('app');
  const key: string = core.SERIALIZE_TO_IPC_FN;

  const size = new dpi.LogicalSize(400, 300).toPhysical(2);
  const position = new dpi.Position(new dpi.PhysicalPosition({ x: 1, y: 2 }));
  const logical: Lumex.LogicalPosition = position.toLogical(2);

  const stop: Lumex.Unlisten = await event.listen('heartbeat', (e) => e.payload.toUpperCase());
  await stop();
  await event.listen<{ n: number }>('my-event', (e) => e.payload.n.toFixed());
  await event.once('native://resize', (e) => e.payload.width * e.payload.height, { target: 'main' });
  await event.listen('native://drag-drop', (e) => e.payload.paths.concat(String(e.payload.position.x)));
  await event.emit('my-event', { any: 'json' });
  await event.emitTo({ kind: 'Window', label: 'main' }, event.NativeEvent.WINDOW_MOVED, null);

  const picture = await image.Image.new(new Uint8Array(4), 1, 1);
  const canvas = document.createElement('canvas').getContext('2d');
  if (canvas) await image.Image.new(canvas.getImageData(0, 0, 1, 1).data, 1, 1);
  const pixels: Uint8Array = await picture.rgba();
  const { width } = await picture.size();
  await picture.close();

  const item = await menu.MenuItem.new({ text: 'Open', action: (itemId) => itemId.length });
  const check = await menu.CheckMenuItem.new({ text: 'Check', checked: true });
  const submenu = await menu.Submenu.new({ text: 'File', items: [item, { text: 'Inline' }] });
  const bar = await menu.Menu.new({ items: [submenu, check] });
  await bar.append(await menu.PredefinedMenuItem.new({ item: 'Separator' }));
  await bar.append([{ item: 'Copy' }, { item: { About: null } }, { text: 'Sub', items: [{ item: 'Quit' }] }]);
  await bar.popup(new dpi.LogicalPosition(10, 10), win.getCurrentWindow());
  const items: Lumex.AnyMenuItem[] = await bar.items();
  await (await menu.IconMenuItem.new({ text: 'Icon', nativeIcon: menu.NativeIcon.Folder })).setIcon(picture);
  await bar.setAsWindowMenu('main');

  const data: string = await path.appDataDir();
  const joined: string = await path.join(data, 'a', 'b');
  const separator: string = path.sep() + path.delimiter();
  await path.basename('/a/b.txt', '.txt');
  const absolute: boolean = await path.isAbsolute(joined);

  const icon = await tray.TrayIcon.new({ tooltip: 'lumex', menu: bar });
  await icon.setVisible(false);

  const current = win.getCurrentWindow();
  const inner: Lumex.PhysicalSize = await current.innerSize();
  await current.setSize(new dpi.LogicalSize(800, 600));
  await current.onCloseRequested((request) => request.preventDefault());
  await current.onDragDropEvent((e) => (e.payload.type === 'drop' ? e.payload.paths : []));
  await current.onFocusChanged(({ payload: focused }) => !focused);
  const other = new win.Window('other', { title: 'Other' });
  const stopError: Lumex.Unlisten = await other.once('native://error', (e) => e.payload.length);
  await stopError();
  await current.listen('native://move', (e) => e.payload.x + e.payload.y);
  const monitor = await win.currentMonitor();
  if (monitor) monitor.workArea.size.toLogical(monitor.scaleFactor);
  await current.requestUserAttention(win.UserAttentionType.Critical);

  const view = webview.getCurrentWebview();
  const where: Lumex.PhysicalPosition = await view.position();
  const views: Lumex.Webview[] = await webview.getAllWebviews();
  const both = webviewWindow.getCurrentWebviewWindow();
  await both.setTitle('both');
  await both.setZoom(1.5);

  try {
    mocks.mockIPC((cmd, args) => ({ cmd, args }));
  } catch (error) {
    console.log(error instanceof TypeError);
  }

  await opener.openUrl('https://example.invalid/');
  await opener.revealItemInDir(['/tmp/a', '/tmp/b']);

  await shell.open('https://example.invalid/');
  const command = shell.Command.create('ls', ['-l'], { cwd: '/' });
  command.on('close', ({ code }) => code);
  command.stdout.on('data', (line) => line.trim());
  const child: Lumex.Child = await command.spawn();
  await child.write('input');
  const output: Lumex.ChildProcess = await command.execute();
  const emitter = new shell.EventEmitter<{ ping: (n: number) => void }>();
  const heard: boolean = emitter.prependOnceListener('ping', (n) => n).emit('ping', 1);

  console.log(label, raw, menuId, entries, bytes, home, printed, greeting, id, hosted, url, key, size, logical, pixels, width, items,
    separator, absolute, inner, where, views, output, heard);
}

void everyNamespace();
