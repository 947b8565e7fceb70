// The window namespace, and the page-local events and targeted events that Window, Webview and
// WebviewWindow objects share.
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
