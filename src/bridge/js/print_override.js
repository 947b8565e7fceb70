// Printing from the page goes through the web view family.
(() => {
  'use strict';
  const bridge = window[__LUMEX_NAME_BRIDGE_GLOBAL__];
  window.print = function print() {
    return bridge.invoke('plugin:webview|print');
  };
})();
