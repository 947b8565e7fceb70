// Sends clicks on links to other sites that would open a new window (target "_blank", or Control
// or Shift held) to plugin:opener|open_url. Looks through the composed path, so links inside a
// shadow tree count.
(() => {
  'use strict';
  const schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) =>
      typeof node.nodeName === 'string' && node.nodeName.toUpperCase() === 'A');
    if (!link) return;
    let href = link.href;
    let target = link.target;
    // SVG links carry their address and target as animated strings.
    if (href && typeof href === 'object') href = href.animVal;
    if (target && typeof target === 'object') target = target.animVal;
    if (typeof href !== 'string' || href === '') return;
    if (target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(href, document.baseURI);
    } catch {
      return;
    }
    if (url.origin === window.location.origin) return;
    if (!schemes.includes(url.protocol)) return;
    event.preventDefault();
    window[__LUMEX_NAME_BRIDGE_GLOBAL__].invoke('plugin:opener|open_url', { url });
  });
})();
