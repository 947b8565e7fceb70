// Elements with data-window-drag-region (unless its value is "false") act as a title bar: a
// press starts dragging the window, a double click toggles maximise. On macos the toggle waits
// for the second mouse-up at the press position; elsewhere it happens on the second mouse-down.
(() => {
  'use strict';
  const osName = __LUMEX_RENDER_OS_NAME__;
  const attribute = 'data-window-drag-region';
  const bridge = window[__LUMEX_NAME_BRIDGE_GLOBAL__];
  let pressedAt = null;

  function isDragRegion(element) {
    return element instanceof Element && element.hasAttribute(attribute) &&
      element.getAttribute(attribute) !== 'false';
  }

  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !isDragRegion(event.target)) return;
    if (event.detail === 1) {
      event.preventDefault();
      event.stopImmediatePropagation();
      bridge.invoke('plugin:window|start_dragging');
    } else if (event.detail === 2) {
      if (osName === 'macos') {
        pressedAt = [event.clientX, event.clientY];
      } else {
        bridge.invoke('plugin:window|internal_toggle_maximize');
      }
    }
  }, true);

  document.addEventListener('mouseup', (event) => {
    if (osName !== 'macos' || event.button !== 0 || event.detail !== 2) return;
    const at = pressedAt;
    pressedAt = null;
    if (at && isDragRegion(event.target) && at[0] === event.clientX && at[1] === event.clientY) {
      bridge.invoke('plugin:window|internal_toggle_maximize');
    }
  }, true);
})();
