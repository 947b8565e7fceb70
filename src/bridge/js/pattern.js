// Which bridge pattern this page talks to, deep-frozen.
(() => {
  'use strict';
  const deepFreeze = (object) => {
    for (const name of Object.getOwnPropertyNames(object)) {
      const value = object[name];
      if (value && typeof value === 'object') deepFreeze(value);
    }
    return Object.freeze(object);
  };
  Object.defineProperty(window[__LUMEX_NAME_BRIDGE_GLOBAL__], __LUMEX_NAME_PATTERN_PROPERTY__, {
    value: deepFreeze({ pattern: __LUMEX_RENDER_PATTERN__ }),
  });
})();
