// Hands an address the window does not show to the opener, when a click or key of the user led
// to it; the native side calls this function with the address and that answer.
(function (url, byUser) {
  function refused(reason) {
    console.warn('Not opened: ' + url + (reason ? ' (' + reason + ')' : ''));
  }
  if (!byUser) return refused('no click or key of the user led to it');
  var internals = window[__LUMEX_NAME_BRIDGE_GLOBAL__];
  if (!internals || typeof internals.invoke !== 'function') return refused('');
  try {
    Promise.resolve(internals.invoke('plugin:opener|open_url', { url: url }))
      .catch(refused);
  } catch (error) {
    refused(error);
  }
})
