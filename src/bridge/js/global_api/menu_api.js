// The menu namespace: menus and their items, held on the native side as resources.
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
