// The webviewWindow namespace: a window and its one web view under one label.
  // A window and its one web view under one label: the Window methods, then the Webview ones
  // for what a window does not have (position, size, zoom, reparent, browsing data).
  class WebviewWindow extends Webview {
    constructor(label, options = {}) {
      super(null, label, { skip: true });
      this.window = this;
      if (!options.skip) {
        create(this, 'plugin:webview|create_webview_window', { options: { ...options, label } });
      }
    }
    static getCurrent() {
      return getCurrentWebviewWindow();
    }
    static getAll() {
      return getAllWebviewWindows();
    }
    static async getByLabel(label) {
      return (await getAllWebviewWindows()).find((window) => window.label === label) || null;
    }
  }
  for (const name of Object.getOwnPropertyNames(Window.prototype)) {
    if (name !== 'constructor') {
      Object.defineProperty(WebviewWindow.prototype, name,
        Object.getOwnPropertyDescriptor(Window.prototype, name));
    }
  }
  Object.assign(WebviewWindow.prototype, targetedEvents('WebviewWindow'));

  function getCurrentWebviewWindow() {
    return new WebviewWindow(bridge.metadata.currentWebview.label, { skip: true });
  }
  async function getAllWebviewWindows() {
    return (await invoke('plugin:webview|get_all_webviews'))
      .filter(({ windowLabel, label }) => windowLabel === label)
      .map(({ label }) => new WebviewWindow(label, { skip: true }));
  }

  const webviewWindowApi = freeze({ WebviewWindow, getCurrentWebviewWindow, getAllWebviewWindows });
