// Alt+Left and Alt+Right go back and forward in the history, unless the page took the key.
(function () {
  window.addEventListener('keydown', function (event) {
    if (!event.altKey || event.ctrlKey || event.shiftKey) return;
    var step = event.key === 'ArrowLeft' ? -1 : event.key === 'ArrowRight' ? 1 : 0;
    if (step === 0) return;
    // Decided once the event has reached every handler of the page.
    setTimeout(function () {
      if (!event.defaultPrevented) history.go(step);
    }, 0);
  }, true);
})();
