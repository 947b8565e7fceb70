// The path family's constants, published on the bridge object.
(() => {
  'use strict';
  window[__LUMEX_NAME_BRIDGE_GLOBAL__].plugins.path = { sep: '/', delimiter: ':' };
})();
