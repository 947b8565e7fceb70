// The page's end of the transport. It holds no secret: each call goes as text in a DOM event to
// the bridge's own script world (bridge_world.js), which adds the invoke key and talks to the
// native side, and answers come back the same way. The page's scripts cannot reach that world's
// variables or the built-ins it uses, so no trick played on a built-in here can reveal the key.
//
// Call texts: "m<callback>,<error>\n<JSON of the call>" for the message channel, and
// "s<callback>,<error>\n<JSON of cmd, headers, raw>\n<body>" for the bridge scheme (raw bytes as
// one character per byte). Answer texts: "<callback id>:<kind><data>", kind "j" JSON text, "t"
// plain text, "b" bytes as one character per byte.
(function () {
  'use strict';
  const internals = window[__LUMEX_NAME_BRIDGE_GLOBAL__];
  const callEvent = __LUMEX_RENDER_CALL_EVENT__;
  const answerEvent = __LUMEX_RENDER_ANSWER_EVENT__;
  // The system this page runs on; the bridge scheme is addressed as bridge://localhost/ on it.
  const osName = __LUMEX_RENDER_OS_NAME__;
  // Channel data can be large raw bytes: fetched through the scheme so they arrive unencoded.
  const fetchChannelDataCommand = __LUMEX_NAME_CHANNEL_FETCH_KEY__;
  const channelIdHeader = __LUMEX_NAME_CHANNEL_ID_HEADER__;
  const toIpcKey = __LUMEX_NAME_TO_IPC_KEY__;

  // Captured before any page script runs, so that replacing these later does not break calls.
  const apply = Reflect.apply;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const dispatchEvent = EventTarget.prototype.dispatchEvent;
  const initCustomEvent = CustomEvent.prototype.initCustomEvent;
  const CustomEventClass = window.CustomEvent;
  const HeadersClass = window.Headers;
  const fromCharCode = String.fromCharCode;
  const consoleError = console.error;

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

  // Bytes as a string of one character per byte: the only form that crosses script worlds
  // without a copy into another realm's objects.
  function toLatin1(bytes) {
    let out = '';
    for (let at = 0; at < bytes.length; at += 32768) {
      out += apply(fromCharCode, null, bytes.subarray(at, at + 32768));
    }
    return out;
  }

  function fromLatin1(text, start) {
    const bytes = new Uint8Array(text.length - start);
    for (let i = 0; i < bytes.length; ++i) bytes[i] = text.charCodeAt(start + i);
    return bytes;
  }

  // Every ArrayBuffer and view on one (any typed array, a DataView) goes as the list of its bytes,
  // so a canvas's Uint8ClampedArray or an Int16Array of samples arrives as bytes.
  function replacer(key, value) {
    if (value instanceof Map) return Object.fromEntries(value);
    if (value instanceof ArrayBuffer || ArrayBuffer.isView(value)) return Array.from(byteView(value));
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

  // One call event is re-initialised for every call: the bridge world then reads it through the
  // wrapper it already has, where a new event would need a new wrapper in that world, which
  // costs more than the rest of the hop. A call made while that event is being dispatched (from
  // a callback that an answer runs at once) gets an event of its own.
  const callEventObject = new CustomEventClass(callEvent);
  let dispatching = false;
  function send(text) {
    if (dispatching) {
      apply(dispatchEvent, window, [new CustomEventClass(callEvent, { detail: text })]);
      return;
    }
    dispatching = true;
    try {
      apply(initCustomEvent, callEventObject, [callEvent, false, false, text]);
      apply(dispatchEvent, window, [callEventObject]);
    } finally {
      dispatching = false;
    }
  }

  // Channel messages to fetch with the fetch command ("F" deliveries).
  function fetchChannelMessage(callback, index, dataId) {
    const headers = {};
    headers[channelIdHeader] = dataId;
    internals.invoke(fetchChannelDataCommand, null, { headers }).then(
      (message) => internals.runCallback(callback, { message, index }),
      (error) => {
        // The index is marked lost, so the page channel skips it instead of holding every later
        // message back.
        apply(consoleError, console, [error]);
        internals.runCallback(callback, { lost: true, index });
      });
  }

  // Deliveries (see bridge/delivery.h): only texts meant for this document get here.
  function delivered(text) {
    const kind = text[0];
    if (kind === 'E') {
      const ids = text.indexOf('\n');
      const name = text.indexOf('\n', ids + 1);
      const deliver = window[__LUMEX_NAME_LISTENERS_FUNCTION__];
      if (typeof deliver !== 'function') return;
      deliver({ event: text.slice(ids + 1, name), payload: parse(text.slice(name + 1)) },
              ids > 1 ? text.slice(1, ids).split(',').map(Number) : []);
    } else if (kind === 'L') {
      const record = parse(text.slice(1));
      internals.recordListener(record.event, record.id, record.target, record.handler);
    } else if (kind === 'C') {
      const colon = text.indexOf(':');
      const [callback, index] = text.slice(1, colon).split(',').map(Number);
      const data = parse(text.slice(colon + 2));
      const message = text[colon + 1] === 'a' ? new Uint8Array(data).buffer : data;
      internals.runCallback(callback, { message, index });
    } else if (kind === 'F') {
      const [callback, index, dataId] = text.slice(1).split(',');
      fetchChannelMessage(Number(callback), Number(index), dataId);
    } else if (kind === 'Z') {
      const [callback, sent] = text.slice(1).split(',').map(Number);
      internals.runCallback(callback, { end: true, index: sent });
    }
  }

  window.addEventListener(answerEvent, (event) => {
    const text = event.detail;
    if (typeof text !== 'string' || text.length === 0) return;
    const first = text.charCodeAt(0);
    if (first < 48 || first > 57) {
      delivered(text);
      return;
    }
    const colon = text.indexOf(':');
    const id = Number(text.slice(0, colon));
    const kind = text[colon + 1];
    const data = text.slice(colon + 2);
    const value = kind === 'j' ? parse(data) : kind === 't' ? data : fromLatin1(data, 0).buffer;
    internals.runCallback(id, value);
  });

  Object.defineProperty(internals, 'postMessage', {
    value: function postMessage(message) {
      const ids = message.callback + ',' + message.error + '\n';
      const headers = headerPairs(message.options && message.options.headers);
      const raw = isRawPayload(message.payload);
      if (raw || message.cmd === fetchChannelDataCommand) {
        const body = raw ? toLatin1(byteView(message.payload))
          : stringify(message.payload, replacer);
        send('s' + ids + stringify({ cmd: message.cmd, headers, raw }) + '\n' + (body ?? ''));
        return;
      }
      send('m' + ids + stringify({
        cmd: message.cmd,
        callback: message.callback,
        error: message.error,
        payload: message.payload,
        headers,
      }, needsReplacer(message.payload) ? replacer : undefined));
    },
  });
})();
