// The mocks namespace: page-side substitutes for the bridge object's members. The real bridge
// object's members are fixed, so inside the application each of these throws the page's own type
// error.
  const mocks = freeze({
    mockIPC(handler) {
      bridge.transformCallback = (callback, once) => {
        const id = crypto.getRandomValues(new Uint32Array(1))[0];
        mockCallbacks.set(id, (data) => {
          if (once) mockCallbacks.delete(id);
          return callback && callback(data);
        });
        return id;
      };
      bridge.invoke = async (cmd, args, options) => handler(cmd, args, options);
    },
    mockWindows(current, ..._additional) {
      bridge.metadata = { currentWindow: { label: current }, currentWebview: { label: current } };
    },
    mockConvertFileSrc(osName) {
      bridge.convertFileSrc = (path, protocol = 'asset') => (osName === 'windows'
        ? `http://${protocol}.localhost/${encodeURIComponent(path)}`
        : `${protocol}://localhost/${encodeURIComponent(path)}`);
    },
    clearMocks() {
      delete bridge.invoke;
      delete bridge.transformCallback;
      delete bridge.convertFileSrc;
      delete bridge.metadata;
    },
  });
  const mockCallbacks = new Map();
