// Sends "_blank" links with a web, mail or telephone address to plugin:shell|open. The listener
// sits on the body, so it runs before the opener's window listener and takes these clicks first.
(() => {
  'use strict';
  const schemes = ['http://', 'https://', 'mailto:', 'tel:'];
  const attach = () => {
    const body = document.body;
    if (!body) return;
    body.addEventListener('click', (event) => {
      const target = event.target;
      const link = target && typeof target.closest === 'function' ? target.closest('a') : null;
      if (!link) return;
      const href = link.href;
      if (typeof href !== 'string' || href === '') return;
      if (!schemes.some((scheme) => href.startsWith(scheme)) || link.target !== '_blank') return;
      window[__LUMEX_NAME_BRIDGE_GLOBAL__].invoke('plugin:shell|open', { path: href });
      event.preventDefault();
    });
  };
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', attach);
  } else {
    attach();
  }
})();
