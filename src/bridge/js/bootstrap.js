// Marks the page as running inside the application and creates the bridge object.
(function () {
  if (!Object.prototype.hasOwnProperty.call(window, 'isLumex')) {
    Object.defineProperty(window, 'isLumex', { value: true });
  }
  if (!Object.prototype.hasOwnProperty.call(window, '__LUMEX_INTERNALS__')) {
    Object.defineProperty(window, '__LUMEX_INTERNALS__', { value: { plugins: {} } });
  }
})();
