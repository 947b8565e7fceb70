// The page's end of the transport. It holds no secret: each call goes in a DOM event to the
// bridge's own script world (bridge_world.js), which adds the invoke key and talks to the native
// side, and answers come back the same way. The page's scripts cannot reach that world's
// variables or the built-ins it uses, so no trick played on a built-in here can reveal the key.
//
// Call events carry a text: "M" and, per call, "<callback>,<error>\n<JSON of the call>", a line
// feed between two calls, for the message calls of one turn (one call or many: they take the
// same road, so a burst runs code that single calls have already made fast; a large call goes in
// a text of its own), and
// "s<callback>,<error>\n<JSON of cmd, headers>\n<JSON body>" for the bridge scheme; or, for a
// call with bytes, the list ["s<callback>,<error>\n<JSON of cmd, headers, raw or parts>", body]:
// the body a Uint8Array of raw bytes (raw) or of arguments in parts (parts names the lengths; the
// form is described in bridge/transport.h). Answer events carry "B" and, a line each, the answers
// of one reply as "<callback id>:<kind><data>", kind "j" JSON text or "t" plain text (none holds
// a line feed), or one such text alone (an answer that came later); for large data of the bridge
// scheme the list [callback id, kind, data], and for bytes the list [callback id, ArrayBuffer]. A
// text crosses between the script worlds as it is, uncopied: a call joined to its ids is copied
// once, where the bridge world first reads it. A list crosses as a structured clone: its buffers
// are copied whole, where bytes written into a string would cost a loop over every byte on both
// sides.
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
  const consoleError = console.error;
  const isArray = Array.isArray;
  const ArrayBufferClass = window.ArrayBuffer;
  const Uint8ArrayClass = window.Uint8Array;
  const setBytes = Object.getPrototypeOf(Uint8ArrayClass.prototype).set;
  const encoder = new window.TextEncoder();
  const encode = window.TextEncoder.prototype.encode;
  const bytesPlaceholder = __LUMEX_NAME_BYTES_PLACEHOLDER__;
  // Texts longer than this (in characters) are large.
  const largeText = Number(__LUMEX_RENDER_LARGE_TEXT__);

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

  function isBuffer(value) {
    return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  }

  // Maps go as objects, and objects with a conversion method as what it gives.
  function replacer(key, value) {
    if (value instanceof Map) return Object.fromEntries(value);
    if (value !== null && typeof value === 'object' && typeof value[toIpcKey] === 'function') {
      return value[toIpcKey]();
    }
    return value;
  }

  // The JSON text of a payload in which every ArrayBuffer and view on one (any typed array, a
  // DataView) is a placeholder naming its place in `blocks`, where its bytes go: a canvas's
  // Uint8ClampedArray or an Int16Array of samples arrives as bytes.
  function withPlaceholders(payload, blocks) {
    return stringify(payload, (key, value) => {
      if (!isBuffer(value)) return replacer(key, value);
      const placeholder = {};
      placeholder[bytesPlaceholder] = blocks.length;
      blocks[blocks.length] = byteView(value);
      return placeholder;
    });
  }

  // One body of the JSON text in UTF-8 and the blocks after it, and the lengths of those parts.
  function partsBody(json, blocks) {
    const text = apply(encode, encoder, [json]);
    let size = text.length;
    let lengths = '' + size;
    for (let i = 0; i < blocks.length; ++i) {
      size += blocks[i].length;
      lengths += ',' + blocks[i].length;
    }
    const body = new Uint8ArrayClass(size);
    apply(setBytes, body, [text, 0]);
    let at = text.length;
    for (let i = 0; i < blocks.length; ++i) {
      apply(setBytes, body, [blocks[i], at]);
      at += blocks[i].length;
    }
    return { body, lengths };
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

  const noHeaders = Object.freeze([]);
  function headerPairs(headers) {
    if (!headers) return noHeaders;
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
    // A call with bytes or a large text gets an event of its own, so that no event keeps its body
    // once it is sent.
    if (dispatching || typeof text !== 'string' || text.length > largeText) {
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

  // Message calls of one turn cross to the bridge world together, in one event sent once the
  // turn's script has run: "M", then per call a line of its ids and a line of its JSON text (JSON
  // text holds no line feed). Any other call first sends what is queued, so that calls reach the
  // bridge world in the order they were made.
  const queueMicrotaskNative = window.queueMicrotask;
  let queued = '';  // "<ids><JSON text>" of each queued call, a line feed between two
  function flushCalls() {
    if (queued === '') return;
    const text = 'M' + queued;
    queued = '';
    send(text);
  }

  function sendMessage(ids, json) {
    // A large call goes at once, alone, so that the bridge world never reads several large calls
    // as one text.
    if (json.length > largeText) {
      flushCalls();
      send('M' + ids + json);
      return;
    }
    if (queued === '') {
      apply(queueMicrotaskNative, window, [flushCalls]);
      queued = ids + json;
    } else {
      queued += '\n' + ids + json;
    }
  }

  function sendNow(detail) {
    flushCalls();
    send(detail);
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

  // The callback id written in text[from, to): decimal digits only; -1 for anything else. The
  // bridge world reads call ids the same way: the two worlds share no code.
  function idAt(text, from, to) {
    if (to <= from || to - from > 10) return -1;
    let id = 0;
    for (let i = from; i < to; ++i) {
      const digit = text.charCodeAt(i) - 48;
      if (digit < 0 || digit > 9) return -1;
      id = id * 10 + digit;
    }
    return id;
  }

  // The answers of one reply: "B", then a line "<callback id>:<kind><data>" per answer. A callback
  // that throws is reported and does not keep the next answers from their calls.
  const reportError = window.reportError;
  function report(failure) {
    if (typeof reportError === 'function') apply(reportError, window, [failure]);
    else apply(consoleError, console, [failure]);
  }
  function answers(text) {
    let at = 1;
    while (at < text.length) {
      let end = text.indexOf('\n', at);
      if (end < 0) end = text.length;
      const colon = text.indexOf(':', at);
      if (colon > at && colon < end) {
        const id = idAt(text, at, colon);
        const data = text.slice(colon + 2, end);
        try {
          internals.runCallback(id, text[colon + 1] === 'j' ? parse(data) : data);
        } catch (failure) {
          report(failure);
        }
      }
      at = end + 1;
    }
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

  // The answers of a reply ("B" text) take the first test; anything else is read apart, so that
  // the listener stays small enough for the script engine to optimise early.
  window.addEventListener(answerEvent, (event) => {
    const text = event.detail;
    if (typeof text === 'string' && text.charCodeAt(0) === 66) {  // "B"
      answers(text);
    } else {
      otherAnswer(text);
    }
  });

  function otherAnswer(text) {
    if (isArray(text)) {
      if (typeof text[0] !== 'number') return;
      if (text[1] instanceof ArrayBufferClass) {
        internals.runCallback(text[0], text[1]);
      } else if (typeof text[2] === 'string') {
        internals.runCallback(text[0], text[1] === 'j' ? parse(text[2]) : text[2]);
      }
      return;
    }
    if (typeof text !== 'string' || text.length === 0) return;
    const first = text.charCodeAt(0);
    if (first < 48 || first > 57) {
      delivered(text);
      return;
    }
    const colon = text.indexOf(':');
    const id = idAt(text, 0, colon);
    const kind = text[colon + 1];
    const data = text.slice(colon + 2);
    internals.runCallback(id, kind === 'j' ? parse(data) : data);
  }

  // The text of a message call whose payload's JSON text is already made (undefined: none).
  function messageText(message, headers, payload) {
    const text = stringify({
      cmd: message.cmd, callback: message.callback, error: message.error, headers,
    }, replacer);
    return payload === undefined ? text : text.slice(0, -1) + ',"payload":' + payload + '}';
  }

  // A message call whose payload's JSON text needs no replacer goes by the short road; every
  // other call is read apart, so that the hot function stays small enough for the script engine
  // to optimise early.
  Object.defineProperty(internals, 'postMessage', {
    value: function postMessage(message) {
      const headers = headerPairs(message.options && message.options.headers);
      const payload = message.payload;
      if (message.cmd === fetchChannelDataCommand || isRawPayload(payload) ||
          needsReplacer(payload)) {
        postOther(message, headers);
        return;
      }
      sendMessage(message.callback + ',' + message.error + '\n', stringify({
        cmd: message.cmd, callback: message.callback, error: message.error, payload, headers,
      }));
    },
  });

  function postOther(message, headers) {
    const ids = message.callback + ',' + message.error + '\n';
    const payload = message.payload;
    if (isRawPayload(payload)) {
      // A copy of exactly its bytes: a view's whole buffer would be cloned with it.
      const bytes = new Uint8ArrayClass(byteView(payload));
      sendNow(['s' + ids + stringify({ cmd: message.cmd, headers, raw: true }), bytes]);
      return;
    }
    if (message.cmd === fetchChannelDataCommand) {
      const body = stringify(payload, replacer);
      sendNow('s' + ids + stringify({ cmd: message.cmd, headers, raw: false }) + '\n' +
              (body ?? ''));
      return;
    }
    const blocks = [];
    const json = withPlaceholders(payload, blocks);
    if (blocks.length === 0) {
      sendMessage(ids, messageText(message, headers, json));
      return;
    }
    const { body, lengths } = partsBody(json, blocks);
    sendNow(['s' + ids + stringify({ cmd: message.cmd, headers, parts: lengths }), body]);
  }
})();
