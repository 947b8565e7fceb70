// Sends clicks on links to other sites that would open a new window (target "_blank", or Control
// or Shift held) to plugin:opener|open_url. Looks through the composed path, so links inside a
// shadow tree count.
window.addEventListener('click', function (event) {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  var path = event.composedPath();
  var link = null;
  for (var i = 0; i < path.length; i++) {
    var name = path[i].nodeName;
    if (typeof name === 'string' && name.toUpperCase() === 'A') {
      link = path[i];
      break;
    }
  }
  if (!link) return;
  var href = link.href;
  var target = link.target;
  // SVG links carry their address and target as animated strings.
  if (href && typeof href === 'object') href = href.animVal;
  if (target && typeof target === 'object') target = target.animVal;
  if (typeof href !== 'string' || href === '') return;
  if (target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
  var url;
  try {
    url = new URL(href, document.baseURI);
  } catch (e) {
    return;
  }
  if (url.origin === window.location.origin) return;
  if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(url.protocol) === -1) return;
  event.preventDefault();
  window.__LUMEX_INTERNALS__.invoke('plugin:opener|open_url', { url: url });
});
