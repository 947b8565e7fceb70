// The webview namespace: web views by label.
  class Webview {
    constructor(window, label, options = {}) {
      this.window = window;
      this.label = label;
      if (!options.skip) {
        create(this, 'plugin:webview|create_webview',
          { windowLabel: window.label, options: { ...options, label } });
      }
    }
    static getCurrent() {
      return getCurrentWebview();
    }
    static getAll() {
      return getAllWebviews();
    }
    static async getByLabel(label) {
      return (await getAllWebviews()).find((webview) => webview.label === label) || null;
    }
    async position() {
      return new PhysicalPosition(await invoke('plugin:webview|webview_position', { label: this.label }));
    }
    async size() {
      return new PhysicalSize(await invoke('plugin:webview|webview_size', { label: this.label }));
    }
    reparent(window) {
      return invoke('plugin:webview|reparent', { label: this.label, window: labelOf(window) });
    }
  }
  Object.assign(Webview.prototype, targetedEvents('Webview'));
  for (const [name, command] of [['close', 'webview_close'], ['hide', 'webview_hide'],
    ['show', 'webview_show'], ['setFocus', 'set_webview_focus'],
    ['clearAllBrowsingData', 'clear_all_browsing_data']]) {
    Webview.prototype[name] = function () {
      return invoke(`plugin:webview|${command}`, { label: this.label });
    };
  }
  for (const [name, command, member, convert = (value) => value] of [
    ['setSize', 'set_webview_size', 'size', wrapSize],
    ['setPosition', 'set_webview_position', 'position', wrapPosition],
    ['setZoom', 'set_webview_zoom', 'scaleFactor'], ['setAutoResize', 'set_webview_auto_resize', 'autoResize'],
    ['setBackgroundColor', 'set_webview_background_color', 'color']]) {
    Webview.prototype[name] = function (value) {
      return invoke(`plugin:webview|${command}`,
        { label: this.label, [member]: convert(value === undefined ? null : value) });
    };
  }

  function getCurrentWebview() {
    return new Webview(getCurrentWindow(), bridge.metadata.currentWebview.label, { skip: true });
  }
  async function getAllWebviews() {
    return (await invoke('plugin:webview|get_all_webviews')).map(({ windowLabel, label }) =>
      new Webview(new Window(windowLabel, { skip: true }), label, { skip: true }));
  }

  const webviewApi = freeze({ Webview, getCurrentWebview, getAllWebviews });
