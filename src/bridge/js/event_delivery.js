// Event delivery: the native side calls this with the event and the identifiers of the page
// listeners it selected; each one that still exists runs through its callback.
(function () {
  var own = Object.prototype.hasOwnProperty;
  Object.defineProperty(window, '__internal_unstable_listeners_function_id__', {
    value: function (eventData, ids) {
      var registry = window['__internal_unstable_listeners_object_id__'];
      var listeners =
        registry && own.call(registry, eventData.event) ? registry[eventData.event] : null;
      if (!listeners) return;
      for (var i = 0; i < ids.length; i++) {
        var id = ids[i];
        if (!own.call(listeners, id)) continue;
        eventData.id = id;
        window.__LUMEX_INTERNALS__.runCallback(listeners[id].handlerId, eventData);
      }
    },
    writable: false,
    enumerable: false,
    configurable: false
  });
})();
