// The tray namespace: tray icons.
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
