// Which bridge pattern this page talks to, deep-frozen.
(function () {
  function deepFreeze(object) {
    for (const name of Object.getOwnPropertyNames(object)) {
      const value = object[name];
      if (value && typeof value === 'object') deepFreeze(value);
    }
    return Object.freeze(object);
  }
  Object.defineProperty(window.__LUMEX_INTERNALS__, '__LUMEX_PATTERN__', {
    value: deepFreeze({ pattern: __LUMEX_RENDER_PATTERN__ }),
  });
})();
