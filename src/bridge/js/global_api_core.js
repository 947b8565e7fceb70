// The global API object: promise-based namespaces over the bridge object's public members
// (invoke, transformCallback, unregisterCallback, convertFileSrc, metadata, plugins). Every
// function ends in one `invoke` with a fixed command key; none handles errors of its own, so a
// refused or failed command rejects with the command's error value unchanged.
(() => {
  'use strict';
  const bridgeName = __LUMEX_NAME_BRIDGE_GLOBAL__;
  const apiName = __LUMEX_NAME_API_GLOBAL__;
  const bridge = window[bridgeName];
  if (!bridge || Object.prototype.hasOwnProperty.call(window, apiName)) return;

  const SERIALIZE_TO_IPC_FN = __LUMEX_NAME_TO_IPC_KEY__;
  const CHANNEL_PREFIX = __LUMEX_NAME_CHANNEL_PREFIX__;
  const LOCAL_CREATED = 'native://created';
  const LOCAL_ERROR = 'native://error';

  const invoke = (cmd, args = {}, options) => bridge.invoke(cmd, args, options);
  // "setTitle" -> "set_title"
  const snake = (name) => name.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`);
  const freeze = Object.freeze;

  // ---- core ----

  // Receives a channel's indexed messages and hands them to `onmessage` in index order. A
  // message whose fetch failed arrives as `{ index, lost: true }` and is skipped, so the ones
  // after it are not held back.
  class Channel {
    #onmessage;
    #nextIndex = 0;
    #pending = new Map();
    #endIndex = null;

    constructor(onmessage) {
      this.#onmessage = onmessage || (() => {});
      this.id = bridge.transformCallback((value) => this.#receive(value));
    }

    set onmessage(handler) {
      this.#onmessage = handler;
    }
    get onmessage() {
      return this.#onmessage;
    }

    #receive(value) {
      if (value === null || typeof value !== 'object' || !Number.isInteger(value.index)) return;
      const index = value.index;
      if ('end' in value) {
        if (index === this.#nextIndex) this.#finish();
        else this.#endIndex = index;
        return;
      }
      if (index < this.#nextIndex || this.#pending.has(index)) return;
      this.#pending.set(index, value);
      while (this.#pending.has(this.#nextIndex)) {
        const next = this.#pending.get(this.#nextIndex);
        this.#pending.delete(this.#nextIndex);
        this.#nextIndex += 1;
        if (!next.lost) this.#onmessage(next.message);
      }
      if (this.#nextIndex === this.#endIndex) this.#finish();
    }

    #finish() {
      bridge.unregisterCallback(this.id);
      this.#pending.clear();
    }

    [SERIALIZE_TO_IPC_FN]() {
      return CHANNEL_PREFIX + this.id;
    }
    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]();
    }
  }

  // A native object held for the page, named by its resource id.
  class Resource {
    #rid;
    constructor(rid) {
      this.#rid = rid;
    }
    get rid() {
      return this.#rid;
    }
    async close() {
      return invoke('plugin:resources|close', { rid: this.rid });
    }
  }

  class PluginListener {
    constructor(plugin, event, channelId) {
      this.plugin = plugin;
      this.event = event;
      this.channelId = channelId;
    }
    async unregister() {
      return invoke(`plugin:${this.plugin}|remove_listener`,
        { event: this.event, channelId: this.channelId });
    }
  }

  async function addPluginListener(plugin, event, handler) {
    const channel = new Channel(handler);
    await invoke(`plugin:${plugin}|register_listener`, { event, handler: channel });
    return new PluginListener(plugin, event, channel.id);
  }

  const core = freeze({
    invoke,
    transformCallback: (callback, once) => bridge.transformCallback(callback, once),
    convertFileSrc: (path, protocol) => bridge.convertFileSrc(path, protocol),
    isHosted: () => window[__LUMEX_NAME_MARKER_GLOBAL__] === true,
    Channel,
    Resource,
    PluginListener,
    addPluginListener,
    checkPermissions: (plugin) => invoke(`plugin:${plugin}|check_permissions`),
    requestPermissions: (plugin) => invoke(`plugin:${plugin}|request_permissions`),
    SERIALIZE_TO_IPC_FN,
  });

  // ---- event ----

  const NativeEvent = freeze({
    WINDOW_RESIZED: __LUMEX_NAME_EVENT_RESIZED__,
    WINDOW_MOVED: __LUMEX_NAME_EVENT_MOVED__,
    WINDOW_CLOSE_REQUESTED: __LUMEX_NAME_EVENT_CLOSE_REQUESTED__,
    WINDOW_DESTROYED: __LUMEX_NAME_EVENT_DESTROYED__,
    WINDOW_FOCUS: __LUMEX_NAME_EVENT_FOCUS__,
    WINDOW_BLUR: __LUMEX_NAME_EVENT_BLUR__,
    WINDOW_SCALE_FACTOR_CHANGED: __LUMEX_NAME_EVENT_SCALE_CHANGE__,
    WINDOW_THEME_CHANGED: __LUMEX_NAME_EVENT_THEME_CHANGED__,
    WINDOW_CREATED: __LUMEX_NAME_EVENT_WINDOW_CREATED__,
    WEBVIEW_CREATED: __LUMEX_NAME_EVENT_WEBVIEW_CREATED__,
    DRAG_ENTER: __LUMEX_NAME_EVENT_DRAG_ENTER__,
    DRAG_OVER: __LUMEX_NAME_EVENT_DRAG_OVER__,
    DRAG_DROP: __LUMEX_NAME_EVENT_DRAG_DROP__,
    DRAG_LEAVE: __LUMEX_NAME_EVENT_DRAG_LEAVE__,
  });

  const toTarget = (target) =>
    typeof target === 'string' ? { kind: 'AnyLabel', label: target } : target;

  async function unlisten(event, eventId) {
    window[__LUMEX_NAME_EVENT_INTERNALS_GLOBAL__].unregisterListener(event, eventId);
    await invoke('plugin:event|unlisten', { event, eventId });
  }

  async function listen(event, handler, options) {
    const given = options && options.target;
    const target = typeof given === 'string' || (given && typeof given === 'object')
      ? toTarget(given) : { kind: 'Any' };
    const handlerId = bridge.transformCallback(handler);
    let eventId;
    try {
      eventId = await invoke('plugin:event|listen', { event, target, handler: handlerId });
    } catch (error) {
      bridge.unregisterCallback(handlerId);
      throw error;
    }
    return () => unlisten(event, eventId);
  }

  function once(event, handler, options) {
    return listen(event, (eventData) => {
      void unlisten(event, eventData.id).catch(() => {});
      handler(eventData);
    }, options);
  }

  async function emit(event, payload) {
    await invoke('plugin:event|emit', { event, payload });
  }

  async function emitTo(target, event, payload) {
    await invoke('plugin:event|emit_to', { target: toTarget(target), event, payload });
  }

  const eventApi = freeze({ listen, once, emit, emitTo, NativeEvent });

  // ---- dpi ----

  // A logical or physical pair; the bridge form is the plain pair.
  function pair(type, first, second) {
    return class {
      constructor(...args) {
        this.type = type;
        const given = args.length === 1 ? (args[0][type] || args[0]) : null;
        this[first] = given ? given[first] : args[0];
        this[second] = given ? given[second] : args[1];
      }
      [SERIALIZE_TO_IPC_FN]() {
        return { [first]: this[first], [second]: this[second] };
      }
      toJSON() {
        return this[SERIALIZE_TO_IPC_FN]();
      }
    };
  }

  class LogicalSize extends pair('Logical', 'width', 'height') {
    toLogical() {
      return this;
    }
    toPhysical(scaleFactor) {
      return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor);
    }
  }
  class PhysicalSize extends pair('Physical', 'width', 'height') {
    toLogical(scaleFactor) {
      return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
    }
    toPhysical() {
      return this;
    }
  }
  class LogicalPosition extends pair('Logical', 'x', 'y') {
    toLogical() {
      return this;
    }
    toPhysical(scaleFactor) {
      return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor);
    }
  }
  class PhysicalPosition extends pair('Physical', 'x', 'y') {
    toLogical(scaleFactor) {
      return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
    }
    toPhysical() {
      return this;
    }
  }

  // Wraps a logical or physical value; the bridge form is `{ Logical: pair }` or
  // `{ Physical: pair }`.
  function wrapper(member) {
    return class {
      constructor(value) {
        this[member] = value;
      }
      toLogical(scaleFactor) {
        return this[member].toLogical(scaleFactor);
      }
      toPhysical(scaleFactor) {
        return this[member].toPhysical(scaleFactor);
      }
      [SERIALIZE_TO_IPC_FN]() {
        const value = this[member];
        return { [value.type]: value[SERIALIZE_TO_IPC_FN]() };
      }
      toJSON() {
        return this[SERIALIZE_TO_IPC_FN]();
      }
    };
  }
  class Size extends wrapper('size') {}
  class Position extends wrapper('position') {}

  // A size or position argument in its wrapped bridge form; anything else goes as it is.
  const wrapSize = (value) => value instanceof LogicalSize || value instanceof PhysicalSize
    ? new Size(value) : value;
  const wrapPosition = (value) =>
    value instanceof LogicalPosition || value instanceof PhysicalPosition
      ? new Position(value) : value;

  const dpi = freeze({ LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition, Size, Position });

  // ---- image ----

  class Image extends Resource {
    static async new(rgba, width, height) {
      return new Image(await invoke('plugin:image|new', { rgba: transformImage(rgba), width, height }));
    }
    static async fromBytes(bytes) {
      return new Image(await invoke('plugin:image|from_bytes', { bytes: transformImage(bytes) }));
    }
    static async fromPath(path) {
      return new Image(await invoke('plugin:image|from_path', { path }));
    }
    async rgba() {
      return new Uint8Array(await invoke('plugin:image|rgba', { rid: this.rid }));
    }
    async size() {
      return invoke('plugin:image|size', { rid: this.rid });
    }
  }

  // The bridge form of an image argument: an Image's resource id; a path, bytes or null as given.
  function transformImage(image) {
    if (image instanceof Image) return image.rid;
    return image === undefined ? null : image;
  }

  const imageApi = freeze({ Image, transformImage });

  // ---- menu ----

  // A menu or menu item; `kind` travels with every item command.
  class MenuItemBase extends Resource {
    #id;
    #kind;
    constructor(rid, id, kind) {
      super(rid);
      this.#id = id;
      this.#kind = kind;
    }
    get id() {
      return this.#id;
    }
    get kind() {
      return this.#kind;
    }
    call(command, args = {}) {
      return invoke(`plugin:menu|${command}`, { rid: this.rid, kind: this.kind, ...args });
    }
  }

  // The bridge form of an item given to a menu: a created item as [rid, kind], an option
  // object with its nested items, icon and action converted.
  function itemArg(item) {
    if (item instanceof MenuItemBase) return [item.rid, item.kind];
    return itemOptions(item);
  }
  function itemOptions(options) {
    if (!options || typeof options !== 'object') return options;
    const out = { ...options };
    if (Array.isArray(options.items)) out.items = options.items.map(itemArg);
    if ('icon' in options) out.icon = transformImage(options.icon);
    if (typeof options.action === 'function') out.handler = new Channel(options.action);
    delete out.action;
    return out;
  }

  async function newItem(kind, options) {
    const handler = new Channel(options && options.action);
    const [rid, id] = await invoke('plugin:menu|new', { kind, options: itemOptions(options), handler });
    return [rid, id];
  }

  const textMethods = {
    text() {
      return this.call('text');
    },
    setText(text) {
      return this.call('set_text', { text });
    },
  };
  const enabledMethods = {
    isEnabled() {
      return this.call('is_enabled');
    },
    setEnabled(enabled) {
      return this.call('set_enabled', { enabled });
    },
  };
  const itemMethods = {
    ...textMethods,
    ...enabledMethods,
    setAccelerator(accelerator) {
      return this.call('set_accelerator', { accelerator: accelerator === undefined ? null : accelerator });
    },
  };
  const iconMethods = {
    setIcon(icon) {
      return this.call('set_icon', { icon: transformImage(icon) });
    },
  };
  const containerMethods = {
    append(items) {
      return this.call('append', { items: [].concat(items).map(itemArg) });
    },
    prepend(items) {
      return this.call('prepend', { items: [].concat(items).map(itemArg) });
    },
    insert(items, position) {
      return this.call('insert', { items: [].concat(items).map(itemArg), position });
    },
    remove(item) {
      return this.call('remove', { item: [item.rid, item.kind] });
    },
    async removeAt(position) {
      return itemFromKind(await this.call('remove_at', { position }));
    },
    async items() {
      return (await this.call('items')).map(itemFromKind);
    },
    async get(id) {
      return itemFromKind(await this.call('get', { id }));
    },
    popup(at, window) {
      return this.call('popup', {
        window: window instanceof Window ? window.label : (window === undefined ? null : window),
        at: at === undefined ? null : wrapPosition(at),
      });
    },
  };

  class MenuItem extends MenuItemBase {
    static async new(options) {
      return new MenuItem(...await newItem('MenuItem', options));
    }
    constructor(rid, id) {
      super(rid, id, 'MenuItem');
    }
  }
  class CheckMenuItem extends MenuItemBase {
    static async new(options) {
      return new CheckMenuItem(...await newItem('Check', options));
    }
    constructor(rid, id) {
      super(rid, id, 'Check');
    }
    isChecked() {
      return invoke('plugin:menu|is_checked', { rid: this.rid });
    }
    setChecked(checked) {
      return invoke('plugin:menu|set_checked', { rid: this.rid, checked });
    }
  }
  class IconMenuItem extends MenuItemBase {
    static async new(options) {
      return new IconMenuItem(...await newItem('Icon', options));
    }
    constructor(rid, id) {
      super(rid, id, 'Icon');
    }
  }
  class PredefinedMenuItem extends MenuItemBase {
    static async new(options) {
      return new PredefinedMenuItem(...await newItem('Predefined', options));
    }
    constructor(rid, id) {
      super(rid, id, 'Predefined');
    }
  }
  class Submenu extends MenuItemBase {
    static async new(options) {
      return new Submenu(...await newItem('Submenu', options));
    }
    constructor(rid, id) {
      super(rid, id, 'Submenu');
    }
    setAsWindowsMenuForNSApp() {
      return invoke('plugin:menu|set_as_windows_menu_for_nsapp', { rid: this.rid });
    }
    setAsHelpMenuForNSApp() {
      return invoke('plugin:menu|set_as_help_menu_for_nsapp', { rid: this.rid });
    }
  }
  class Menu extends MenuItemBase {
    static async new(options) {
      return new Menu(...await newItem('Menu', options));
    }
    static async default() {
      return new Menu(...await invoke('plugin:menu|create_default'));
    }
    constructor(rid, id) {
      super(rid, id, 'Menu');
    }
    async setAsAppMenu() {
      const replaced = await invoke('plugin:menu|set_as_app_menu', { rid: this.rid });
      return replaced ? new Menu(replaced[0], replaced[1]) : null;
    }
    async setAsWindowMenu(window) {
      const label = window instanceof Window ? window.label : (window === undefined ? null : window);
      const replaced = await invoke('plugin:menu|set_as_window_menu', { rid: this.rid, window: label });
      return replaced ? new Menu(replaced[0], replaced[1]) : null;
    }
  }
  Object.assign(MenuItem.prototype, itemMethods);
  Object.assign(CheckMenuItem.prototype, itemMethods);
  Object.assign(IconMenuItem.prototype, itemMethods, iconMethods);
  Object.assign(PredefinedMenuItem.prototype, textMethods);
  Object.assign(Submenu.prototype, textMethods, enabledMethods, iconMethods, containerMethods);
  Object.assign(Menu.prototype, containerMethods);

  const itemClasses = { Menu, MenuItem, Predefined: PredefinedMenuItem, Submenu, Check: CheckMenuItem,
    Icon: IconMenuItem };

  // A menu item answer [rid, id, kind] as its page class; null stays null.
  function itemFromKind(answer) {
    if (!answer) return null;
    const [rid, id, kind] = answer;
    const ItemClass = itemClasses[kind];
    return ItemClass ? new ItemClass(rid, id) : new MenuItemBase(rid, id, kind);
  }

  const NativeIcon = freeze(Object.fromEntries([
    'Add', 'Advanced', 'Bluetooth', 'Bookmarks', 'Caution', 'ColorPanel', 'ColumnView', 'Computer',
    'EnterFullScreen', 'Everyone', 'ExitFullScreen', 'FlowView', 'Folder', 'FolderBurnable',
    'FolderSmart', 'FollowLinkFreestanding', 'FontPanel', 'GoLeft', 'GoRight', 'Home', 'IconView',
    'Info', 'InvalidDataFreestanding', 'LeftFacingTriangle', 'ListView', 'LockLocked',
    'LockUnlocked', 'MenuMixedState', 'MenuOnState', 'MultipleDocuments', 'Network', 'Path',
    'PreferencesGeneral', 'QuickLook', 'RefreshFreestanding', 'Refresh', 'Remove',
    'RevealFreestanding', 'RightFacingTriangle', 'Share', 'Slideshow', 'SmartBadge',
    'StatusAvailable', 'StatusNone', 'StatusPartiallyAvailable', 'StatusUnavailable',
    'StopProgressFreestanding', 'StopProgress', 'TrashEmpty', 'TrashFull', 'User', 'UserAccounts',
    'UserGroup', 'UserGuest',
  ].map((name) => [name, name])));

  const menuApi = freeze({
    Menu, Submenu, MenuItem, CheckMenuItem, IconMenuItem, PredefinedMenuItem, NativeIcon, itemFromKind,
  });

  // ---- app ----

  const appApi = freeze({
    getName: () => invoke('plugin:app|name'),
    getVersion: () => invoke('plugin:app|version'),
    getShellVersion: () => invoke('plugin:app|shell_version'),
    getIdentifier: () => invoke('plugin:app|identifier'),
    getBundleType: () => invoke('plugin:app|bundle_type'),
    BundleType: freeze({ Deb: 'deb', Rpm: 'rpm', AppImage: 'appimage', Msi: 'msi', Nsis: 'nsis',
      App: 'app', Dmg: 'dmg' }),
    show: () => invoke('plugin:app|app_show'),
    hide: () => invoke('plugin:app|app_hide'),
    setTheme: (theme) => invoke('plugin:app|set_app_theme', { theme: theme === undefined ? null : theme }),
    setDockVisibility: (visible) => invoke('plugin:app|set_dock_visibility', { visible }),
    defaultWindowIcon: async () => new Image(await invoke('plugin:app|default_window_icon')),
    fetchDataStoreIdentifiers: () => invoke('plugin:app|fetch_data_store_identifiers'),
    removeDataStore: (uuid) => invoke('plugin:app|remove_data_store', { uuid }),
    onBackButtonPress: (handler) => addPluginListener('app', 'back-button', handler),
  });

  // ---- path ----

  const BaseDirectory = freeze({
    Audio: 1, Cache: 2, Config: 3, Data: 4, LocalData: 5, Document: 6, Download: 7, Picture: 8,
    Public: 9, Video: 10, Resource: 11, Temp: 12, AppConfig: 13, AppData: 14, AppLocalData: 15,
    AppCache: 16, AppLog: 17, Desktop: 18, Executable: 19, Font: 20, Home: 21, Runtime: 22,
    Template: 23,
  });
  const directoryFunctions = Object.fromEntries(Object.entries(BaseDirectory).map(
    ([name, directory]) => [`${name[0].toLowerCase()}${name.slice(1)}Dir`,
      () => invoke('plugin:path|resolve_directory', { directory })]));

  const pathApi = freeze({
    ...directoryFunctions,
    BaseDirectory,
    resolveResource: (path) =>
      invoke('plugin:path|resolve_directory', { directory: BaseDirectory.Resource, path }),
    join: (...paths) => invoke('plugin:path|join', { paths }),
    normalize: (path) => invoke('plugin:path|normalize', { path }),
    resolve: (...paths) => invoke('plugin:path|resolve', { paths }),
    dirname: (path) => invoke('plugin:path|dirname', { path }),
    basename: (path, ext) => invoke('plugin:path|basename', { path, ext }),
    extname: (path) => invoke('plugin:path|extname', { path }),
    isAbsolute: (path) => invoke('plugin:path|is_absolute', { path }),
    // Read when called: a page without the path constants gets its own type error.
    sep: () => window[bridgeName].plugins.path.sep,
    delimiter: () => window[bridgeName].plugins.path.delimiter,
  });

  // ---- tray ----

  class TrayIcon extends Resource {
    constructor(rid, id) {
      super(rid);
      this.id = id;
    }
    static async new(options = {}) {
      const handler = new Channel(options.action);
      const converted = { ...options, icon: transformImage(options.icon) };
      delete converted.action;
      if (options.menu) converted.menu = [options.menu.rid, options.menu.kind];
      const [rid, id] = await invoke('plugin:tray|new', { options: converted, handler });
      return new TrayIcon(rid, id);
    }
    static async getById(id) {
      const rid = await invoke('plugin:tray|get_by_id', { id });
      return rid === null ? null : new TrayIcon(rid, id);
    }
    static removeById(id) {
      return invoke('plugin:tray|remove_by_id', { id });
    }
    setIcon(icon) {
      return invoke('plugin:tray|set_icon', { rid: this.rid, icon: transformImage(icon) });
    }
    setMenu(menu) {
      return invoke('plugin:tray|set_menu', { rid: this.rid, menu: menu ? [menu.rid, menu.kind] : null });
    }
  }
  // Setters that send their one argument under its own name.
  for (const [name, member] of [['setTooltip', 'tooltip'], ['setTitle', 'title'],
    ['setVisible', 'visible'], ['setTempDirPath', 'path'], ['setIconAsTemplate', 'asTemplate'],
    ['setShowMenuOnLeftClick', 'onLeft']]) {
    TrayIcon.prototype[name] = function (value) {
      return invoke(`plugin:tray|${snake(name)}`, { rid: this.rid, [member]: value });
    };
  }

  const trayApi = freeze({ TrayIcon });

  // ---- window, webview, webviewWindow ----

  // The page-local events of Window, Webview and WebviewWindow objects: kept in the object's own
  // list, never sent to the native side.
  const localListeners = new WeakMap();
  const isLocal = (event) => event === LOCAL_CREATED || event === LOCAL_ERROR;

  function listenLocal(owner, event, handler, once) {
    if (!localListeners.has(owner)) localListeners.set(owner, new Map());
    const lists = localListeners.get(owner);
    if (!lists.has(event)) lists.set(event, []);
    const list = lists.get(event);
    const entry = (eventData) => {
      if (once) remove();
      handler(eventData);
    };
    const remove = () => {
      const at = list.indexOf(entry);
      if (at !== -1) list.splice(at, 1);
    };
    list.push(entry);
    // Resolves like the unlisten of a native event, so every listen gives the same kind of
    // function.
    return async () => remove();
  }

  function emitLocal(owner, event, payload) {
    const list = localListeners.get(owner)?.get(event);
    if (!list) return;
    for (const entry of [...list]) entry({ event, id: -1, payload });
  }

  // Creates the native object unless told to skip it; reports the outcome as a page-local event.
  function create(owner, cmd, args) {
    invoke(cmd, args).then(() => emitLocal(owner, LOCAL_CREATED),
      (error) => emitLocal(owner, LOCAL_ERROR, error));
  }

  // listen/once/emit/emitTo of an object whose events target `kind` with its label.
  function targetedEvents(kind) {
    return {
      async listen(event, handler) {
        if (isLocal(event)) return listenLocal(this, event, handler, false);
        return listen(event, handler, { target: { kind, label: this.label } });
      },
      async once(event, handler) {
        if (isLocal(event)) return listenLocal(this, event, handler, true);
        return once(event, handler, { target: { kind, label: this.label } });
      },
      async emit(event, payload) {
        if (isLocal(event)) return emitLocal(this, event, payload);
        return emit(event, payload);
      },
      async emitTo(target, event, payload) {
        if (isLocal(event)) return emitLocal(this, event, payload);
        return emitTo(target, event, payload);
      },
      // The four drag events as one stream of { type, paths, position }. They are sent to the
      // window's web-view-window listeners, so that is the target heard here.
      async onDragDropEvent(handler) {
        const target = { target: { kind: 'WebviewWindow', label: this.label } };
        const stops = await Promise.all([
          ['enter', NativeEvent.DRAG_ENTER], ['over', NativeEvent.DRAG_OVER],
          ['drop', NativeEvent.DRAG_DROP], ['leave', NativeEvent.DRAG_LEAVE],
        ].map(([type, name]) => listen(name, (event) => {
          const payload = event.payload || {};
          const converted = { type };
          if (payload.paths) converted.paths = payload.paths;
          if (payload.position) converted.position = new PhysicalPosition(payload.position);
          handler({ ...event, payload: converted });
        }, target)));
        return () => Promise.all(stops.map((stop) => stop())).then(() => {});
      },
    };
  }

  class CloseRequestedEvent {
    #prevented = false;
    constructor(event) {
      this.event = event.event;
      this.id = event.id;
    }
    preventDefault() {
      this.#prevented = true;
    }
    isPreventDefault() {
      return this.#prevented;
    }
  }

  const toMonitor = (monitor) => monitor && {
    name: monitor.name,
    scaleFactor: monitor.scaleFactor,
    position: new PhysicalPosition(monitor.position),
    size: new PhysicalSize(monitor.size),
    workArea: {
      position: new PhysicalPosition(monitor.workArea.position),
      size: new PhysicalSize(monitor.workArea.size),
    },
  };

  const labelOf = (window) => (window && typeof window === 'object' ? window.label : window);

  class Window {
    constructor(label, options = {}) {
      this.label = label;
      if (!options.skip) create(this, 'plugin:window|create', { options: { ...options, label } });
    }
    static getCurrent() {
      return getCurrentWindow();
    }
    static getAll() {
      return getAllWindows();
    }
    static async getByLabel(label) {
      return (await getAllWindows()).find((window) => window.label === label) || null;
    }
    async innerPosition() {
      return new PhysicalPosition(await invoke('plugin:window|inner_position', { label: this.label }));
    }
    async outerPosition() {
      return new PhysicalPosition(await invoke('plugin:window|outer_position', { label: this.label }));
    }
    async innerSize() {
      return new PhysicalSize(await invoke('plugin:window|inner_size', { label: this.label }));
    }
    async outerSize() {
      return new PhysicalSize(await invoke('plugin:window|outer_size', { label: this.label }));
    }
    async onCloseRequested(handler) {
      return this.listen(NativeEvent.WINDOW_CLOSE_REQUESTED, async (event) => {
        const request = new CloseRequestedEvent(event);
        await handler(request);
        if (!request.isPreventDefault()) await this.destroy();
      });
    }
    async onResized(handler) {
      return this.listen(NativeEvent.WINDOW_RESIZED,
        (event) => handler({ ...event, payload: new PhysicalSize(event.payload) }));
    }
    async onMoved(handler) {
      return this.listen(NativeEvent.WINDOW_MOVED,
        (event) => handler({ ...event, payload: new PhysicalPosition(event.payload) }));
    }
    async onFocusChanged(handler) {
      const focus = await this.listen(NativeEvent.WINDOW_FOCUS,
        (event) => handler({ ...event, payload: true }));
      const blur = await this.listen(NativeEvent.WINDOW_BLUR,
        (event) => handler({ ...event, payload: false }));
      return () => Promise.all([focus(), blur()]).then(() => {});
    }
    async onScaleChanged(handler) {
      return this.listen(NativeEvent.WINDOW_SCALE_FACTOR_CHANGED, (event) => handler({
        ...event,
        payload: { scaleFactor: event.payload.scaleFactor, size: new PhysicalSize(event.payload.size) },
      }));
    }
    async onThemeChanged(handler) {
      return this.listen(NativeEvent.WINDOW_THEME_CHANGED, handler);
    }
  }
  Object.assign(Window.prototype, targetedEvents('Window'));

  // Window commands that send only the label, and those that send one argument under its
  // parameter name (converted where it is a size, a position or an image).
  const plainWindowCommands = [
    'scaleFactor', 'isFullscreen', 'isMinimized', 'isMaximized', 'isFocused', 'isDecorated',
    'isResizable', 'isMaximizable', 'isMinimizable', 'isClosable', 'isVisible', 'isEnabled',
    'isAlwaysOnTop', 'title', 'theme', 'center', 'maximize', 'unmaximize', 'toggleMaximize',
    'minimize', 'unminimize', 'show', 'hide', 'close', 'destroy', 'clearEffects', 'setFocus',
    'startDragging',
  ];
  const oneArgumentWindowCommands = [
    ['requestUserAttention', 'requestType'], ['setResizable', 'resizable'],
    ['setEnabled', 'enabled'], ['setMaximizable', 'maximizable'],
    ['setMinimizable', 'minimizable'], ['setClosable', 'closable'], ['setTitle', 'title'],
    ['setDecorations', 'decorations'], ['setShadow', 'enable'], ['setEffects', 'effects'],
    ['setAlwaysOnTop', 'alwaysOnTop'], ['setAlwaysOnBottom', 'alwaysOnBottom'],
    ['setContentProtected', 'protected'], ['setSize', 'size', wrapSize],
    ['setMinSize', 'size', wrapSize], ['setMaxSize', 'size', wrapSize],
    ['setSizeConstraints', 'constraints'], ['setPosition', 'position', wrapPosition],
    ['setFullscreen', 'fullscreen'], ['setIcon', 'icon', transformImage],
    ['setSkipTaskbar', 'skip'], ['setCursorGrab', 'grab'], ['setCursorVisible', 'visible'],
    ['setCursorIcon', 'icon'], ['setBackgroundColor', 'color'],
    ['setCursorPosition', 'position', wrapPosition], ['setIgnoreCursorEvents', 'ignore'],
    ['startResizeDragging', 'direction'], ['setBadgeCount', 'count'],
    ['setBadgeLabel', 'badgeLabel'], ['setOverlayIcon', 'icon', transformImage],
    ['setProgressBar', 'state'], ['setVisibleOnAllWorkspaces', 'visible'],
    ['setTitleBarStyle', 'style'], ['setTheme', 'theme'],
  ];
  for (const name of plainWindowCommands) {
    Window.prototype[name] = function () {
      return invoke(`plugin:window|${snake(name)}`, { label: this.label });
    };
  }
  for (const [name, member, convert = (value) => value] of oneArgumentWindowCommands) {
    Window.prototype[name] = function (value) {
      return invoke(`plugin:window|${snake(name)}`,
        { label: this.label, [member]: convert(value === undefined ? null : value) });
    };
  }

  function getCurrentWindow() {
    return new Window(bridge.metadata.currentWindow.label, { skip: true });
  }
  async function getAllWindows() {
    return (await invoke('plugin:window|get_all_windows')).map((label) => new Window(label, { skip: true }));
  }

  const UserAttentionType = freeze({ Critical: 1, Informational: 2 });
  const ProgressBarStatus = freeze({ None: 'none', Normal: 'normal', Indeterminate: 'indeterminate',
    Paused: 'paused', Error: 'error' });
  const EffectState = freeze({ FollowsWindowActiveState: 'followsWindowActiveState', Active: 'active',
    Inactive: 'inactive' });
  const Effect = freeze(Object.fromEntries([
    'appearanceBased', 'light', 'dark', 'mediumLight', 'ultraDark', 'titlebar', 'selection', 'menu',
    'popover', 'sidebar', 'headerView', 'sheet', 'windowBackground', 'hudWindow', 'fullScreenUI',
    'tooltip', 'contentBackground', 'underWindowBackground', 'underPageBackground', 'mica', 'blur',
    'acrylic', 'tabbed', 'tabbedDark', 'tabbedLight',
  ].map((name) => [name[0].toUpperCase() + name.slice(1), name])));

  const windowApi = freeze({
    Window,
    getCurrentWindow,
    getAllWindows,
    currentMonitor: async () => toMonitor(await invoke('plugin:window|current_monitor')),
    primaryMonitor: async () => toMonitor(await invoke('plugin:window|primary_monitor')),
    monitorFromPoint: async (x, y) => toMonitor(await invoke('plugin:window|monitor_from_point', { x, y })),
    availableMonitors: async () => (await invoke('plugin:window|available_monitors')).map(toMonitor),
    cursorPosition: async () => new PhysicalPosition(await invoke('plugin:window|cursor_position')),
    CloseRequestedEvent,
    UserAttentionType,
    ProgressBarStatus,
    EffectState,
    Effect,
  });

  class Webview {
    constructor(window, label, options = {}) {
      this.window = window;
      this.label = label;
      if (!options.skip) {
        create(this, 'plugin:webview|create_webview',
          { windowLabel: window.label, options: { ...options, label } });
      }
    }
    static getCurrent() {
      return getCurrentWebview();
    }
    static getAll() {
      return getAllWebviews();
    }
    static async getByLabel(label) {
      return (await getAllWebviews()).find((webview) => webview.label === label) || null;
    }
    async position() {
      return new PhysicalPosition(await invoke('plugin:webview|webview_position', { label: this.label }));
    }
    async size() {
      return new PhysicalSize(await invoke('plugin:webview|webview_size', { label: this.label }));
    }
    reparent(window) {
      return invoke('plugin:webview|reparent', { label: this.label, window: labelOf(window) });
    }
  }
  Object.assign(Webview.prototype, targetedEvents('Webview'));
  for (const [name, command] of [['close', 'webview_close'], ['hide', 'webview_hide'],
    ['show', 'webview_show'], ['setFocus', 'set_webview_focus'],
    ['clearAllBrowsingData', 'clear_all_browsing_data']]) {
    Webview.prototype[name] = function () {
      return invoke(`plugin:webview|${command}`, { label: this.label });
    };
  }
  for (const [name, command, member, convert = (value) => value] of [
    ['setSize', 'set_webview_size', 'size', wrapSize],
    ['setPosition', 'set_webview_position', 'position', wrapPosition],
    ['setZoom', 'set_webview_zoom', 'scaleFactor'], ['setAutoResize', 'set_webview_auto_resize', 'autoResize'],
    ['setBackgroundColor', 'set_webview_background_color', 'color']]) {
    Webview.prototype[name] = function (value) {
      return invoke(`plugin:webview|${command}`,
        { label: this.label, [member]: convert(value === undefined ? null : value) });
    };
  }

  function getCurrentWebview() {
    return new Webview(getCurrentWindow(), bridge.metadata.currentWebview.label, { skip: true });
  }
  async function getAllWebviews() {
    return (await invoke('plugin:webview|get_all_webviews')).map(({ windowLabel, label }) =>
      new Webview(new Window(windowLabel, { skip: true }), label, { skip: true }));
  }

  const webviewApi = freeze({ Webview, getCurrentWebview, getAllWebviews });

  // A window and its one web view under one label: the Window methods, then the Webview ones
  // for what a window does not have (position, size, zoom, reparent, browsing data).
  class WebviewWindow extends Webview {
    constructor(label, options = {}) {
      super(null, label, { skip: true });
      this.window = this;
      if (!options.skip) {
        create(this, 'plugin:webview|create_webview_window', { options: { ...options, label } });
      }
    }
    static getCurrent() {
      return getCurrentWebviewWindow();
    }
    static getAll() {
      return getAllWebviewWindows();
    }
    static async getByLabel(label) {
      return (await getAllWebviewWindows()).find((window) => window.label === label) || null;
    }
  }
  for (const name of Object.getOwnPropertyNames(Window.prototype)) {
    if (name !== 'constructor') {
      Object.defineProperty(WebviewWindow.prototype, name,
        Object.getOwnPropertyDescriptor(Window.prototype, name));
    }
  }
  Object.assign(WebviewWindow.prototype, targetedEvents('WebviewWindow'));

  function getCurrentWebviewWindow() {
    return new WebviewWindow(bridge.metadata.currentWebview.label, { skip: true });
  }
  async function getAllWebviewWindows() {
    return (await invoke('plugin:webview|get_all_webviews'))
      .filter(({ windowLabel, label }) => windowLabel === label)
      .map(({ label }) => new WebviewWindow(label, { skip: true }));
  }

  const webviewWindowApi = freeze({ WebviewWindow, getCurrentWebviewWindow, getAllWebviewWindows });

  // ---- mocks ----

  // Page-side substitutes for the bridge object's members. The real bridge object's members are
  // fixed, so inside the application each of these throws the page's own type error.
  const mocks = freeze({
    mockIPC(handler) {
      bridge.transformCallback = (callback, once) => {
        const id = crypto.getRandomValues(new Uint32Array(1))[0];
        mockCallbacks.set(id, (data) => {
          if (once) mockCallbacks.delete(id);
          return callback && callback(data);
        });
        return id;
      };
      bridge.invoke = async (cmd, args, options) => handler(cmd, args, options);
    },
    mockWindows(current, ..._additional) {
      bridge.metadata = { currentWindow: { label: current }, currentWebview: { label: current } };
    },
    mockConvertFileSrc(osName) {
      bridge.convertFileSrc = (path, protocol = 'asset') => (osName === 'windows'
        ? `http://${protocol}.localhost/${encodeURIComponent(path)}`
        : `${protocol}://localhost/${encodeURIComponent(path)}`);
    },
    clearMocks() {
      delete bridge.invoke;
      delete bridge.transformCallback;
      delete bridge.convertFileSrc;
      delete bridge.metadata;
    },
  });
  const mockCallbacks = new Map();

  const api = {};
  for (const [name, value] of Object.entries({
    app: appApi, core, dpi, event: eventApi, image: imageApi, menu: menuApi, mocks, path: pathApi,
    tray: trayApi, webview: webviewApi, webviewWindow: webviewWindowApi, window: windowApi,
  })) {
    Object.defineProperty(api, name, { value, enumerable: true });
  }
  Object.defineProperty(window, apiName, { value: api, enumerable: true });
})();
