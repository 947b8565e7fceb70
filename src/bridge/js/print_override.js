const invoke = window.__LUMEX_INTERNALS__.invoke;
window.print = function print() {
  return invoke('plugin:webview|print');
};
