// The direct pattern: every call message goes straight to the transport.
(() => {
  'use strict';
  const bridge = window[__LUMEX_NAME_BRIDGE_GLOBAL__];
  Object.defineProperty(bridge, 'ipc', {
    value: Object.freeze(function ipc(message) {
      bridge.postMessage(message);
    }),
  });
})();
