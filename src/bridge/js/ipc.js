// The direct pattern: every call message goes straight to the transport.
(function () {
  const internals = window.__LUMEX_INTERNALS__;
  Object.defineProperty(internals, 'ipc', {
    value: Object.freeze(function ipc(message) {
      internals.postMessage(message);
    }),
  });
})();
