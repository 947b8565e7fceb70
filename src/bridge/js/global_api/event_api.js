// The event namespace: listeners and emits of named events, and the native events' names.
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
