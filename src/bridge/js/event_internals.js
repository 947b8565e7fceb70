// Page-side half of unsubscribing: drop the listener's callback and its registry record.
(() => {
  'use strict';
  const own = (object, name) => Object.prototype.hasOwnProperty.call(object, name);
  Object.defineProperty(window, __LUMEX_NAME_EVENT_INTERNALS_GLOBAL__, {
    value: Object.freeze({
      unregisterListener(event, eventId) {
        const registry = window[__LUMEX_NAME_LISTENERS_OBJECT__];
        if (!registry || !own(registry, event)) return;
        const listeners = registry[event];
        if (!own(listeners, eventId)) return;
        window[__LUMEX_NAME_BRIDGE_GLOBAL__].unregisterCallback(listeners[eventId].handlerId);
        delete listeners[eventId];
      },
    }),
  });
})();
