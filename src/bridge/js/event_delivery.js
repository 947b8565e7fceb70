// Event delivery: the transport script calls this with the event and the identifiers of the
// page listeners the native side selected; each one that still exists runs through its callback.
// recordListener keeps a new listener in the page's registry (the "L" delivery of a listen).
(() => {
  'use strict';
  const internals = window[__LUMEX_NAME_BRIDGE_GLOBAL__];
  const own = (object, name) => Object.prototype.hasOwnProperty.call(object, name);
  const defineProperty = Object.defineProperty;
  const create = Object.create;
  Object.defineProperty(window, __LUMEX_NAME_LISTENERS_FUNCTION__, {
    value: (eventData, ids) => {
      const registry = window[__LUMEX_NAME_LISTENERS_OBJECT__];
      const listeners = registry && own(registry, eventData.event) ? registry[eventData.event] : null;
      if (!listeners) return;
      for (const id of ids) {
        if (!own(listeners, id)) continue;
        eventData.id = id;
        internals.runCallback(listeners[id].handlerId, eventData);
      }
    },
  });
  // Registry and entries have no prototype, so names such as "__proto__" or "constructor" are
  // plain keys and never reach Object.prototype.
  defineProperty(internals, 'recordListener', {
    value: (event, id, target, handlerId) => {
      const name = __LUMEX_NAME_LISTENERS_OBJECT__;
      if (!own(window, name)) defineProperty(window, name, { value: create(null), configurable: true });
      const registry = window[name];
      if (!own(registry, event)) defineProperty(registry, event, { value: create(null), configurable: true });
      defineProperty(registry[event], id, { value: { target, handlerId }, configurable: true });
    },
  });
})();
