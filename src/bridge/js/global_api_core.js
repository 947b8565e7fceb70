// The global API object with its `core` and `event` namespaces: promise-based functions over the
// bridge object, the page-side channel, and event subscription.
(function () {
  const internals = window.__LUMEX_INTERNALS__;
  if (!internals || window.__LUMEX__) return;
  const SERIALIZE_TO_IPC_FN = '__LUMEX_TO_IPC_KEY__';
  const CHANNEL_PREFIX = '__CHANNEL__:';

  function invoke(cmd, args = {}, options) {
    return internals.invoke(cmd, args, options);
  }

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
      this.id = internals.transformCallback((value) => this.#receive(value));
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
      internals.unregisterCallback(this.id);
      this.#pending.clear();
    }

    [SERIALIZE_TO_IPC_FN]() {
      return CHANNEL_PREFIX + this.id;
    }
    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]();
    }
  }

  const NativeEvent = Object.freeze({
    WINDOW_RESIZED: 'native://resize',
    WINDOW_MOVED: 'native://move',
    WINDOW_CLOSE_REQUESTED: 'native://close-requested',
    WINDOW_DESTROYED: 'native://destroyed',
    WINDOW_FOCUS: 'native://focus',
    WINDOW_BLUR: 'native://blur',
    WINDOW_SCALE_FACTOR_CHANGED: 'native://scale-change',
    WINDOW_THEME_CHANGED: 'native://theme-changed',
    WINDOW_CREATED: 'native://window-created',
    WEBVIEW_CREATED: 'native://webview-created',
    DRAG_ENTER: 'native://drag-enter',
    DRAG_OVER: 'native://drag-over',
    DRAG_DROP: 'native://drag-drop',
    DRAG_LEAVE: 'native://drag-leave',
  });

  function toTarget(target) {
    if (typeof target === 'string') return { kind: 'AnyLabel', label: target };
    return target;
  }

  async function unlisten(event, eventId) {
    window.__LUMEX_EVENT_PLUGIN_INTERNALS__.unregisterListener(event, eventId);
    await invoke('plugin:event|unlisten', { event, eventId });
  }

  async function listen(event, handler, options) {
    const given = options && options.target;
    const target =
      typeof given === 'string' || (given && typeof given === 'object')
        ? toTarget(given)
        : { kind: 'Any' };
    const handlerId = internals.transformCallback(handler);
    let eventId;
    try {
      eventId = await invoke('plugin:event|listen', { event, target, handler: handlerId });
    } catch (error) {
      internals.unregisterCallback(handlerId);
      throw error;
    }
    return () => unlisten(event, eventId);
  }

  function once(event, handler, options) {
    return listen(
      event,
      (eventData) => {
        void unlisten(event, eventData.id).catch(() => {});
        handler(eventData);
      },
      options,
    );
  }

  async function emit(event, payload) {
    await invoke('plugin:event|emit', { event, payload });
  }

  async function emitTo(target, event, payload) {
    await invoke('plugin:event|emit_to', { target: toTarget(target), event, payload });
  }

  const core = Object.freeze({
    invoke,
    transformCallback: (callback, once) => internals.transformCallback(callback, once),
    convertFileSrc: (path, protocol) => internals.convertFileSrc(path, protocol),
    isHosted: () => window.isLumex === true,
    Channel,
    SERIALIZE_TO_IPC_FN,
  });
  const eventApi = Object.freeze({ listen, once, emit, emitTo, NativeEvent });

  const api = {};
  for (const [name, value] of [['core', core], ['event', eventApi]]) {
    Object.defineProperty(api, name, { value, enumerable: true });
  }
  Object.defineProperty(window, '__LUMEX__', { value: api, enumerable: true });
})();
