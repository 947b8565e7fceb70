// Sends page calls to the native side. JSON calls go as one message on the script message
// channel, whose reply settles them; raw-byte payloads go as a POST to the bridge scheme, which
// carries bytes as they are. If the scheme fails at the network level (a content policy, a
// blocked scheme), this page switches to the message channel for good.
(function () {
  'use strict';
  const internals = window[__LUMEX_NAME_BRIDGE_GLOBAL__];
  const invokeKey = __LUMEX_RENDER_INVOKE_KEY__;
  // The system this page runs on; the bridge scheme is addressed as bridge://localhost/ on it.
  const osName = __LUMEX_RENDER_OS_NAME__;
  const schemeBase = `bridge://localhost/`;
  // Channel data can be large raw bytes: fetched through the scheme so they arrive unencoded.
  const fetchChannelDataCommand = __LUMEX_NAME_CHANNEL_FETCH_KEY__;
  const toIpcKey = __LUMEX_NAME_TO_IPC_KEY__;

  // Captured before any page script runs, so a page cannot intercept calls (and the key) by
  // replacing these globals later.
  const apply = Reflect.apply;
  const stringify = JSON.stringify;
  const nativeFetch = window.fetch;
  const HeadersClass = window.Headers;
  const warn = console.warn;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers[__LUMEX_NAME_MESSAGE_HANDLER__];
  const post = handler && handler.postMessage;

  let schemeBlocked = false;

  function isRawPayload(payload) {
    return payload instanceof ArrayBuffer || ArrayBuffer.isView(payload) || Array.isArray(payload);
  }

  function byteView(payload) {
    if (payload instanceof ArrayBuffer) return new Uint8Array(payload);
    if (ArrayBuffer.isView(payload)) {
      return new Uint8Array(payload.buffer, payload.byteOffset, payload.byteLength);
    }
    return Uint8Array.from(payload);
  }

  function replacer(key, value) {
    if (value instanceof Map) return Object.fromEntries(value);
    if (value instanceof Uint8Array) return Array.from(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (value !== null && typeof value === 'object' && typeof value[toIpcKey] === 'function') {
      return value[toIpcKey]();
    }
    return value;
  }

  // Most payloads are flat objects of strings, numbers and booleans: they need no replacer, and
  // serialising them without one saves a function call per member on every call.
  const objectPrototype = Object.prototype;
  const getPrototypeOf = Object.getPrototypeOf;
  function needsReplacer(payload) {
    if (payload === null || typeof payload !== 'object') return false;
    if (getPrototypeOf(payload) !== objectPrototype) return true;
    for (const key in payload) {
      const value = payload[key];
      if (value !== null && (typeof value === 'object' || typeof value === 'function')) return true;
    }
    return false;
  }

  function headerPairs(headers) {
    if (!headers) return [];
    const entries = headers instanceof HeadersClass ? Array.from(headers.entries())
      : Array.isArray(headers) ? headers : Object.entries(headers);
    return entries.map(([name, value]) => [String(name), String(value)]);
  }

  function settle(message, ok, value) {
    internals.runCallback(ok ? message.callback : message.error, value);
  }

  function sendMessage(message) {
    const raw = isRawPayload(message.payload);
    const text = stringify({
      cmd: message.cmd,
      callback: message.callback,
      error: message.error,
      payload: raw ? Array.from(byteView(message.payload)) : message.payload,
      headers: headerPairs(message.options && message.options.headers),
      invokeKey,
      bytes: raw,
    }, raw || !needsReplacer(message.payload) ? undefined : replacer);
    if (!post) {
      settle(message, false, 'the native message channel is not available');
      return;
    }
    apply(post, handler, [text]).then((reply) => {
      if (!reply || typeof reply !== 'object') return;
      settle(message, reply.ok, 'bytes' in reply ? new Uint8Array(reply.bytes).buffer : reply.value);
    }, (error) => settle(message, false, String(error)));
  }

  function sendScheme(message) {
    const headers = new HeadersClass(headerPairs(message.options && message.options.headers));
    const raw = isRawPayload(message.payload);
    headers.set('Content-Type', raw ? 'application/octet-stream' : 'application/json');
    headers.set(__LUMEX_NAME_CALLBACK_HEADER__, String(message.callback));
    headers.set(__LUMEX_NAME_ERROR_HEADER__, String(message.error));
    headers.set(__LUMEX_NAME_INVOKE_KEY_HEADER__, invokeKey);
    const body = raw ? byteView(message.payload) : stringify(message.payload, replacer);
    apply(nativeFetch, window, [schemeBase + encodeURIComponent(message.cmd),
      { method: 'POST', body, headers }]).then((response) => {
      const kind = response.headers.get(__LUMEX_NAME_RESPONSE_HEADER__);
      if (kind !== 'ok' && kind !== 'error') {
        // 403: a dropped call, which never settles; anything else is a malformed request.
        if (response.status !== 403) response.text().then((text) => settle(message, false, text));
        return;
      }
      const type = response.headers.get('Content-Type') || '';
      const read = type.startsWith('application/json') ? response.json()
        : type.startsWith('text/plain') ? response.text() : response.arrayBuffer();
      return read.then((value) => settle(message, kind === 'ok', value));
    }, () => {
      if (!schemeBlocked) {
        schemeBlocked = true;
        apply(warn, console, ['lumex: the bridge scheme is blocked in this page (for example by ' +
          'its content security policy); using the message channel from now on.']);
      }
      sendMessage(message);
    });
  }

  Object.defineProperty(internals, 'postMessage', {
    value: function postMessage(message) {
      const viaScheme = isRawPayload(message.payload) || message.cmd === fetchChannelDataCommand;
      if (viaScheme && !schemeBlocked) sendScheme(message);
      else sendMessage(message);
    },
  });
})();
