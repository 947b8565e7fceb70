// The core namespace: invoke, callbacks, channels, resources and plug-in listeners.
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
