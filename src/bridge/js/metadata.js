// The labels of the window and web view that show this page.
(() => {
  'use strict';
  Object.defineProperty(window[__LUMEX_NAME_BRIDGE_GLOBAL__], 'metadata', {
    value: {
      currentWindow: { label: __LUMEX_RENDER_WINDOW_LABEL__ },
      currentWebview: { label: __LUMEX_RENDER_WEBVIEW_LABEL__ },
    },
  });
})();
