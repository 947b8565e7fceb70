// Marks the page as running inside the application and creates the bridge object.
(() => {
  'use strict';
  const own = (name) => Object.prototype.hasOwnProperty.call(window, name);
  if (!own(__LUMEX_NAME_MARKER_GLOBAL__)) {
    Object.defineProperty(window, __LUMEX_NAME_MARKER_GLOBAL__, { value: true });
  }
  if (!own(__LUMEX_NAME_BRIDGE_GLOBAL__)) {
    Object.defineProperty(window, __LUMEX_NAME_BRIDGE_GLOBAL__, { value: { plugins: {} } });
  }
})();
