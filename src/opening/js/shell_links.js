// Sends "_blank" links with a web, mail or telephone address to plugin:shell|open. The listener
// sits on the body, so it runs before the opener's window listener and takes these clicks first.
function attach() {
  var body = document.body;
  if (!body) return;
  body.addEventListener('click', function (event) {
    var target = event.target;
    var link = target && typeof target.closest === 'function' ? target.closest('a') : null;
    if (!link) return;
    var href = link.href;
    if (typeof href !== 'string' || href === '') return;
    var schemes = ['http://', 'https://', 'mailto:', 'tel:'];
    var known = false;
    for (var i = 0; i < schemes.length; i++) {
      if (href.indexOf(schemes[i]) === 0) known = true;
    }
    if (!known || link.target !== '_blank') return;
    window.__LUMEX_INTERNALS__.invoke('plugin:shell|open', { path: href });
    event.preventDefault();
  });
}
if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', attach);
} else {
  attach();
}
