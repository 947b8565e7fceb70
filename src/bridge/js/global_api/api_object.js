// Builds the global API object from the namespaces above and ends the script's scope.
  const api = {};
  for (const [name, value] of Object.entries({
    app: appApi, core, dpi, event: eventApi, image: imageApi, menu: menuApi, mocks, path: pathApi,
    tray: trayApi, webview: webviewApi, webviewWindow: webviewWindowApi, window: windowApi,
  })) {
    Object.defineProperty(api, name, { value, enumerable: true });
  }
  Object.defineProperty(window, apiName, { value: api, enumerable: true });
})();
