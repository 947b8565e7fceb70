// Event delivery: the native side calls this with the event and the identifiers of the page
// listeners it selected; each one that still exists runs through its callback.
(() => {
  'use strict';
  const own = (object, name) => Object.prototype.hasOwnProperty.call(object, name);
  Object.defineProperty(window, __LUMEX_NAME_LISTENERS_FUNCTION__, {
    value: (eventData, ids) => {
      const registry = window[__LUMEX_NAME_LISTENERS_OBJECT__];
      const listeners = registry && own(registry, eventData.event) ? registry[eventData.event] : null;
      if (!listeners) return;
      for (const id of ids) {
        if (!own(listeners, id)) continue;
        eventData.id = id;
        window[__LUMEX_NAME_BRIDGE_GLOBAL__].runCallback(listeners[id].handlerId, eventData);
      }
    },
  });
})();
