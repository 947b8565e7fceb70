// The `opener` namespace of the global API object: open an address or a path with the system's
// handler, reveal items in the file manager. Adds nothing when the global API object is absent.
(() => {
  'use strict';
  const api = window[__LUMEX_NAME_API_GLOBAL__];
  if (!api) return;
  const { invoke } = api.core;

  const opener = Object.freeze({
    async openUrl(url, openWith) {
      await invoke('plugin:opener|open_url', { url, with: openWith });
    },
    async openPath(path, openWith) {
      await invoke('plugin:opener|open_path', { path, with: openWith });
    },
    // One path is sent as a list of one.
    async revealItemInDir(path) {
      await invoke('plugin:opener|reveal_item_in_dir',
        { paths: typeof path === 'string' ? [path] : path });
    },
  });
  Object.defineProperty(api, 'opener', { value: opener, enumerable: true });
})();
