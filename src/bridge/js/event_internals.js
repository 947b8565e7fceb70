// Page-side half of unsubscribing: drop the listener's callback and its registry record.
var own = Object.prototype.hasOwnProperty;
Object.defineProperty(window, '__LUMEX_EVENT_PLUGIN_INTERNALS__', {
  value: Object.freeze({
    unregisterListener: function (event, eventId) {
      var registry = window['__internal_unstable_listeners_object_id__'];
      if (!registry || !own.call(registry, event)) return;
      var listeners = registry[event];
      if (!own.call(listeners, eventId)) return;
      window.__LUMEX_INTERNALS__.unregisterCallback(listeners[eventId].handlerId);
      delete listeners[eventId];
    }
  }),
  writable: false,
  enumerable: false,
  configurable: false
});
